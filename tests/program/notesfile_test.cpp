// The notes file byte for byte, its backup, and what a failed save or a
// damaged file must not destroy.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "notes/noteswrite.h"
#include "testdisplay.h"

namespace {

// Takes two digits per byte and skips spaces between bytes, so "01 2C01" gives 01, 2C, 01. The
// digits must come in pairs: the pointer moves on by two each time and would step over the
// terminator after a single last digit.
Bytes Hex(const char* hex)
{
    Bytes out;
    for (const char* p = hex; *p;) {
        if (*p == ' ') {
            p++;
            continue;
        }
        out.push_back(static_cast<unsigned char>(std::strtoul(std::string(p, 2).c_str(), nullptr, 16)));
        p += 2;
    }
    return out;
}

// Low byte first, as the notes file stores its numbers: 600 is 0x0258 and becomes 58 02.
Bytes U16(uint16_t v) { return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)}; }

// Low byte first as well: 100000 is 0x000186A0 and becomes A0 86 01 00.
Bytes U32(uint32_t v)
{
    return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
            static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
}

// 19 bytes of signature followed by the two-byte version 2, which makes the 21 bytes checked
// below.
const Bytes kHeader = BytesOf("Jotta notes file\r\n\x1A") + Hex("02 00");

// The display block of the built-in look: type 1, x, y, cx, cy, minimized,
// restore rectangle, seven flags, two colours, then the font with its length.
const Bytes kDefaultBlock = Hex(
    "01 2C010000 2C010000 64000000 64000000 00000000 2C01 2C01 6400 6400"
    " 01000000 00000000 00000000 01000000 00000000 00000000 01000000"
    " DDFFFF00 00000000 0600") + BytesOf("8.Helv");

// Builds a record as the file should hold it, independently of the code under test. Seven bytes
// precede the text: one for selection, two for the number, four for the length. With the default
// block a record is 80 bytes plus its text. Nothing is checked here, so the tests can also build
// records with numbers or blocks the loader must refuse.
Bytes Record(uint8_t selection, uint16_t number, const std::string& text,
             const Bytes& block = kDefaultBlock)
{
    return Bytes{selection} + U16(number) + U32(static_cast<uint32_t>(text.size())) +
           BytesOf(text) + block;
}

// Sorted, because a directory iterator gives no order to rely on. Folders are listed too, which
// the test with a directory in the backup's place needs.
std::vector<std::string> FilesIn(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const char* const kBadFileText = "is either corrupted or not a valid Jotta notesfile.";

// The tests compare the list's files with bytes put together by the helpers above, in both
// directions: a save must produce exactly those bytes, and a file written from them must load into
// the expected slots. Calling MakeList again on the same path stands for a restart, since the new
// list is filled from what is on disk.
class NotesFileTest : public NotesTest {};

TEST_F(NotesFileTest, EmptyListIsTheHeaderAloneAndLoadsEmpty)
{
    ASSERT_EQ(kHeader.size(), 21u);
    MakeList(notesPath);
    EXPECT_EQ(list->Save(notesPath.c_str()), 1);
    EXPECT_EQ(ReadAll(notesPath), kHeader);

    MakeList(notesPath);
    EXPECT_EQ(list->count, 0);
    EXPECT_TRUE(seam->boxes.empty());
}

TEST_F(NotesFileTest, RecordIsSelectionNumberLengthTextAndDisplayBlock)
{
    // 67 bytes of fixed fields, counting the type byte and the font length, plus the 6 characters
    // of "8.Helv".
    ASSERT_EQ(kDefaultBlock.size(), 73u);
    MakeList(notesPath);
    list->NewBlank();                                   // 0, no text: length 0
    USHORT second = list->NewBlank();                   // 1, edited, selected
    DisplayOf(list->notes[second])->Edit("Hi\r\nyou");
    list->selected[second] = 1;
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);

    Bytes expected = kHeader + Record(0, 0, "") + Record(1, 1, "Hi\r\nyou");
    EXPECT_EQ(ReadAll(notesPath), expected);
    // 1 + 73 bytes for selection and block, 7 for the text with its CR LF, 6 for number and
    // length.
    EXPECT_EQ(Record(1, 1, "Hi\r\nyou").size(), 74u + 7 + 6);
}

TEST_F(NotesFileTest, LoadGivesBackNumbersTextsSelectionAndLook)
{
    Bytes moved = kDefaultBlock;
    // Byte 0 is the block's type, so byte 1 is the low byte of x: 2C 01 (300) turns into 10 01
    // (0x110, or 272).
    moved[1] = 0x10;  // x = 0x110
    // The numbers leave gaps, so notes that were simply loaded into the next free slot would be
    // found out. The selection bytes 0, 2 and 255 cover unselected and two values other than 1.
    WriteAll(notesPath, kHeader + Record(0, 2, "two") + Record(2, 7, "seven\r\nlines", moved) +
                            Record(255, 9, ""));
    MakeList(notesPath);
    auto* pnld = new TestListDisplay(list);
    list->SetDisplay(pnld);

    EXPECT_EQ(list->count, 3);
    ASSERT_NE(list->notes[2], nullptr);
    ASSERT_NE(list->notes[7], nullptr);
    ASSERT_NE(list->notes[9], nullptr);
    EXPECT_STREQ(list->notes[7]->Text(), "seven\r\nlines");
    // A stored length of 0 loads as an empty text, not as NULL.
    EXPECT_STREQ(list->notes[9]->Text(), "");
    EXPECT_EQ(DisplayOf(list->notes[7])->text, "seven\r\nlines");
    EXPECT_EQ(DisplayOf(list->notes[7])->look.swp.x, 0x110);
    EXPECT_EQ(DisplayOf(list->notes[2])->look.swp.x, 300);
    // Any non-zero selection byte selects; entries go in slot order.
    EXPECT_EQ(list->selected[2], 0);
    EXPECT_EQ(list->selected[7], 1);
    EXPECT_EQ(list->selected[9], 1);
    std::vector<std::string> expected = {"Add 2", "Add 7", "Select 7", "Add 9", "Select 9"};
    EXPECT_EQ(pnld->calls, expected);
    EXPECT_TRUE(seam->boxes.empty());

    // The writer writes selection bytes of 1.
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    // The bytes 2 and 255 have become 1; everything else comes back unchanged, the moved window
    // included.
    EXPECT_EQ(ReadAll(notesPath), kHeader + Record(0, 2, "two") +
                                      Record(1, 7, "seven\r\nlines", moved) + Record(1, 9, ""));
}

// A full table of long notes, each with its own length and selection: every
// record lands in its place, however the write splits the file.
TEST_F(NotesFileTest, FullTableOfLongNotesIsWrittenRecordByRecord)
{
    MakeList(notesPath);
    Bytes expected = kHeader;
    for (int i = 0; i < MAX_NOTES; i++) {
        USHORT n = list->NewBlank();
        std::string text = "Note " + std::to_string(i) + "\r\n";
        // Cuts or pads to a length no other note has, from 1024 bytes for note 0 to 4601 for note
        // 511, 1,440,000 bytes of text in all. The padding letter changes from note to note, so a
        // record written in another's place cannot match.
        text.resize(static_cast<size_t>(1024 + 7 * i), static_cast<char>('a' + i % 26));
        DisplayOf(list->notes[n])->Edit(text);
        list->selected[n] = i % 3 == 0;
        Bytes record = Record(static_cast<uint8_t>(i % 3 == 0), n, text);
        expected.insert(expected.end(), record.begin(), record.end());
    }
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    EXPECT_TRUE(ReadAll(notesPath) == expected);
}

// What a save took from the notes is what it writes, even when the notes
// change or go before the write: the automatic save writes on another thread.
TEST_F(NotesFileTest, SaveWritesTheTextsAsTheyWereWhenItTookThem)
{
    MakeList(notesPath);
    const std::string kept(3000, 'k'), typed(5000, 't'), gone(2000, 'g');
    USHORT a = list->NewBlank(), b = list->NewBlank(), c = list->NewBlank();
    DisplayOf(list->notes[a])->Edit(kept);
    DisplayOf(list->notes[b])->Edit(gone);
    DisplayOf(list->notes[c])->Edit("short");
    // From here on the save holds its own view of the three texts, "gone" included; the edits and
    // the close below must not reach it.
    std::unique_ptr<NotesWrite> w = list->PrepareAutosave(notesPath.c_str());
    ASSERT_NE(w, nullptr);

    DisplayOf(list->notes[a])->Edit(typed);
    list->notes[a]->Title();  // the new text is taken over, the old one let go
    list->notes[b]->Close();
    ASSERT_EQ(list->notes[b], nullptr);
    // Called directly on this thread, so the write surely comes after the changes above instead of
    // racing them.
    WriteNotes(*w);
    // Hands the finished write back to the list; as it succeeded, no box may appear.
    list->AutosaveWritten(*w);

    EXPECT_TRUE(ReadAll(notesPath) ==
                kHeader + Record(0, a, kept) + Record(0, b, gone) + Record(0, c, "short"));
    EXPECT_TRUE(seam->boxes.empty());
    // An ordinary save afterwards takes the present state: the typed text is in and the closed
    // note is out.
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    EXPECT_TRUE(ReadAll(notesPath) == kHeader + Record(0, a, typed) + Record(0, c, "short"));
}

TEST_F(NotesFileTest, NoteWithoutTextSavesEmptyAndComesBackEmpty)
{
    MakeList(notesPath);
    USHORT n = list->NewBlank();
    EXPECT_STREQ(list->notes[n]->Title(), "Note 0");
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    MakeList(notesPath);
    ASSERT_NE(list->notes[0], nullptr);
    // The file has no mark for "no text", only a length of 0, so after loading the title is empty
    // and no longer falls back to "Note 0".
    EXPECT_STREQ(list->notes[0]->Title(), "");
}

TEST_F(NotesFileTest, BackupHoldsTheFileAsItWasBeforeTheLatestSave)
{
    MakeList(notesPath);
    USHORT n = list->NewBlank();
    DisplayOf(list->notes[n])->Edit("first");
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    // The first save finds no earlier file, so there is nothing to back up.
    EXPECT_FALSE(std::filesystem::exists(notesPath + ".bak"));
    Bytes first = ReadAll(notesPath);

    DisplayOf(list->notes[n])->Edit("second");
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    Bytes second = ReadAll(notesPath);
    EXPECT_NE(first, second);
    EXPECT_EQ(ReadAll(notesPath + ".bak"), first);

    DisplayOf(list->notes[n])->Edit("third");
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    // Only one generation is kept: after the third save the backup holds the second text, and the
    // first is gone.
    EXPECT_EQ(ReadAll(notesPath + ".bak"), second);
    // Nothing but the file and its backup is left in the folder.
    std::vector<std::string> names = {"jotta.nld", "jotta.nld.bak"};
    EXPECT_EQ(FilesIn(dir), names);
}

TEST_F(NotesFileTest, BackupThatCannotBeMadeIsReportedAndTheSaveGoesOn)
{
    // A directory with something in it stands where the backup should go, so renaming the notes
    // file to that name fails with EISDIR.
    std::filesystem::create_directories(notesPath + ".bak/inside");
    MakeList(notesPath);
    USHORT n = list->NewBlank();
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    // No notes file existed yet, so the first save had no backup to make and does not run into the
    // directory.
    EXPECT_TRUE(seam->boxes.empty());

    DisplayOf(list->notes[n])->Edit("newer");
    // Still 1: the missing backup is reported, but the new text must reach the disk all the same.
    EXPECT_EQ(list->Save(notesPath.c_str()), 1);
    ASSERT_EQ(seam->boxes.size(), 1u);
    EXPECT_EQ(seam->boxes[0].caption, "RENAME ERROR");
    EXPECT_EQ(seam->boxes[0].text, "Could not rename file '" + notesPath +
                                       "' to 'jotta.nld.bak' (Error " + std::to_string(EISDIR) +
                                       ")");
    MakeList(notesPath);
    ASSERT_NE(list->notes[0], nullptr);
    EXPECT_STREQ(list->notes[0]->Text(), "newer");
    EXPECT_TRUE(std::filesystem::is_directory(notesPath + ".bak/inside"));
    std::vector<std::string> names = {"jotta.nld", "jotta.nld.bak"};
    EXPECT_EQ(FilesIn(dir), names);
}

TEST_F(NotesFileTest, WrongVersionGivesTheSecondWarning)
{
    // The versions just below and just above the accepted 2. Signature and record are sound, so
    // only the version can cause the refusal.
    for (uint16_t version : {1, 3}) {
        seam->boxes.clear();
        WriteAll(notesPath, BytesOf("Jotta notes file\r\n\x1A") + U16(version) + Record(0, 0, "x"));
        MakeList(notesPath);
        EXPECT_EQ(list->count, 0);
        // Only the first box is compared here; further ones may follow it.
        ASSERT_FALSE(seam->boxes.empty());
        EXPECT_EQ(seam->boxes[0].caption, "WARNING");
        EXPECT_EQ(seam->boxes[0].text,
                  "The file \"" + notesPath +
                      "\" is either corrupted, not a valid or Jotta notesfile or from an "
                      "incompatible Jotta version.");
    }
}

// A failed save leaves the notes file and its backup as they were. The save
// runs in a child process whose file size limit stops the write part-way.
TEST_F(NotesFileTest, SaveThatFailsPartWayChangesNothingOnDisk)
{
    MakeList(notesPath);
    USHORT n = list->NewBlank();
    DisplayOf(list->notes[n])->Edit("before the backup");
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    DisplayOf(list->notes[n])->Edit("as saved last");
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    Bytes file = ReadAll(notesPath);
    Bytes backup = ReadAll(notesPath + ".bak");

    // Makes the new file far larger than the limit set below. Header and first note take 114 bytes
    // and each further record 1080, so 4096 bytes are used up inside the fourth of the long
    // records.
    for (int i = 0; i < 20; i++)
        DisplayOf(list->notes[list->NewBlank()])->Edit(std::string(1000, 'a' + i % 26));
    // fork copies only the calling thread. An automatic save at work on its own thread would be
    // missing in the child, and any lock it held would stay locked there.
    StopAutosave();

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The limit applies to the child alone; the parent can go on writing its files.
        rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        int result = list->Save(notesPath.c_str());
        bool told = seam->boxes.size() == 1 && seam->boxes[0].caption == "FILE ERROR" &&
                    seam->boxes[0].text == "Could not save the notes file \"" + notesPath +
                                               "\" (errno=" + std::to_string(EFBIG) + ").";
        // The child reports through its exit code, because a failed expectation recorded there
        // would never reach the parent. _exit leaves without running destructors or exit handlers,
        // so the child does not clean up what the parent still uses.
        _exit(result == 0 && told ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Tells a regular exit from death by a signal; the exit code has a meaning only in the first
    // case.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not fail with the FILE ERROR box";

    EXPECT_EQ(ReadAll(notesPath), file);
    EXPECT_EQ(ReadAll(notesPath + ".bak"), backup);
    std::vector<std::string> names = {"jotta.nld", "jotta.nld.bak"};
    EXPECT_EQ(FilesIn(dir), names);
    MakeList(notesPath);
    ASSERT_NE(list->notes[0], nullptr);
    // The twenty long notes and the failed save have left no trace: a restart finds the last good
    // state.
    EXPECT_STREQ(list->notes[0]->Text(), "as saved last");
}

TEST_F(NotesFileTest, SaveThatCannotCreateTheFileIsReported)
{
    // The folder does not exist, so creating the file fails with ENOENT. Starting a list on such a
    // path brings no box of its own, as the count of one below shows.
    std::string path = dir + "/missing/jotta.nld";
    MakeList(path);
    list->NewBlank();
    EXPECT_EQ(list->Save(path.c_str()), 0);
    ASSERT_EQ(seam->boxes.size(), 1u);
    EXPECT_EQ(seam->boxes[0].caption, "FILE ERROR");
    EXPECT_EQ(seam->boxes[0].text, "Could not save the notes file \"" + path + "\" (errno=" +
                                       std::to_string(ENOENT) + ").");
}

TEST_F(NotesFileTest, ExitAsksBeforeLeavingUnsavedNotes)
{
    std::string bad = dir + "/missing/jotta.nld";
    MakeList(bad);
    list->NewBlank();

    seam->boxAnswers = {MBID_CANCEL};
    // SaveForExit answers whether the program may end: 0 to stay, 1 to leave. Cancel after a
    // failed save means stay.
    EXPECT_EQ(list->SaveForExit(bad.c_str()), 0);
    ASSERT_EQ(seam->boxes.size(), 1u);
    EXPECT_EQ(seam->boxes[0].caption, "FILE ERROR");
    EXPECT_EQ(seam->boxes[0].text, "Could not save the notes file \"" + bad + "\" (errno=" +
                                       std::to_string(ENOENT) +
                                       "). Exit anyway? Changes since the last save will be lost.");
    // MB_DEFBUTTON2 makes Cancel the default, so pressing Enter without reading does not give up
    // the notes.
    EXPECT_EQ(seam->boxes[0].style, ULONG(MB_OKCANCEL | MB_ERROR | MB_DEFBUTTON2 | MB_MOVEABLE));

    seam->boxAnswers = {MBID_OK};
    // OK gives 1 although nothing was saved.
    EXPECT_EQ(list->SaveForExit(bad.c_str()), 1);

    seam->boxes.clear();
    EXPECT_EQ(list->SaveForExit(notesPath.c_str()), 1);
    EXPECT_TRUE(seam->boxes.empty());
    EXPECT_TRUE(std::filesystem::exists(notesPath));
}

TEST_F(NotesFileTest, DamagedFileIsKeptAndSurvivesLaterSaves)
{
    // Only two letters of the signature differ in case; version and record are sound.
    Bytes damaged = BytesOf("Jotta notes fiLE\r\n\x1A") + Hex("02 00") + Record(0, 0, "lost?");
    WriteAll(notesPath, damaged);
    // The first choice of name is already taken, so the damaged file has to go to ".unreadable.1"
    // and the older copy must stay as it is.
    WriteAll(notesPath + ".unreadable", BytesOf("an older one"));

    MakeList(notesPath);
    EXPECT_EQ(list->count, 0);
    ASSERT_EQ(seam->boxes.size(), 2u);
    EXPECT_EQ(seam->boxes[0].caption, "WARNING");
    EXPECT_EQ(seam->boxes[0].text, "The file \"" + notesPath + "\" " + kBadFileText);
    EXPECT_EQ(seam->boxes[1].caption, "WARNING");
    EXPECT_EQ(seam->boxes[1].text, "The unreadable notes file \"" + notesPath +
                                       "\" was kept as \"" + notesPath + ".unreadable.1\".");
    EXPECT_EQ(ReadAll(notesPath + ".unreadable.1"), damaged);
    EXPECT_EQ(ReadAll(notesPath + ".unreadable"), BytesOf("an older one"));

    list->NewBlank();
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    // Saved twice so that the backup step runs as well; neither the new file nor its backup may
    // touch the kept copy.
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    EXPECT_EQ(ReadAll(notesPath + ".unreadable.1"), damaged);
}

// A record that does not fit the slot table or the file is refused with all
// that follows it; the notes before it stay.
TEST_F(NotesFileTest, BadRecordIsRefusedWithEverythingAfterIt)
{
    // Dropping the block's last 8 bytes removes the font length and "8.Helv"; a 40-byte font takes
    // their place. The last case below cuts 10 bytes off, leaving 30 of the 40 announced.
    Bytes longFont = Record(0, 3, "x", Bytes(kDefaultBlock.begin(), kDefaultBlock.end() - 8) +
                                           U16(40) + BytesOf(std::string(40, 'f')));
    // Slots run from 0 to 511, so 512 is the first number too high, and 1 is taken by the good
    // record in front. The other cases promise more bytes than the file has: a length of 100000
    // with 5 bytes left, half a number, two of the four bytes of x.
    struct Case {
        const char* what;
        Bytes bad;
        bool endsFile;  // the bad bytes are the end of the file
    } cases[] = {
        {"number 600", Record(0, 600, "x"), false},
        {"number 512", Record(0, 512, "x"), false},
        {"number already loaded", Record(0, 1, "again"), false},
        {"length beyond the file", Bytes{0} + U16(3) + U32(100000) + BytesOf("short"), true},
        {"cut inside the number", Bytes{1, 3}, true},
        {"cut inside the display block", Bytes{0} + U16(3) + U32(1) + BytesOf("x") + Hex("01 2C01"),
         true},
        {"font beyond the file", Bytes(longFont.begin(), longFont.end() - 10), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seam->boxes.clear();
        // With the copy of the previous case still there, this one would be kept under another
        // name and the comparison at the end would read the old file.
        std::filesystem::remove(notesPath + ".unreadable");
        Bytes file = kHeader + Record(0, 1, "kept") + c.bad;
        // A sound record behind the bad one shows that loading does not pick up again. It cannot
        // follow the cut records, as its bytes would fill the gap: after 01 03 its leading 00
        // would complete the number 3.
        if (!c.endsFile)
            file = file + Record(0, 5, "after");
        WriteAll(notesPath, file);
        MakeList(notesPath);
        EXPECT_EQ(list->count, 1);
        ASSERT_NE(list->notes[1], nullptr);
        EXPECT_STREQ(list->notes[1]->Text(), "kept");
        EXPECT_EQ(list->notes[3], nullptr);
        EXPECT_EQ(list->notes[5], nullptr);
        ASSERT_EQ(seam->boxes.size(), 2u);
        EXPECT_EQ(seam->boxes[0].caption, "WARNING");
        EXPECT_EQ(seam->boxes[0].text, "The file \"" + notesPath + "\" " + kBadFileText);
        EXPECT_EQ(ReadAll(notesPath + ".unreadable"), file);
    }
}

TEST_F(NotesFileTest, LongFontInADisplayBlockIsCutAndTheNextRecordReadRight)
{
    // The 40-byte font is 31 times "f" and then nine digits, so the cut falls exactly between the
    // two.
    Bytes block40 = Bytes(kDefaultBlock.begin(), kDefaultBlock.end() - 8) + U16(40) +
                    BytesOf(std::string(31, 'f') + "123456789");
    WriteAll(notesPath, kHeader + Record(0, 1, "one", block40) + Record(0, 2, "two"));
    MakeList(notesPath);
    EXPECT_TRUE(seam->boxes.empty());
    ASSERT_NE(list->notes[2], nullptr);
    // Shows that all 40 font bytes were read past. Had reading stopped after the 31 kept ones, the
    // next record would have begun at the digits.
    EXPECT_STREQ(list->notes[2]->Text(), "two");
    EXPECT_STREQ(DisplayOf(list->notes[1])->look.szFont, std::string(31, 'f').c_str());
}

TEST_F(NotesFileTest, TemplateReadsABlockAndStopsBehindIt)
{
    // The font length says 9 while 14 characters follow, so "10.Courie" is the font and "rnext"
    // must stay unread.
    Bytes block = Hex("01 F6FFFFFF 0A000000 C8000000 96000000 00040000 0500 0600 0700 0800"
                      " 00000000 01000000 01000000 00000000 01000000 07000000 00000000"
                      " 112233 00 445566 00 0900") + BytesOf("10.Couriernext");
    std::string path = dir + "/block";
    WriteAll(path, block);
    FILE* pf = fopen(path.c_str(), "rb");
    ASSERT_NE(pf, nullptr);
    // The constructor expects the stream just behind the type byte, so the caller reads that byte
    // first.
    fgetc(pf);
    NoteDisplayTemplate_1 t(pf);
    // 67 bytes of fixed fields, the type byte among them, and 9 of font.
    EXPECT_EQ(ftell(pf), 67 + 9);
    fclose(pf);
    // F6 FF FF FF is read as a signed number, so a window partly off the screen keeps its place.
    EXPECT_EQ(t.swp.x, -10);
    EXPECT_EQ(t.swp.y, 10);
    EXPECT_EQ(t.swp.cx, 200);
    EXPECT_EQ(t.swp.cy, 150);
    EXPECT_EQ(t.flMinimized, 0x400u);
    EXPECT_EQ(t.xRestore, 5);
    EXPECT_EQ(t.cyRestore, 8);
    EXPECT_EQ(t.fTitlebar, 0u);
    EXPECT_EQ(t.fVScroll, 1u);
    EXPECT_EQ(t.fWordwrap, 0u);
    // The value 7 comes through as stored and is not reduced to 1.
    EXPECT_EQ(t.fReserved, 7u);
    EXPECT_EQ(t.fTasklist, 0u);
    // The bytes 11 22 33 00 are read low byte first, which puts the 11 at the low end.
    EXPECT_EQ(t.rgbBackground, 0x332211u);
    EXPECT_EQ(t.rgbForeground, 0x665544u);
    EXPECT_STREQ(t.szFont, "10.Courie");
}

}  // namespace
