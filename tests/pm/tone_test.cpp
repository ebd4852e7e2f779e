// DosBeep on the desktop's sound: an ALSA configuration of the test's own
// sends the default device to a file, and the file holds the tones asked for.
#include <gtest/gtest.h>

#include "pm.h"
#include "tone.h"

#include <cstdlib>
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

}  // namespace
