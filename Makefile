# make run   installs what is missing, builds and starts the program
# make test  installs what is missing, builds and runs every test headless,
#            then again under AddressSanitizer and UndefinedBehaviorSanitizer

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
PACKAGES   := cmake make g++ pkg-config qt6-base-dev libgl-dev libxcb1-dev libgtest-dev googletest \
              xvfb xauth openbox xdotool x11-utils fonts-dejavu-core
PACKAGES += libasound2-dev   # DosBeep's tones through ALSA
PACKAGES += desktop-file-utils appstream dpkg-dev file qt6-wayland   # install and package (file: the .deb's dependencies), the Wayland start test
SUDO       := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: run test deps build build-asan test-headless test-x11 test-asan bench bench-deps clean

# A start from a terminal keeps its notes in the current folder: this one.
run: build
	mkdir -p $(BUILD)/run && cd $(BUILD)/run && \
	  { $(abspath $(BUILD))/palette/jotta-palette & $(abspath $(BUILD))/jotta; kill $$! 2>/dev/null; }

.PHONY: install package
PREFIX ?= /usr/local
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

package: build
	cd $(BUILD) && cpack

test: build test-headless test-x11 test-asan

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing || \
	  { $(SUDO) apt-get update && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; }; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DJOTTA_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-headless: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest -L headless --output-on-failure -j $(JOBS)

test-x11: build
	tests/with_x11.sh sh -c 'cd $(BUILD) && ctest -L x11 --output-on-failure'

test-asan: build-asan
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest -L headless --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  tests/with_x11.sh sh -c 'cd $(ASAN_BUILD) && ctest -L x11 --output-on-failure'

# Only the benchmarks need these: the program measured beside ours, and the
# X protocol tracer that counts round trips.
BENCH_PACKAGES := xpad xtrace

bench-deps:
	@missing=""; for p in $(BENCH_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing || \
	  { $(SUDO) apt-get update && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; }; \
	fi

bench: build bench-deps
	cd $(BUILD) && for b in bench/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
