// DosBeep on the desktop's sound: an ALSA configuration of the test's own
// sends the default device to a file, and the file holds the tones asked for.
#include <gtest/gtest.h>

#include "pm.h"
#include "tone.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

struct Segment {
    ULONG freq;
    ULONG ms;
};

class ToneCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "jotta-tone-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        capture = dir + "/capture.raw";
        configure();
    }

    void configure()
    {
        std::ofstream conf(dir + "/asound.conf");
        conf << "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"" << capture
             << "\"\n  format \"raw\"\n}\npcm.null { type null }\n";
        conf.close();
        setenv("ALSA_CONFIG_PATH", (dir + "/asound.conf").c_str(), 1);
    }

    void TearDown() override
    {
        unsetenv("ALSA_CONFIG_PATH");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::vector<int16_t> captured()
    {
        std::ifstream in(capture, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        return samples(bytes);
    }

    static std::vector<int16_t> samples(const std::vector<char>& bytes)
    {
        std::vector<int16_t> s(bytes.size() / 2);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                        (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
        return s;
    }

    std::string dir, capture;
};

// Sign changes between samples: two per period of a sine.
size_t zeroCrossings(const std::vector<int16_t>& s, size_t from, size_t to)
{
    size_t n = 0;
    int last = 0;
    for (size_t i = from; i < to; ++i) {
        int sign = s[i] > 0 ? 1 : s[i] < 0 ? -1 : 0;
        if (sign && last && sign != last)
            ++n;
        if (sign)
            last = sign;
    }
    return n;
}

// A tone alone, and the find dialog's three rising tones, called one after
// the other as the dialog does; each must come out whole and at its pitch.
TEST_F(ToneCapture, SamplesHaveTheAskedPitchAndLength)
{
    const std::vector<std::vector<Segment>> cases = {
        {{440, 250}},
        {{1000, 100}, {2000, 100}, {3000, 100}},
    };
    for (const auto& tones : cases) {
        std::filesystem::remove(capture);
        for (const Segment& t : tones)
            ASSERT_EQ(DosBeep(t.freq, t.ms), NO_ERROR);
        ASSERT_TRUE(pm::waitTonesPlayed(20000)) << "the tones were not played";
        std::vector<int16_t> s = captured();

        size_t total = 0;
        for (const Segment& t : tones)
            total += t.ms * pm::ToneRate / 1000;
        ASSERT_EQ(s.size(), total) << "the captured sound is not as long as the tones asked";
        size_t at = 0;
        for (const Segment& t : tones) {
            size_t n = t.ms * pm::ToneRate / 1000;
            size_t expected = 2 * t.freq * t.ms / 1000;
            size_t got = zeroCrossings(s, at, at + n);
            EXPECT_NEAR(static_cast<double>(got), static_cast<double>(expected), 2.0)
                << t.freq << " Hz for " << t.ms << " ms";
            int peak = 0;
            for (size_t i = at; i < at + n; ++i)
                peak = std::max(peak, std::abs(static_cast<int>(s[i])));
            EXPECT_GT(peak, 4000) << "the " << t.freq << " Hz tone is barely audible";
            at += n;
        }
    }
}

// A sound server that does not take the sound yet (the device is a pipe
// nobody reads): every DosBeep still returns to its caller, the tones wait
// in order, and what is more than the backlog allows is dropped.
TEST_F(ToneCapture, ABlockedDeviceNeverHoldsTheCaller)
{
    std::filesystem::remove(capture);
    ASSERT_EQ(mkfifo(capture.c_str(), 0600), 0);
    const Segment tones[] = {{500, 1500}, {700, 1500}, {900, 1500}};
    for (const Segment& t : tones)
        ASSERT_EQ(DosBeep(t.freq, t.ms), NO_ERROR);
    ASSERT_EQ(DosBeep(1100, 1000), NO_ERROR);  // past five seconds of backlog
    EXPECT_FALSE(pm::waitTonesPlayed(0));

    // Now the server reads.
    int fd = open(capture.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::vector<char> bytes;
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    close(fd);
    ASSERT_TRUE(pm::waitTonesPlayed(20000));
    std::vector<int16_t> s = samples(bytes);
    ASSERT_EQ(s.size(), 3 * 1500 * pm::ToneRate / 1000) << "not the three queued tones alone";
    size_t at = 0;
    for (const Segment& t : tones) {
        size_t len = t.ms * pm::ToneRate / 1000;
        EXPECT_NEAR(static_cast<double>(zeroCrossings(s, at, at + len)), 2.0 * t.freq * t.ms / 1000, 2.0)
            << t.freq << " Hz";
        at += len;
    }
}

}  // namespace
