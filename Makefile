# make run   installs what is missing, builds and starts the program
# make test  installs what is missing, builds and runs every test headless,
#            then again under AddressSanitizer and UndefinedBehaviorSanitizer
#            (with leak checking; the heavy end-to-end tests, which start
#            window managers and sync engines of their own, only in the plain
#            build), and the headless tests under ThreadSanitizer
# make fuzz  fuzzes the notes-file and INI readers, and the notes file through
#            the note windows (FUZZ_SECONDS each)

BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 120
JOBS       ?= $(shell nproc)
PACKAGES   := cmake make g++ pkg-config qt6-base-dev libgl-dev libxcb1-dev libgtest-dev googletest \
              xvfb xauth openbox xdotool x11-utils fonts-dejavu-core
PACKAGES += libasound2-dev   # DosBeep's tones through ALSA
PACKAGES += desktop-file-utils appstream dpkg-dev file qt6-wayland   # install and package (file: the .deb's dependencies), the Wayland start test
PACKAGES += clang libclang-rt-14-dev   # libFuzzer for make fuzz
PACKAGES += syncthing   # notes on several machines: the sync engine of the end-to-end tests
PACKAGES += mutter kwin-x11 xfwm4 weston xwayland   # the desktops' window managers and compositors of the end-to-end matrix
PACKAGES += icewm fluxbox   # window managers with a panel: the note list starts inside the work area
PACKAGES += at-spi2-core python3-pyatspi gir1.2-atspi-2.0 dbus   # the accessibility bus, read as a screen reader does
PACKAGES += wmctrl   # closing a window as the window manager does, in the end-to-end tests
SUDO       := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Only libraries are suppressed (tests/*.supp), never code of ours.
ASAN_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
            LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
            UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
TSAN_ENV := TSAN_OPTIONS=suppressions=$(CURDIR)/tests/tsan.supp:halt_on_error=1:second_deadlock_stack=1

.PHONY: run test deps build build-asan build-tsan build-fuzz test-headless test-x11 test-asan \
        test-tsan fuzz bench bench-deps clean

# A start from a terminal keeps its notes in the current folder: this one.
run: build
	mkdir -p $(BUILD)/run && cd $(BUILD)/run && \
	  { $(abspath $(BUILD))/palette/jotta-palette & $(abspath $(BUILD))/jotta; kill $$! 2>/dev/null; }

# make install and make package build only what they install, in a folder of
# their own: no tests, benchmarks or fuzz corpus.
.PHONY: install package build-package
PREFIX ?= /usr/local
PACKAGE_BUILD ?= build-package
build-package: deps
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJOTTA_TESTS=OFF
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)

install: build-package
	DESTDIR=$(DESTDIR) cmake --install $(PACKAGE_BUILD) --prefix $(PREFIX)

package: build-package
	cd $(PACKAGE_BUILD) && cpack

test: build test-headless test-x11 test-asan test-tsan

# Installs those of the packages in $(1) that are not installed yet.
define install_missing
missing=""; for p in $(1); do \
  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
done; \
if [ -n "$$missing" ]; then \
  echo "Installing:$$missing"; \
  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing || \
  { $(SUDO) apt-get update && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; }; \
fi
endef

deps:
	@$(call install_missing,$(PACKAGES))

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DJOTTA_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-headless: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest -L headless --output-on-failure -j $(JOBS)

test-x11: build
	tests/with_x11.sh sh -c 'cd $(BUILD) && ctest -L "^(x11|heavy)$$" --output-on-failure'

test-asan: build-asan
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen $(ASAN_ENV) \
	  ctest -L headless --output-on-failure -j $(JOBS)
	$(ASAN_ENV) tests/with_x11.sh sh -c 'cd $(ASAN_BUILD) && ctest -L "^x11$$" --output-on-failure'

# The threads under ThreadSanitizer: the headless tests, the fuzz corpus among them.
build-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJOTTA_TSAN=ON
	cmake --build $(TSAN_BUILD) -j $(JOBS)

test-tsan: build-tsan
	cd $(TSAN_BUILD) && QT_QPA_PLATFORM=offscreen $(TSAN_ENV) \
	  ctest -L headless --output-on-failure -j $(JOBS)

# libFuzzer needs clang; the libraries get coverage and AddressSanitizer.
# New inputs go to $(FUZZ_BUILD)/corpus; the seed corpus in fuzz/corpus is
# replayed by make test.
build-fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJOTTA_FUZZ=ON \
	  -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_notesfile fuzz_notewindows fuzz_ini

fuzz: build-fuzz
	for reader in notesfile:notesfile notewindows:notesfile ini:ini; do \
	  target=$${reader%%:*} format=$${reader#*:}; \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$target && \
	  QT_QPA_PLATFORM=offscreen $(ASAN_ENV) $(FUZZ_BUILD)/fuzz/fuzz_$$target \
	    -max_total_time=$(FUZZ_SECONDS) -dict=fuzz/$$format.dict -artifact_prefix=$(FUZZ_BUILD)/ \
	    $(FUZZ_BUILD)/corpus/$$target fuzz/corpus/$$target || exit 1; \
	done

# Only the benchmarks need these: the program measured beside ours, and the
# X protocol tracer that counts round trips.
BENCH_PACKAGES := xpad xtrace

bench-deps:
	@$(call install_missing,$(BENCH_PACKAGES))

bench: build bench-deps
	cd $(BUILD) && for b in bench/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(PACKAGE_BUILD)
