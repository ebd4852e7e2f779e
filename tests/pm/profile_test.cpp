// The profile services on an INI file: values come back byte for byte, the
// file is replaced atomically, damaged files give what can be read.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pm.h"

namespace {

// A fresh folder per test, removed with its contents afterwards.
class ProfileTest : public ::testing::Test {
protected:
    // mkdtemp overwrites the six X's in place, so the template has to be a writable array and not
    // a string literal. The test file itself is not made here: it comes into being through
    // writeFile or through PrfOpenProfile.
    void SetUp() override
    {
        char tmpl[] = "/tmp/jotta-profile-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        path = dir + "/test.ini";
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    // Reads in binary so that CR and NUL bytes arrive unchanged. A file that cannot be opened
    // gives an empty string, the same as an empty file, so a comparison with "" would not prove
    // that the file exists.
    std::string readFile(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The text goes out by its length, so embedded NULs are written too, and the old content is
    // truncated. The stream closes on return, which means a profile opened afterwards sees the
    // whole text.
    void writeFile(const std::string& p, const std::string& text)
    {
        std::ofstream out(p, std::ios::binary);
        out << text;
    }
    // Names come in the order readdir gives them, which is not sorted. The tests compare against
    // at most one name; a comparison with several would have to sort first.
    std::vector<std::string> filesInDir()
    {
        std::vector<std::string> names;
        DIR* d = opendir(dir.c_str());
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                names.push_back(e->d_name);
        closedir(d);
        return names;
    }
    // Asks for the size, then reads into a buffer of just that length, so an exact fit has to be
    // enough. The checks are EXPECT and not ASSERT because gtest's ASSERT macros return without a
    // value, which a function returning a string cannot do.
    std::string queryData(HINI hini, const char* app, const char* key)
    {
        ULONG size = 0;
        EXPECT_TRUE(PrfQueryProfileSize(hini, app, key, &size)) << key;
        std::string bytes(size, '?');
        // The length goes in as the room in the buffer and comes back as the bytes copied. For an
        // empty block both are 0, and the query still has to succeed.
        ULONG got = size;
        EXPECT_TRUE(PrfQueryProfileData(hini, app, key, bytes.data(), &got)) << key;
        EXPECT_EQ(got, size);
        return bytes;
    }

    std::string dir;
    std::string path;
};

// Closing and reopening between writing and reading forces the values through the text of the
// file, so what is compared has been both written out and parsed again.
TEST_F(ProfileTest, TextsComeBackByteForByteAfterReopen)
{
    // The list mixes bytes that the quoted form has to escape, valid and invalid UTF-8, and a text
    // starting with "hex:", which must not come back as the binary notation. No entry holds a NUL,
    // since the texts are passed on as C strings.
    const std::vector<std::string> texts = {
        "",
        "plain",
        "quote \" and backslash \\ inside",
        "lines\r\nand\ttabs\n",
        "\x01\x1f\x7f control bytes",
        "UTF-8: \xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80",
        "code page 850: \x84\x94\x81 and a cut sequence \xe2\x82",
        "overlong \xc0\xaf and surrogate \xed\xa0\x80",
        "hex:00 looks like bytes",
        "  blanks around  ",
    };
    HINI hini = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(hini, NULLHANDLE);
    for (size_t i = 0; i < texts.size(); ++i)
        ASSERT_TRUE(PrfWriteProfileString(hini, "Texts", ("k" + std::to_string(i)).c_str(),
                                          texts[i].c_str()));
    ASSERT_TRUE(PrfCloseProfile(hini));

    hini = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(hini, NULLHANDLE);
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string key = "k" + std::to_string(i);
        // A text is its bytes and the terminating NUL.
        EXPECT_EQ(queryData(hini, "Texts", key.c_str()), texts[i] + '\0');
        char buffer[128];
        ULONG n = PrfQueryProfileString(hini, "Texts", key.c_str(), "default", buffer, sizeof buffer);
        // The count includes the NUL: the empty text gives 1 and "plain" gives 6. The buffer of
        // 128 bytes is larger than any of the texts, so none is cut here.
        EXPECT_EQ(n, texts[i].size() + 1);
        EXPECT_EQ(std::string(buffer), texts[i]);
    }
    PrfCloseProfile(hini);
}

TEST_F(ProfileTest, BinaryValuesComeBackByteForByteAfterReopen)
{
    // The lengths are spelled out because a std::string built from a bare literal would stop at
    // the first NUL: the first block would shrink from 4 bytes to 1. The empty block checks that a
    // value of no bytes still counts as present.
    const std::vector<std::string> blocks = {
        std::string("\x0a\x00\x00\x00", 4),
        std::string("\xff\xff\xff\xff", 4),
        std::string(),
        std::string("\0\0abc\0\x80\xff\n\"\\", 11),
    };
    // Holds each byte value from 0 to 255 once, so a byte that the file format mishandles shows up
    // whatever it is.
    std::string all256;
    for (int i = 0; i < 256; ++i)
        all256 += static_cast<char>(i);
    HINI hini = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(hini, NULLHANDLE);
    for (size_t i = 0; i < blocks.size(); ++i)
        ASSERT_TRUE(PrfWriteProfileData(hini, "Bytes", ("b" + std::to_string(i)).c_str(),
                                        const_cast<char*>(blocks[i].data()), blocks[i].size()));
    ASSERT_TRUE(PrfWriteProfileData(hini, "Bytes", "all", all256.data(), all256.size()));
    ASSERT_TRUE(PrfCloseProfile(hini));

    hini = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(hini, NULLHANDLE);
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(queryData(hini, "Bytes", ("b" + std::to_string(i)).c_str()), blocks[i]);
    EXPECT_EQ(queryData(hini, "Bytes", "all"), all256);
    PrfCloseProfile(hini);
}

TEST_F(ProfileTest, FileKeepsTheOrderOfFirstWrites)
{
    // Zeta is written before Alpha so that sorted output would fail the comparison. Both kinds of
    // change are covered: Name goes from text to bytes and Delay from bytes to text.
    HINI hini = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(hini, NULLHANDLE);
    int32_t ten = 10;
    PrfWriteProfileString(hini, "Zeta", "Name", "first");
    PrfWriteProfileData(hini, "Alpha", "Delay", &ten, sizeof ten);
    PrfWriteProfileString(hini, "Zeta", "Path", "a\\b \"c\"");
    // Rewriting a key keeps its place, and a key's kind follows its last write.
    PrfWriteProfileData(hini, "Zeta", "Name", &ten, 2);
    PrfWriteProfileString(hini, "Alpha", "Delay", "10");
    PrfCloseProfile(hini);
    // Name holds the first two bytes of the 32-bit 10, which are 0a 00 on a little-endian machine.
    // The blank line stands between sections and not after the last one, and backslashes and
    // quotes inside a text are escaped.
    EXPECT_EQ(readFile(path),
              "[Zeta]\n"
              "Name = hex:0a00\n"
              "Path = \"a\\\\b \\\"c\\\"\"\n"
              "\n"
              "[Alpha]\n"
              "Delay = \"10\"\n");
}

TEST_F(ProfileTest, NamesThatNeedIt_AreQuotedAndComeBack)
{
    // Each would read back as something else if written bare: a comment, a
    // section header, a quoted name, trimmed blanks, a cut line.
    const std::vector<std::string> keys = {
        "a = b", "line\nbreak", ";semicolon", "#hash", "[bracket", "\"quote",
        " lead", "trail\t", "del\x7f", "\xc3\xa4",
    };
    // A bare "odd]app" would end its section header at the first bracket; the other names start
    // with a comment character or a blank.
    const std::vector<std::string> apps = {"odd]app", ";app", "#app", " app"};
    HINI hini = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(hini, NULLHANDLE);
    // Four applications with ten keys each give 40 entries, and each value is its application and
    // key joined, so an entry that lands under the wrong name is noticed.
    for (const std::string& app : apps)
        for (const std::string& key : keys)
            ASSERT_TRUE(PrfWriteProfileString(hini, app.c_str(), key.c_str(), (app + key).c_str()));
    ASSERT_TRUE(PrfCloseProfile(hini));
    hini = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(hini, NULLHANDLE);
    for (const std::string& app : apps)
        for (const std::string& key : keys) {
            // The longest value, "odd]app" with a key of ten characters, takes 17 bytes and the
            // NUL, so 32 bytes cut nothing. A lost key would give the empty default and a count of
            // 1, which fails the length check.
            char buffer[32] = "";
            EXPECT_EQ(PrfQueryProfileString(hini, app.c_str(), key.c_str(), "", buffer, sizeof buffer),
                      app.size() + key.size() + 1)
                << app << " / " << key;
            EXPECT_EQ(buffer, app + key);
        }
    PrfCloseProfile(hini);
}

// What a text editor shows of the file: printable ASCII and valid UTF-8 as
// they are; control bytes, DEL and stray high bytes as escapes.
TEST_F(ProfileTest, TextsAreWrittenWithControlBytesEscaped)
{
    // Pairs a text with the quoted form expected in the file. In the second case the literal is
    // split before the b, because a hex escape takes in all hex digits that follow and "\x1fb"
    // would be read as one character.
    struct Case {
        const char* text;
        const char* written;
    } cases[] = {
        {"\x7f", "\"\\x7f\""},
        {"a\x01\x1f" "b", "\"a\\x01\\x1fb\""},
        {"\t\r\n", "\"\\t\\r\\n\""},
        {"\xc3\xa4 \x84", "\"\xc3\xa4 \\x84\""},
        {"~ ;#[]=", "\"~ ;#[]=\""},
    };
    // The rounds share one file and one key, so from the second on each also checks that the new
    // value replaces the previous one: the file must hold a single entry.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        HINI hini = PrfOpenProfile(0, path.c_str());
        ASSERT_NE(hini, NULLHANDLE);
        ASSERT_TRUE(PrfWriteProfileString(hini, "A", "k", c.text));
        ASSERT_TRUE(PrfCloseProfile(hini));
        EXPECT_EQ(readFile(path), std::string("[A]\nk = ") + c.written + "\n");
    }
}

TEST_F(ProfileTest, MissingKeysAndShortBuffers)
{
    HINI hini = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(hini, NULLHANDLE);
    PrfWriteProfileString(hini, "App", "Text", "abcdef");
    // Leading blanks are skipped and the number ends at the first character that is no digit, so
    // this reads as -42.
    PrfWriteProfileString(hini, "App", "Number", "  -42x");
    PrfWriteProfileString(hini, "App", "NotANumber", "abc");

    ULONG size = 99;
    EXPECT_FALSE(PrfQueryProfileSize(hini, "App", "Missing", &size));
    EXPECT_FALSE(PrfQueryProfileSize(hini, "NoApp", "Text", &size));
    // Seven x's and the NUL fill the buffer, which makes it visible below whether a refused query
    // has touched it.
    char buffer[8] = "xxxxxxx";
    ULONG length = sizeof buffer;
    EXPECT_FALSE(PrfQueryProfileData(hini, "App", "Missing", buffer, &length));

    // A buffer shorter than the value: FALSE and nothing copied.
    length = 3;
    // The stored value is 7 bytes long, "abcdef" and its NUL, against the 3 bytes offered.
    EXPECT_FALSE(PrfQueryProfileData(hini, "App", "Text", buffer, &length));
    EXPECT_STREQ(buffer, "xxxxxxx");

    // Texts are cut to the buffer, with a NUL; the count includes the NUL.
    EXPECT_EQ(PrfQueryProfileString(hini, "App", "Text", "dflt", buffer, 4), 4u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(PrfQueryProfileString(hini, "App", "Missing", "dflt", buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "dflt");
    // A default is cut by the same rule as a stored text: room for 5 gives "a lo" and the NUL, and
    // the count is 5, not the full length of the default.
    EXPECT_EQ(PrfQueryProfileString(hini, "App", "Missing", "a long default", buffer, 5), 5u);
    EXPECT_STREQ(buffer, "a lo");

    // The default stands in for a missing key alone. A text that is there but does not start with
    // a number gives 0, not the 7 passed in.
    EXPECT_EQ(PrfQueryProfileInt(hini, "App", "Number", 7), -42);
    EXPECT_EQ(PrfQueryProfileInt(hini, "App", "NotANumber", 7), 0);
    EXPECT_EQ(PrfQueryProfileInt(hini, "App", "Missing", 7), 7);
    PrfCloseProfile(hini);
}

TEST_F(ProfileTest, NullDataRemovesAKeyAndNullKeyAnApplication)
{
    HINI hini = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(hini, NULLHANDLE);
    PrfWriteProfileString(hini, "A", "one", "1");
    PrfWriteProfileString(hini, "A", "two", "2");
    PrfWriteProfileString(hini, "B", "three", "3");
    EXPECT_TRUE(PrfWriteProfileString(hini, "A", "one", nullptr));
    EXPECT_TRUE(PrfWriteProfileData(hini, "B", nullptr, nullptr, 0));
    PrfCloseProfile(hini);
    // Removing B takes its header along, and the section left over has no blank line after it.
    EXPECT_EQ(readFile(path), "[A]\ntwo = \"2\"\n");
}

TEST_F(ProfileTest, DamagedFileGivesWhatCanBeRead)
{
    using namespace std::string_literals;
    // The s suffix at the end makes this a std::string with its full length. As a plain literal it
    // would end at the NUL in the noise line, and the "Last" entry behind it would not reach the
    // file.
    writeFile(path,
              "garbage before any section\n"
              "[Good]\r\n"
              "  Text = \"kept\"   \r\n"
              "Bytes = hex:01 02 ff\n"
              "NoEquals\n"
              "BadHex = hex:0g\n"
              "OddHex = hex:012\n"
              "Unquoted = some text\n"
              "Unterminated = \"abc\n"
              "BadEscape = \"a\\qb\"\n"
              "Trailing = \"abc\" junk\n"
              "; a comment\n"
              "[Broken\n"
              "Lost = \"under a broken header\"\n"
              "[Other]\n"
              "Number = \"5\"\n"
              "Number = \"6\"\n"
              "\x01\x02\xff\xfe binary\0noise = \"x\"\n"
              "Last = \"no newline at the end\""s);
    HINI hini = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(hini, NULLHANDLE);
    char buffer[64];
    // The blanks around the line's parts and the CR before the newline are dropped; the 5 is
    // "kept" with its NUL.
    EXPECT_EQ(PrfQueryProfileString(hini, "Good", "Text", "", buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "kept");
    EXPECT_EQ(queryData(hini, "Good", "Bytes"), std::string("\x01\x02\xff"));
    ULONG size;
    EXPECT_FALSE(PrfQueryProfileSize(hini, "Good", "NoEquals", &size));
    // A key whose value does not parse is there, but reads as a missing one.
    for (const char* key : {"BadHex", "OddHex", "Unquoted", "Unterminated", "BadEscape", "Trailing"}) {
        // Starts from 99 so that the 0 expected below must have been stored by the call and is not
        // a leftover.
        size = 99;
        EXPECT_TRUE(PrfQueryProfileSize(hini, "Good", key, &size)) << key;
        EXPECT_EQ(size, 0u) << key;
        ULONG got = sizeof buffer;
        // The whole 64-byte buffer is offered, so the refusal comes from the unreadable value and
        // not from a lack of room.
        EXPECT_FALSE(PrfQueryProfileData(hini, "Good", key, buffer, &got)) << key;
        EXPECT_EQ(PrfQueryProfileString(hini, "Good", key, "dflt", buffer, sizeof buffer), 5u) << key;
        EXPECT_STREQ(buffer, "dflt") << key;
        EXPECT_EQ(PrfQueryProfileInt(hini, "Good", key, 7), 7) << key;
    }
    // A broken header opens no section of its own, and it also ends the one before: its key must
    // not slip into Good.
    EXPECT_FALSE(PrfQueryProfileSize(hini, "Broken", "Lost", &size));
    EXPECT_FALSE(PrfQueryProfileSize(hini, "Good", "Lost", &size));
    // Of two lines with the same key the later one counts, hence 6. The next check, 21 characters
    // and the NUL, shows that reading goes on past the noise line and accepts a last line without
    // a newline.
    EXPECT_EQ(PrfQueryProfileInt(hini, "Other", "Number", 0), 6);
    EXPECT_EQ(PrfQueryProfileString(hini, "Other", "Last", "", buffer, sizeof buffer), 22u);
    // The next write leaves the damaged lines out.
    EXPECT_TRUE(PrfWriteProfileString(hini, "Other", "Number", "7"));
    PrfCloseProfile(hini);
    EXPECT_EQ(readFile(path).find("BadHex"), std::string::npos);
}

TEST_F(ProfileTest, RandomBytesNeverCrash)
{
    std::string noise;
    // The fixed seed gives the same noise on each run, so a failure can be repeated. The
    // arithmetic is unsigned and wraps around without undefined behaviour.
    unsigned seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245 + 12345;
        const char pieces[] = "[]=\"\\x\n hex:0aF";
        // About two bytes in three come from the characters of the file syntax, so that the parser
        // gets beyond the first byte of a line; the rest can be any value. In the first round the
        // seed becomes 3554416254: 54236 % 3 is 2, so index 13884438 % 15 = 3 picks the double
        // quote. The -1 keeps the literal's own NUL out of the choice.
        noise += (seed >> 16) % 3 ? pieces[(seed >> 8) % (sizeof pieces - 1)]
                                  : static_cast<char>(seed >> 24);
    }
    writeFile(path, noise);
    HINI hini = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(hini, NULLHANDLE);
    // Whatever was read is written back in a form that reads back the same.
    EXPECT_TRUE(PrfWriteProfileString(hini, "Check", "Key", "value"));
    PrfCloseProfile(hini);
    // The first round may drop what it could not read, so its result is not compared with the
    // noise. It becomes the reference for a second round, which has to reproduce it byte for byte.
    std::string first = readFile(path);
    hini = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(hini, NULLHANDLE);
    EXPECT_TRUE(PrfWriteProfileString(hini, "Check", "Key", "value"));
    PrfCloseProfile(hini);
    EXPECT_EQ(readFile(path), first);
}

TEST_F(ProfileTest, OpenCreatesTheFileAndFailsWhereNoFileCanBe)
{
    HINI hini = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(hini, NULLHANDLE);
    struct stat st;
    // Checked before the close and without any write, so it is the open itself that creates the
    // empty file.
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    PrfCloseProfile(hini);

    // Four names that cannot be a profile: a folder, a file in a folder that does not exist, an
    // empty name and a null pointer.
    EXPECT_EQ(PrfOpenProfile(0, dir.c_str()), NULLHANDLE);
    EXPECT_EQ(PrfOpenProfile(0, (dir + "/missing/folder.ini").c_str()), NULLHANDLE);
    EXPECT_EQ(PrfOpenProfile(0, ""), NULLHANDLE);
    EXPECT_EQ(PrfOpenProfile(0, nullptr), NULLHANDLE);
}

TEST_F(ProfileTest, ClosedHandleIsRefused)
{
    HINI hini = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(hini, NULLHANDLE);
    ASSERT_TRUE(PrfCloseProfile(hini));
    // Opening a second profile after the close gives the service a chance to hand out the same
    // handle again. If it did, the calls below with the old handle would reach this profile
    // instead of being refused.
    HINI other = PrfOpenProfile(0, (dir + "/other.ini").c_str());
    ASSERT_NE(other, NULLHANDLE);
    EXPECT_NE(other, hini);
    EXPECT_FALSE(PrfCloseProfile(hini));
    EXPECT_FALSE(PrfWriteProfileString(hini, "A", "B", "C"));
    EXPECT_EQ(PrfQueryProfileInt(hini, "A", "B", 3), 3);
    PrfCloseProfile(other);
}

TEST_F(ProfileTest, ReplaceIsAtomicAndLeavesNoTemporaryFile)
{
    writeFile(path, "[Old]\nKey = \"old\"\n");
    // Set by chmod after the file exists, so the umask has no say in it and the mode compared at
    // the end is known exactly.
    chmod(path.c_str(), 0640);
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    HINI hini = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(hini, NULLHANDLE);
    ASSERT_TRUE(PrfWriteProfileString(hini, "New", "Key", "new"));
    ASSERT_TRUE(PrfWriteProfileString(hini, "Old", "Key", "changed"));
    // The changes reach the file together, when the profile is closed.
    EXPECT_EQ(readFile(path), "[Old]\nKey = \"old\"\n");
    ASSERT_TRUE(PrfCloseProfile(hini));
    // The existing section keeps its place although it was changed last; the new one is appended
    // after a blank line.
    EXPECT_EQ(readFile(path), "[Old]\nKey = \"changed\"\n\n[New]\nKey = \"new\"\n");
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);   // a new file was renamed over it
    EXPECT_EQ(after.st_mode & 0777, 0640u);   // with the old file's permissions
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"test.ini"});
}

TEST_F(ProfileTest, CloseWithoutChangesLeavesTheFileAlone)
{
    writeFile(path, "; a comment that a rewrite would drop\n[A]\nB = \"C\"\n");
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    HINI hini = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(hini, NULLHANDLE);
    ASSERT_TRUE(PrfCloseProfile(hini));
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // The same inode shows that no new file was renamed over this one, and the comment, which a
    // rewrite would lose, is still there.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(readFile(path), "; a comment that a rewrite would drop\n[A]\nB = \"C\"\n");
}

TEST_F(ProfileTest, FailedWriteIsReportedAndLeavesNothingBehind)
{
    std::string sub = dir + "/sub";
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    std::string file = sub + "/gone.ini";
    HINI hini = PrfOpenProfile(0, file.c_str());
    ASSERT_NE(hini, NULLHANDLE);
    ASSERT_EQ(std::system(("rm -rf '" + sub + "'").c_str()), 0);
    // The write changes the profile in memory and so succeeds although its folder is gone. The
    // failure surfaces at the close, whose result is therefore the one a caller has to check.
    EXPECT_TRUE(PrfWriteProfileString(hini, "A", "B", "C"));
    EXPECT_FALSE(PrfCloseProfile(hini));
    EXPECT_TRUE(filesInDir().empty());
}

TEST_F(ProfileTest, WriteThroughASymbolicLinkKeepsTheLink)
{
    std::string target = dir + "/real.ini";
    writeFile(target, "");
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    HINI hini = PrfOpenProfile(0, path.c_str());
    ASSERT_NE(hini, NULLHANDLE);
    ASSERT_TRUE(PrfWriteProfileString(hini, "A", "B", "C"));
    PrfCloseProfile(hini);
    struct stat st;
    // lstat looks at the link itself, where stat would follow it and report the target. A rename
    // onto the link's own path would leave a regular file here and the target still empty.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readFile(target), "[A]\nB = \"C\"\n");
}

}  // namespace
