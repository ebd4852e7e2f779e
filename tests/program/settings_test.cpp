// The settings profile: defaults, the five outcomes of opening the INI file,
// the typed accessors and the write at destruction.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "app/app.h"
#include "app/settings.h"
#include "notedisplay/notedisplayfactory.h"
#include "notedisplay/notedisplaytemplate.h"
#include "notelist/notelistdisplay_1.h"
#include "notelist/notelistdisplayfactory.h"
#include "seam.h"

namespace {

// What a first run writes at exit: all sixteen settings with their defaults.
const std::string kDefaultFile =
    "[Print]\n"
    "Style = hex:00000000\n"
    "Filename = \"jotta.txt\"\n"
    "Device = hex:00000000\n"
    "Headline = hex:01000000\n"
    "\n"
    "[Find]\n"
    "Text = \"Windows\"\n"
    "Replace = hex:00000000\n"
    "Replacetext = \"OS/2 Warp\"\n"
    "CaseSensitive = hex:00000000\n"
    "\n"
    "[Notelist]\n"
    "DisplayType = hex:00000000\n"
    "DisplayData = hex:\n"
    "\n"
    "[Files]\n"
    "Notes = \"jotta.nld\"\n"
    "\n"
    "[Note]\n"
    "DisplayType = hex:00000000\n"
    "DisplayData = hex:\n"
    "\n"
    "[Autosave]\n"
    "Delay = hex:0a000000\n"
    "\n"
    "[Misc]\n"
    "ConfirmClose = hex:01000000\n"
    "TitleRemoved = hex:00000000\n";

// Changes the first match only, so a line that stands in several sections, as "DisplayType =
// hex:00000000" does, has to be searched for together with its section header. A pattern that is
// not found fails the test but hands the text back unchanged; without that check a test would
// quietly run on the default file.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Puts the version section in front of all others, with one blank line between. Tests compare
// whole files byte for byte, so this has to match the layout that the profile writes.
std::string withVersion(const std::string& version, const std::string& body)
{
    return "[Profile]\nVersion = \"" + version + "\"\n\n" + body;
}

// Gives each test a folder of its own and a path for an INI file that does not exist yet; a test
// that wants one calls writeIni before open. The folder is fresh, but settingsItems is one table
// shared by all profiles in the process, so values in memory can outlive a profile.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/jotta-settings-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ini = dir + "/jotta.ini";
    }
    // Removes recursively, since one test puts a folder where the INI file would be.
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    // Reads the raw bytes without going through the profile. A file that is missing also reads as
    // "", so a test that cares about the difference has to check for existence itself.
    std::string readIni()
    {
        std::ifstream in(ini, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The stream is a temporary: it is flushed and closed at the end of the statement, so a
    // following open() sees the whole text.
    void writeIni(const std::string& text) { std::ofstream(ini, std::ios::binary) << text; }
    // Hands out a pointer so that a test can end the profile with reset(), which writes the file,
    // and then look at the result with readIni().
    std::unique_ptr<SettingsProfile> open()
    {
        return std::make_unique<SettingsProfile>(settingsItems, ini.c_str(), PROFILE_VERSION);
    }

    std::string dir;
    std::string ini;
};

// The table ends with a null pointer, and the ids run from 1 without gaps. That leaves 0 and 99
// free as the unknown ids of the accessor test.
TEST_F(SettingsTest, TableHoldsSixteenItemsInIdOrder)
{
    int n = 0;
    for (ProfileItem** item = settingsItems; *item; ++item)
        EXPECT_EQ((*item)->id, ++n);
    EXPECT_EQ(n, 16);
}

TEST_F(SettingsTest, FirstStartCreatesTheFileAndWritesAllDefaultsWithoutVersion)
{
    auto settings = open();
    EXPECT_EQ(settings->GetStatus(), PS_NEW_FILE);
    EXPECT_EQ(settings->GetVersion(), 0u);
    // The file is there as soon as the profile is opened, though still empty; the values follow at
    // reset().
    EXPECT_EQ(access(ini.c_str(), F_OK), 0);
    EXPECT_STREQ(settings->GetString(PI_FILES_NOTES), "jotta.nld");
    EXPECT_EQ(settings->GetLong(PI_AUTOSAVE_DELAY), 10);
    EXPECT_EQ(settings->GetFlag(PI_PRINT_HEADLINE), 1);
    // Settings reach the file only when the object goes.
    EXPECT_EQ(readIni(), "");
    settings.reset();
    EXPECT_EQ(readIni(), kDefaultFile);
}

TEST_F(SettingsTest, VersionTwoIsLoadedAndWrittenAgain)
{
    // Numbers are stored as four bytes, lowest first: 05000000 is 5 and 0a000000 is 10. Both
    // changed values differ from their defaults, so they can only have come from the file.
    std::string file = withVersion(
        "2", replaced(replaced(kDefaultFile, "Filename = \"jotta.txt\"", "Filename = \"out.txt\""),
                      "Delay = hex:0a000000", "Delay = hex:05000000"));
    writeIni(file);
    auto settings = open();
    EXPECT_EQ(settings->GetStatus(), PS_OK);
    EXPECT_EQ(settings->GetVersion(), 2u);
    EXPECT_STREQ(settings->GetString(PI_PRINT_FILENAME), "out.txt");
    EXPECT_EQ(settings->GetLong(PI_AUTOSAVE_DELAY), 5);
    settings.reset();
    // Nothing was set in between, so loading and writing must give back the same bytes, version
    // section included.
    EXPECT_EQ(readIni(), file);
}

TEST_F(SettingsTest, OtherVersionLoadsNothingAndKeepsItsNumber)
{
    // The stored delay of 5 must be ignored because of the version, which leaves the default of
    // 10.
    writeIni(withVersion("1", replaced(kDefaultFile, "Delay = hex:0a000000", "Delay = hex:05000000")));
    auto settings = open();
    EXPECT_EQ(settings->GetStatus(), PS_VERSION_MISMATCH);
    EXPECT_EQ(settings->GetVersion(), 1u);
    EXPECT_EQ(settings->GetLong(PI_AUTOSAVE_DELAY), 10);
    settings->SetLong(PI_PRINT_DEVICE, 4);
    settings.reset();
    // The write at the end replaces the values that were not loaded: the delay goes from 5 back to
    // 10 and the device becomes 4, while the version stays "1" and is not raised to the current
    // one.
    EXPECT_EQ(readIni(),
              withVersion("1", replaced(kDefaultFile, "Device = hex:00000000", "Device = hex:04000000")));
}

// A missing version is no mismatch: the values are loaded, and the file written afterwards still
// has no version section.
TEST_F(SettingsTest, FileWithoutVersionIsLoadedAndGetsNone)
{
    std::string file = replaced(kDefaultFile, "ConfirmClose = hex:01000000", "ConfirmClose = hex:00000000");
    writeIni(file);
    auto settings = open();
    EXPECT_EQ(settings->GetStatus(), PS_NO_VERSION);
    EXPECT_EQ(settings->GetVersion(), 0u);
    EXPECT_EQ(settings->GetLong(PI_MISC_CONFIRMCLOSE), 0);
    settings.reset();
    EXPECT_EQ(readIni(), file);
}

TEST_F(SettingsTest, MissingDelayGetsTenWhileTheOthersComeFromTheFile)
{
    // Takes out the line with its line break, so that no blank line is left inside the section.
    std::string file = replaced(kDefaultFile, "Delay = hex:0a000000\n", "");
    file = replaced(file, "Notes = \"jotta.nld\"", "Notes = \"/tmp/other.nld\"");
    {
        // A changed value in memory that the next load must not keep.
        SettingsProfile earlier(settingsItems, nullptr, PROFILE_VERSION);
        // Goes into the shared table and, having no file name, reaches no file. A load that merely
        // skipped the missing delay would then show 33 instead of 10.
        earlier.SetLong(PI_AUTOSAVE_DELAY, 33);
    }
    writeIni(withVersion("2", file));
    auto settings = open();
    EXPECT_EQ(settings->GetLong(PI_AUTOSAVE_DELAY), 10);
    EXPECT_STREQ(settings->GetString(PI_FILES_NOTES), "/tmp/other.nld");
}

TEST_F(SettingsTest, ValuesOfTheWrongSizeGiveTheDefault)
{
    // The headline has two bytes instead of four, and the delay is the text "20" instead of a
    // number. Neither is converted or padded: the defaults 1 and 10 stand.
    writeIni(withVersion("2", replaced(replaced(kDefaultFile, "Headline = hex:01000000", "Headline = hex:0000"),
                                       "Delay = hex:0a000000", "Delay = \"20\"")));
    auto settings = open();
    EXPECT_EQ(settings->GetFlag(PI_PRINT_HEADLINE), 1);
    EXPECT_EQ(settings->GetLong(PI_AUTOSAVE_DELAY), 10);
}

TEST_F(SettingsTest, FileThatCannotBeOpenedLeavesDefaultsAndWritesNothing)
{
    // A folder at the file's path makes the open fail for root as well, which taking away
    // permissions would not.
    ASSERT_EQ(mkdir(ini.c_str(), 0755), 0);
    auto settings = open();
    EXPECT_EQ(settings->GetStatus(), PS_OPEN_FAILED);
    EXPECT_EQ(settings->GetProfile(), NULLHANDLE);
    EXPECT_STREQ(settings->GetString(PI_FIND_TEXT), "Windows");
    EXPECT_EQ(settings->Save(), 0);

    // A missing file is created, but the folders above it are not, so this counts as a failed open
    // too.
    std::string missing = dir + "/no/such/folder.ini";
    SettingsProfile elsewhere(settingsItems, missing.c_str(), PROFILE_VERSION);
    EXPECT_EQ(elsewhere.GetStatus(), PS_OPEN_FAILED);
    EXPECT_EQ(elsewhere.GetLong(PI_MISC_CONFIRMCLOSE), 1);
}

TEST_F(SettingsTest, NoTableOrNoFileNameTouchesNoFile)
{
    {
        SettingsProfile noTable(nullptr, ini.c_str(), PROFILE_VERSION);
        EXPECT_EQ(noTable.FindItem(PI_PRINT_STYLE), nullptr);
        // Without a table the answer is an empty string and not null, so callers can use the
        // result unchecked.
        EXPECT_STREQ(noTable.GetString(PI_FIND_TEXT), "");
        EXPECT_EQ(noTable.Save(), 0);
    }
    {
        SettingsProfile noFile(settingsItems, nullptr, PROFILE_VERSION);
        EXPECT_EQ(noFile.GetLong(PI_AUTOSAVE_DELAY), 10);
        EXPECT_EQ(noFile.Save(), 0);
    }
    // Checked after both profiles are gone, so a write from either destructor would show here as
    // well.
    EXPECT_NE(access(ini.c_str(), F_OK), 0);
}

TEST_F(SettingsTest, AccessorsIgnoreUnknownIdsAndOtherKinds)
{
    auto settings = open();
    SettingsProfile& s = *settings;
    // One accessor call with an id that is unknown or of another kind. The optional act runs
    // first, then holds tells whether the value stayed as it was or the read gave its neutral
    // answer.
    struct Row {
        const char* what;
        std::function<void()> act;   // may be empty: a plain read
        std::function<bool()> holds;
    };
    // The rows share one profile and run in order. Reads of the wrong kind use settings whose
    // default is 1 where they can, so that the expected 0 cannot be the real value; n starts at 7
    // to prove that a refused GetBinary sets the size to 0.
    const Row rows[] = {
        {"GetString of a long", nullptr,
         [&] { const char* t = s.GetString(PI_PRINT_STYLE); return t && !*t; }},
        {"GetString of an unknown id", nullptr,
         [&] { const char* t = s.GetString(99); return t && !*t; }},
        {"GetLong of a string", nullptr, [&] { return s.GetLong(PI_FIND_TEXT) == 0; }},
        {"GetLong of a flag", nullptr, [&] { return s.GetLong(PI_PRINT_HEADLINE) == 0; }},
        {"GetFlag of a long", nullptr, [&] { return s.GetFlag(PI_MISC_CONFIRMCLOSE) == 0; }},
        {"FindItem of an unknown id", nullptr, [&] { return s.FindItem(99) == nullptr; }},
        {"SetLong(99, 5)", [&] { s.SetLong(99, 5); }, [&] { return s.GetLong(99) == 0; }},
        {"SetLong on a flag", [&] { s.SetLong(PI_PRINT_HEADLINE, 5); },
         [&] { return s.GetFlag(PI_PRINT_HEADLINE) == 1; }},
        {"SetFlag on a long", [&] { s.SetFlag(PI_AUTOSAVE_DELAY, 0); },
         [&] { return s.GetLong(PI_AUTOSAVE_DELAY) == 10; }},
        {"ToggleFlag on a long", [&] { s.ToggleFlag(PI_MISC_CONFIRMCLOSE); },
         [&] { return s.GetLong(PI_MISC_CONFIRMCLOSE) == 1; }},
        {"ClearFlag on a long", [&] { s.ClearFlag(PI_MISC_CONFIRMCLOSE); },
         [&] { return s.GetLong(PI_MISC_CONFIRMCLOSE) == 1; }},
        {"SetString on a long", [&] { s.SetString(PI_PRINT_STYLE, "x"); },
         [&] { return s.GetLong(PI_PRINT_STYLE) == 0; }},
        {"SetBinary on a string", [&] { s.SetBinary(PI_FILES_NOTES, "ab", 2); },
         [&] { return std::strcmp(s.GetString(PI_FILES_NOTES), "jotta.nld") == 0; }},
        {"GetBinary of a string", nullptr,
         [&] { unsigned long n = 7; return !s.GetBinary(PI_FILES_NOTES, &n) && n == 0; }},
        {"GetBinary of an unknown id", nullptr,
         [&] { unsigned long n = 7; return !s.GetBinary(0, &n) && n == 0; }},
    };
    for (const Row& row : rows) {
        // A std::function made from nullptr is empty, and calling it would throw.
        if (row.act)
            row.act();
        EXPECT_TRUE(row.holds()) << row.what;
    }
}

TEST_F(SettingsTest, ToggleAndClearFlag)
{
    auto settings = open();
    // Toggling is a logical not: 0 becomes 1 and any other value becomes 0, so 5 gives 0 and
    // neither -4 nor 4. SetFlag itself stores the number as given, without reducing it to 0 or 1.
    const struct { long before, after; } rows[] = {{0, 1}, {1, 0}, {5, 0}, {-1, 0}};
    for (auto row : rows) {
        settings->SetFlag(PI_FIND_REPLACE, row.before);
        EXPECT_EQ(settings->GetFlag(PI_FIND_REPLACE), row.before);
        settings->ToggleFlag(PI_FIND_REPLACE);
        EXPECT_EQ(settings->GetFlag(PI_FIND_REPLACE), row.after) << row.before;
    }
    settings->SetFlag(PI_FIND_REPLACE, 7);
    settings->ClearFlag(PI_FIND_REPLACE);
    EXPECT_EQ(settings->GetFlag(PI_FIND_REPLACE), 0);
}

// An empty block has a non-null pointer and size 0, which keeps it apart from the null that
// GetBinary gives for a wrong id or kind. The size argument may be left out.
TEST_F(SettingsTest, EmptyBinaryDefaultIsAValidEmptyBlock)
{
    auto settings = open();
    unsigned long size = 99;
    EXPECT_NE(settings->GetBinary(PI_NOTE_DISPLAYDATA, &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_NE(settings->GetBinary(PI_NOTELIST_DISPLAYDATA, nullptr), nullptr);
}

TEST_F(SettingsTest, EightyEightStoredBytesComeBackAndAreWrittenBackTheSame)
{
    std::string bytes, hex;
    for (int i = 0; i < 88; ++i) {
        // Mixes low and high bytes, cut to eight bits, with a zero inside: the block starts 80 25
        // 4a ef 94 00. Sign extension or treating the block as a C string would damage it.
        unsigned char b = static_cast<unsigned char>(i * 37 + (i % 3 ? 0 : 0x80));
        if (i == 5) b = 0;
        bytes += static_cast<char>(b);
        char h[3];
        std::snprintf(h, sizeof h, "%02x", b);
        hex += h;
    }
    std::string file = withVersion(
        "2", replaced(kDefaultFile, "[Notelist]\nDisplayType = hex:00000000\nDisplayData = hex:\n",
                      "[Notelist]\nDisplayType = hex:01000000\nDisplayData = hex:" + hex + "\n"));
    writeIni(file);
    auto settings = open();
    unsigned long size = 0;
    const void* data = settings->GetBinary(PI_NOTELIST_DISPLAYDATA, &size);
    ASSERT_EQ(size, 88u);
    // The explicit size is needed: built from the pointer alone, the string would end at the zero
    // in the sixth byte.
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), bytes);
    EXPECT_EQ(settings->GetLong(PI_NOTELIST_DISPLAYTYPE), 1);
    settings.reset();
    EXPECT_EQ(readIni(), file);
}

// The argument here is what the getter just returned, possibly the very buffer to be replaced. A
// setter that frees the old value before copying the new one would read freed memory.
TEST_F(SettingsTest, SetStringAndSetBinaryWithTheirOwnValue)
{
    auto settings = open();
    settings->SetString(PI_FIND_TEXT, settings->GetString(PI_FIND_TEXT));
    EXPECT_STREQ(settings->GetString(PI_FIND_TEXT), "Windows");

    // The literal has a fifth byte, its terminator, so the length 4 is given by hand; the zero at
    // the third place belongs to the data.
    const char block[] = "\x01\x02\x00\x03";
    settings->SetBinary(PI_NOTE_DISPLAYDATA, block, 4);
    unsigned long size = 0;
    const void* own = settings->GetBinary(PI_NOTE_DISPLAYDATA, &size);
    settings->SetBinary(PI_NOTE_DISPLAYDATA, own, size);
    const void* again = settings->GetBinary(PI_NOTE_DISPLAYDATA, &size);
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(again, block, 4), 0);
}

TEST_F(SettingsTest, StringsWithAnyBytesSurviveARun)
{
    // Holds what the file format must escape or pass through: quotes, a tab, a backslash, a
    // two-byte UTF-8 letter and the byte 84, which is not valid UTF-8 by itself.
    const char* path = "/home/u/notes \"\xc3\xa4\x84\"\t\\x.nld";
    {
        auto settings = open();
        settings->SetString(PI_FILES_NOTES, path);
        settings->SetString(PI_FIND_TEXT, "");
    }
    auto settings = open();
    EXPECT_STREQ(settings->GetString(PI_FILES_NOTES), path);
    // A stored empty string counts as a value and must not fall back to the default "Windows".
    EXPECT_STREQ(settings->GetString(PI_FIND_TEXT), "");
}

}  // namespace

namespace {

// One damaged character in a stored look: the value no longer parses. Both
// windows then take their built-in look; only a missing record is the fatal
// "pv == NULL" (and "pnldd == NULL") of display type 1.
struct DamagedLook {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    const char* value;   // as written after "DisplayData = "
};

const DamagedLook damagedLooks[] = {
    {"bad_digit", "hex:2c01000g"},
    {"odd_digits", "hex:2c0"},
    {"no_prefix", "hax:2c010000"},
    {"prefix_lost", "2c010000"},
    {"open_quote", "\"2c010000"},
    {"bad_escape", "\"\\q\""},
    {"trailing_junk", "\"x\" y"},
};

// Adds only the parameter interface, because SettingsTest already brings in ::testing::Test;
// TestWithParam would bring it in a second time.
class DamagedDisplayData : public SettingsTest, public ::testing::WithParamInterface<DamagedLook> {};

TEST_P(DamagedDisplayData, GivesTheBuiltInLooksNotTheFatalBox)
{
    std::string damaged = std::string("DisplayData = ") + GetParam().value + "\n";
    // Type 1 is the one that reads the stored data, so both sections are switched to it along with
    // the damaged value.
    std::string file = replaced(kDefaultFile, "[Note]\nDisplayType = hex:00000000\nDisplayData = hex:\n",
                                "[Note]\nDisplayType = hex:01000000\n" + damaged);
    file = replaced(file, "[Notelist]\nDisplayType = hex:00000000\nDisplayData = hex:\n",
                    "[Notelist]\nDisplayType = hex:01000000\n" + damaged);
    writeIni(withVersion("2", file));
    // In this style the child process starts the test program anew and runs this test up to the
    // statement below, so SetUp and writeIni happen there again, in a folder of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs in a child because it sets the global theSettings and a fatal box could end the
    // process. The exit code carries the result: 0 only if both factories show their built-in
    // positions and no box appeared. pnldd is tested before it is used, so a missing look gives 1
    // and not a crash.
    EXPECT_EXIT(
        {
            ScriptedSeam seam;
            theSettings = open().release();
            NoteDisplayFactory notes;
            NotelistDisplayFactory list;
            bool builtIn = static_cast<NoteDisplayTemplate_1*>(notes.pndt)->swp.x == 300 && list.pnldd &&
                           list.pnldd->swp.cx == 150;
            std::exit(builtIn && seam.boxes.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Values, DamagedDisplayData, ::testing::ValuesIn(damagedLooks),
                         [](const auto& info) { return std::string(info.param.name); });

// A damaged text or number keeps its default, as a missing one does.
TEST_F(SettingsTest, DamagedTextAndNumberKeepTheirDefaults)
{
    // The text loses its closing quote, and the number below keeps seven digits, which do not make
    // whole bytes. Each must fall back by itself to its default.
    std::string file = replaced(kDefaultFile, "Notes = \"jotta.nld\"", "Notes = \"other.nld");
    file = replaced(file, "Delay = hex:0a000000", "Delay = hex:0a00000");
    writeIni(withVersion("2", file));
    auto settings = open();
    EXPECT_STREQ(settings->GetString(PI_FILES_NOTES), "jotta.nld");
    EXPECT_EQ(settings->GetLong(PI_AUTOSAVE_DELAY), 10);
}

}  // namespace
