// The command-line switches and what they leave in the settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/commandline.h"
#include "app/settings.h"
#include "seam.h"

namespace {

// One row is one start of the program: the arguments to parse, the settings expected afterwards,
// the error boxes expected, and the switches expected in the returned CommandLineSwitches. The
// test below runs once per row.
struct Case {
    const char* name;
    std::vector<const char*> args;  // after the program name
    const char* notes;              // expected "Files"/"Notes"
    long delay;                     // expected "Autosave"/"Delay"
    long confirm;                   // expected "Misc"/"ConfirmClose"
    // Listed in the order the boxes appear, since the test compares them by index; empty means no
    // box may show. For "-a" "-3" the box names "-3", not the switch.
    std::vector<std::string> unknown;  // arguments named by error boxes
    // Differs from delay when no switch sets it: with no arguments the setting reads 10, but this
    // is -1.
    long givenDelay;                // the delay switch handed on (-1: none given)
    long givenConfirm;              // the confirm switch handed on (-1: none given)
};

// A row without a switch for a setting expects its default: "jotta.nld", 10 or 1. When a switch
// repeats, the last one wins, so "-c-" then "-cx" ends at 1.
const Case kCases[] = {
    {"none", {}, "jotta.nld", 10, 1, {}, -1, -1},
    {"notes path", {"-n", "other.nld"}, "other.nld", 10, 1, {}, -1, -1},
    {"upper case", {"-N", "x.nld", "-A", "7", "-C-"}, "x.nld", 7, 0, {}, 7, 0},
    {"confirm on", {"-c"}, "jotta.nld", 10, 1, {}, -1, 1},
    {"confirm off", {"-c-"}, "jotta.nld", 10, 0, {}, -1, 0},
    {"confirm any third char", {"-c-", "-cx"}, "jotta.nld", 10, 1, {}, -1, 1},
    {"-nx is unknown", {"-nx"}, "jotta.nld", 10, 1, {"-nx"}, -1, -1},
    {"-n last is ignored", {"-n"}, "jotta.nld", 10, 1, {}, -1, -1},
    {"-n before a switch", {"-n", "-a", "5"}, "jotta.nld", 5, 1, {}, 5, -1},
    {"-a with a negative", {"-a", "-3"}, "jotta.nld", 10, 1, {"-3"}, -1, -1},
    {"-a digits then junk", {"-a", "12x"}, "jotta.nld", 12, 1, {}, 12, -1},
    {"-a without digits", {"-a", "abc"}, "jotta.nld", 0, 1, {}, 0, -1},
    {"-a with blanks and sign", {"-a", " \t+42"}, "jotta.nld", 42, 1, {}, 42, -1},
    {"-a skips blanks and tabs only", {"-a", "\n5"}, "jotta.nld", 0, 1, {}, 0, -1},
    {"-a too large stops at the largest", {"-a", "99999999999999999999"}, "jotta.nld", 2147483647, 1, {}, 2147483647, -1},
    {"bare path is unknown", {"other.nld"}, "jotta.nld", 10, 1, {"other.nld"}, -1, -1},
};

class CommandLineTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        theSettings = new SettingsProfile(settingsItems, nullptr, PROFILE_VERSION);
        // Every row starts from the defaults, so no value carries over from another row.
        theSettings->ResetAll();
    }
    void TearDown() override
    {
        delete theSettings;
        theSettings = nullptr;
    }
};

TEST_P(CommandLineTest, SwitchesReachTheSettings)
{
    const Case& c = GetParam();
    // Must exist before the parse, because the error boxes raised there are read back from it.
    ScriptedSeam seam;
    std::vector<char*> argv{const_cast<char*>("jotta")};
    for (const char* a : c.args)
        argv.push_back(const_cast<char*>(a));
    // Ends the array with a null as main's argv does; the count passed below leaves it out, so
    // "-a" "7" gives four entries and a count of 3.
    argv.push_back(nullptr);

    CommandLineSwitches given = ParseCommandLine(static_cast<int>(argv.size() - 1), argv.data());

    EXPECT_STREQ(theSettings->GetString(PI_FILES_NOTES), c.notes);
    EXPECT_EQ(theSettings->GetLong(PI_AUTOSAVE_DELAY), c.delay);
    EXPECT_EQ(theSettings->GetLong(PI_MISC_CONFIRMCLOSE), c.confirm);
    // What a second start hands to the program that runs on its notes file.
    EXPECT_EQ(given.hasDelay ? long(given.delay) : -1L, c.givenDelay);
    EXPECT_EQ(given.hasConfirm ? long(given.confirm) : -1L, c.givenConfirm);
    // Stops the test on a mismatch, as the loop would otherwise index past the end of boxes.
    ASSERT_EQ(seam.boxes.size(), c.unknown.size());
    for (size_t i = 0; i < c.unknown.size(); ++i) {
        EXPECT_EQ(seam.boxes[i].caption, "ERROR");
        EXPECT_EQ(seam.boxes[i].text,
                  "Unknown commandline argument \"" + c.unknown[i] + "\". Will be ignored.");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLineTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so two rows may not differ in punctuation alone. "-c x"
                             // would become "_c_x".
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

}  // namespace
