// Output of notes: the bytes written to files and to the print queue, the
// boxes for targets that cannot be opened or written, and the output dialog
// driven through the messages the user's actions produce.
#include "testdisplay.h"
#include "dialog_driver.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <deque>

#include "app/resources.h"
#include "output/outputdialog.h"

namespace {

// Builds the text expected when a target cannot be opened, with the error as a decimal number:
// "PRN" and ENOENT, which is 2 on Linux, end in "PRN" (errno=2).
std::string FileError(const std::string& name, int error)
{
    return "Could not open file/device \"" + name + "\" (errno=" + std::to_string(error) + ").";
}

// The counterpart for a target that did open but then failed, whether during a write or only at
// the close.
std::string WriteError(const std::string& name, int error)
{
    return "Could not write to file/device \"" + name + "\" (errno=" + std::to_string(error) + ").";
}

// Runs output through an OutputDialog that belongs to no list. Settings choose the target,
// Output() or the dialog itself uses it, and the boxes recorded by the seam tell how it went.
class OutputTest : public NotesTest {
protected:
    // The base class comes first because dir and theSettings are used below. Only the file name is
    // set: the default style already sends output to a file, and the default headline setting is
    // on.
    void SetUp() override
    {
        NotesTest::SetUp();
        RegisterResources();
        pod = std::make_unique<OutputDialog>(nullptr);
        outPath = dir + "/out.txt";
        theSettings->SetString(PI_PRINT_FILENAME, outPath.c_str());
    }

    void TearDown() override
    {
        // The dialog object goes before the base class takes down what it was using.
        pod.reset();
        // An empty savedPath means PATH was not touched. A test that changes PATH must therefore
        // store the old value here first, or the change would leak into later tests of the same
        // process.
        if (!savedPath.empty())
            setenv("PATH", savedPath.c_str(), 1);
        NotesTest::TearDown();
    }

    // One output operation as the commands run it: open once, every note,
    // close. -1 when nothing could be opened, else what Close returned.
    int Output(const std::vector<Note*>& notes)
    {
        // A target that cannot be opened gives -1, which keeps it apart from the 0 of an output
        // that opened and then failed.
        FILE* pf = pod->Open();
        if (!pf)
            return -1;
        // The results of WriteNote() can be ignored here because Close() returns 0 if any write
        // before it failed.
        for (Note* pn : notes)
            pod->WriteNote(pf, pn);
        return pod->Close(pf);
    }

    // Expects exactly one box since the list was last cleared, so a test that runs several failing
    // outputs clears seam->boxes in between.
    void ExpectOneBox(const std::string& caption, const std::string& text)
    {
        // The assertion leaves only this helper, not the calling test; it is here to keep boxes[0]
        // from being read when there is none.
        ASSERT_EQ(seam->boxes.size(), 1u);
        EXPECT_EQ(seam->boxes[0].caption, caption);
        EXPECT_EQ(seam->boxes[0].text, text);
        // The mask also covers the bits for other button sets, so a box that carries MB_ERROR but
        // offers Cancel or Yes and No fails the comparison.
        EXPECT_EQ(seam->boxes[0].style & (MB_ERROR | MB_OKCANCEL | MB_YESNO), ULONG(MB_ERROR));
    }

    // A stand-in for the spooler's lp, first on the search path; the script
    // body runs with $OUT naming the test's folder.
    void FakeLp(const std::string& body)
    {
        std::string bin = dir + "/bin";
        std::filesystem::create_directories(bin);
        std::string script = bin + "/lp";
        // The stream is a temporary, closed at the end of this statement, so the script is
        // complete on disk before it is made executable and run.
        std::ofstream(script) << "#!/bin/sh\nOUT='" << dir << "'\n" << body << "\n";
        ASSERT_EQ(chmod(script.c_str(), 0755), 0);
        const char* path = getenv("PATH");
        // Copied before setenv(), which may invalidate the pointer from getenv(). The fallback
        // keeps savedPath non-empty when PATH was not set at all.
        savedPath = path ? path : "/usr/bin:/bin";
        // The old path stays behind the new folder, so the script still finds commands such as
        // cat.
        setenv("PATH", (bin + ":" + savedPath).c_str(), 1);
    }

    // Style 1 selects a device instead of the file, and device 0 is the print queue, named PRN in
    // the boxes. Devices 1 to 3 are the parallel ports and 4 is NUL.
    void UsePrinter()
    {
        theSettings->SetLong(PI_PRINT_STYLE, 1);
        theSettings->SetLong(PI_PRINT_DEVICE, 0);
    }

    std::unique_ptr<OutputDialog> pod;
    std::string outPath;
    std::string savedPath;  // PATH before a fake lp was put in front
};

// ---- the bytes written ------------------------------------------------------------

TEST_F(OutputTest, NoteIsWrittenAsHeadlineTextAndBlankLine)
{
    // The text is followed by CR LF to end its line and CR LF for the blank line: "ab\r\nc" has 5
    // bytes, so 5 + 4 = 9 without a headline. A note without text is written like an empty one. No
    // line end or byte inside the text is converted.
    struct Case {
        const char* what;
        bool headline;
        USHORT number;
        const char* text;  // NULL: a note without text
        std::string bytes;
    } cases[] = {
        {"headline", true, 2, "ab\r\nc", "--- Note #2 ---\r\nab\r\nc\r\n\r\n"},
        {"no headline: nine bytes", false, 2, "ab\r\nc", "ab\r\nc\r\n\r\n"},
        {"no text", true, 511, nullptr, "--- Note #511 ---\r\n\r\n\r\n"},
        {"empty text, no headline", false, 0, "", "\r\n\r\n"},
        {"bytes as they are", false, 9, "a\nb\rc\xe9\xff\x01", "a\nb\rc\xe9\xff\x01\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        theSettings->SetFlag(PI_PRINT_HEADLINE, c.headline);
        Note note(c.text, c.number);
        EXPECT_EQ(Output({&note}), 1);
        EXPECT_EQ(ReadAll(outPath), BytesOf(c.bytes));
    }
    EXPECT_TRUE(seam->boxes.empty());
}

TEST_F(OutputTest, NotesOfOneOutputFollowEachOtherAndTheNextOutputReplacesTheFile)
{
    Note first("first", 0);
    Note second("second\r\nline", 5);
    // The first output is longer than the second, so bytes left over from it would show in the
    // next comparison.
    EXPECT_EQ(Output({&first, &second}), 1);
    EXPECT_EQ(ReadAll(outPath),
              BytesOf("--- Note #0 ---\r\nfirst\r\n\r\n--- Note #5 ---\r\nsecond\r\nline\r\n\r\n"));

    EXPECT_EQ(Output({&second}), 1);
    EXPECT_EQ(ReadAll(outPath), BytesOf("--- Note #5 ---\r\nsecond\r\nline\r\n\r\n"));

    // An output of no notes still opens the target, which cuts the existing file to zero bytes.
    EXPECT_EQ(Output({}), 1);
    EXPECT_TRUE(std::filesystem::exists(outPath));
    EXPECT_EQ(std::filesystem::file_size(outPath), 0u);
}

TEST_F(OutputTest, DefaultFileNameIsInTheCurrentDirectory)
{
    // Drops the path stored by SetUp() so that the built-in relative name is used.
    theSettings->ResetAll();
    ASSERT_STREQ(theSettings->GetString(PI_PRINT_FILENAME), "jotta.txt");
    std::filesystem::path before = std::filesystem::current_path();
    // The current directory belongs to the whole process. The result is kept in a variable and the
    // directory put back before anything is checked.
    std::filesystem::current_path(dir);
    Note note("abc", 1);
    int closed = Output({&note});
    std::filesystem::current_path(before);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(ReadAll(dir + "/jotta.txt"), BytesOf("--- Note #1 ---\r\nabc\r\n\r\n"));
}

// ---- targets that cannot be used ----------------------------------------------------

TEST_F(OutputTest, NulDeviceIsReportedFullAndNothingIsOpened)
{
    // NUL is refused by Open() itself, under its own caption, and no stream comes back that would
    // need closing.
    theSettings->SetLong(PI_PRINT_STYLE, 1);
    theSettings->SetLong(PI_PRINT_DEVICE, 4);
    EXPECT_EQ(pod->Open(), nullptr);
    ExpectOneBox("DEVICE ERROR", "Device \"NUL\" is full! ;-)");
}

TEST_F(OutputTest, TargetThatCannotBeOpenedShowsTheFileErrorBox)
{
    // The last two cases have a valid file name stored, yet the box shows an empty one: with style
    // 1 a bad device index does not fall back to the file. The check after the loop confirms that
    // out.txt was never made.
    struct Case {
        const char* what;
        long style;
        long device;
        std::string file;
        std::string name;  // as the box names it
        int error;
    } cases[] = {
        {"missing folder", 0, 0, dir + "/missing/out.txt", dir + "/missing/out.txt", ENOENT},
        {"a folder", 0, 0, dir, dir, EISDIR},
        {"empty file name", 0, 0, "", "", ENOENT},
        {"device index outside the table", 1, 7, outPath, "", ENOENT},
        {"negative device index", 1, -1, outPath, "", ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seam->boxes.clear();
        theSettings->SetLong(PI_PRINT_STYLE, c.style);
        theSettings->SetLong(PI_PRINT_DEVICE, c.device);
        theSettings->SetString(PI_PRINT_FILENAME, c.file.c_str());
        EXPECT_EQ(pod->Open(), nullptr);
        ExpectOneBox("FILE ERROR", FileError(c.name, c.error));
    }
    EXPECT_FALSE(std::filesystem::exists(outPath));
}

// Output never goes into a file of the notes or the settings, however it is
// named: the box names the file and every byte of it stays.
TEST_F(OutputTest, FilesOfTheNotesAndTheSettingsAreRefused)
{
    std::string ini = dir + "/jotta.ini";
    // The settings are replaced by ones kept in a file in the test's folder, so that the ini names
    // below really belong to the settings in use.
    delete theSettings;
    theSettings = new SettingsProfile(settingsItems, ini.c_str(), PROFILE_VERSION);
    theSettings->SetString(PI_FILES_NOTES, notesPath.c_str());
    std::filesystem::create_directories(dir + "/sub");
    // A symbolic link may be made before its target exists. The hard link further down needs a
    // real file and is therefore made after the loop that writes them.
    std::filesystem::create_symlink(notesPath, dir + "/link.txt");
    // Besides the two main files, the list has the names derived from them: the backup, temporary
    // files of a save and numbered copies of an unreadable file. Output into one of these could
    // destroy notes just as well.
    const std::string ours[] = {notesPath, notesPath + ".bak", notesPath + ".tmp.123.1",
                                notesPath + ".bak.tmp.123.2", notesPath + ".unreadable",
                                notesPath + ".unreadable.3", ini, ini + ".tmp123.1"};
    for (const std::string& file : ours)
        std::ofstream(file, std::ios::binary) << "kept";
    std::filesystem::create_hard_link(notesPath, dir + "/hard.txt");
    std::vector<std::string> names(std::begin(ours), std::end(ours));
    // Three more names lead to the notes file itself, which comparing strings would not reveal.
    // The sub folder has to exist for the path through ".." to resolve.
    for (const std::string& other : {dir + "/link.txt", dir + "/hard.txt", dir + "/sub/../jotta.nld"})
        names.push_back(other);
    Note note("printed", 1);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        seam->boxes.clear();
        theSettings->SetString(PI_PRINT_FILENAME, name.c_str());
        // Refusal has to come from Open(): once the file was opened for output its content would
        // already be gone.
        EXPECT_EQ(Output({&note}), -1);
        ExpectOneBox("FILE ERROR", "\"" + name +
                                       "\" holds the notes or the settings of this program; no notes are output into it.");
    }
    for (const std::string& file : ours)
        EXPECT_EQ(ReadAll(file), BytesOf("kept")) << file;
    // A file beside them is written as always.
    theSettings->SetString(PI_PRINT_FILENAME, (dir + "/jotta.nld.txt").c_str());
    // The name begins like the notes file but is none of its derived names, so the refusal must
    // not go by the beginning alone.
    EXPECT_EQ(Output({&note}), 1);
}

TEST_F(OutputTest, MissingParallelPortIsReportedByItsName)
{
    const char* ports[] = {"LPT1", "LPT2", "LPT3"};
    std::vector<long> missing;
    // Device numbers start at 1 and the port files at 0: device 2 is LPT2 and /dev/lp1. Ports that
    // exist are left out, since opening one would reach real hardware.
    for (long device = 1; device <= 3; device++)
        if (access(("/dev/lp" + std::to_string(device - 1)).c_str(), F_OK) != 0)
            missing.push_back(device);
    if (missing.empty())
        GTEST_SKIP() << "this machine has all three parallel ports";
    for (long device : missing) {
        std::string file = "/dev/lp" + std::to_string(device - 1);
        SCOPED_TRACE(file);
        seam->boxes.clear();
        theSettings->SetLong(PI_PRINT_STYLE, 1);
        theSettings->SetLong(PI_PRINT_DEVICE, device);
        EXPECT_EQ(pod->Open(), nullptr);
        // The box uses the port's name from the device list, not the path that was tried.
        ExpectOneBox("FILE ERROR", FileError(ports[device - 1], ENOENT));
        // A missing port is never made into a regular file.
        if (std::filesystem::is_regular_file(file)) {
            // The stray file is removed as well; otherwise the next run would take the port for
            // present and leave it out.
            ADD_FAILURE() << file << " was created";
            std::filesystem::remove(file);
        }
    }
}

TEST_F(OutputTest, WriteErrorIsReportedOnceWithNameAndErrno)
{
    // Every write to this Linux device fails with ENOSPC although opening it works, which makes it
    // a disk that is always full.
    ASSERT_EQ(access("/dev/full", W_OK), 0);
    theSettings->SetString(PI_PRINT_FILENAME, "/dev/full");

    // Small notes stay in the stream's buffer: the close finds the error.
    Note small("abc", 1);
    // Each note takes 17 + 3 + 4 = 24 bytes, so both fit in the buffer and nothing reaches the
    // device before the close.
    EXPECT_EQ(Output({&small, &small}), 0);
    ExpectOneBox("FILE ERROR", WriteError("/dev/full", ENOSPC));

    // A large note fails while written; the rest is not written again.
    seam->boxes.clear();
    // 256 KiB is far more than the stream buffers, so the error already appears inside
    // WriteNote().
    std::string text(256 * 1024, 'x');
    Note large(text.c_str(), 2);
    FILE* pf = pod->Open();
    ASSERT_NE(pf, nullptr);
    EXPECT_EQ(pod->WriteNote(pf, &large), 0);
    // The second call fails too, but must not add a second box; neither must the close.
    EXPECT_EQ(pod->WriteNote(pf, &large), 0);
    EXPECT_EQ(pod->Close(pf), 0);
    ExpectOneBox("FILE ERROR", WriteError("/dev/full", ENOSPC));

    // The next output starts clean.
    seam->boxes.clear();
    // The failure belongs to one output only. The same dialog object must write normally after the
    // next Open().
    theSettings->SetString(PI_PRINT_FILENAME, outPath.c_str());
    EXPECT_EQ(Output({&small}), 1);
    EXPECT_TRUE(seam->boxes.empty());
}

// Lowers this process's file size limit while it lives; a write past it
// fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &previous);
        // Ignored before the limit is lowered, because the signal's default action would end the
        // test program.
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit goes down. With the hard limit unchanged, the destructor can raise
        // the soft one again without special rights.
        rlimit lower = {bytes, previous.rlim_max};
        ok = setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the handler, so no write can meet the low limit while the
        // signal is deadly again.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, oldHandler);
    }
    // A copy would restore the limit and the handler a second time, perhaps while another object
    // still relies on them.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok = false;

private:
    rlimit previous{};
    void (*oldHandler)(int) = SIG_DFL;
};

// A target that stops taking bytes part-way and takes them again later:
// after the failed write no further note goes out, so what arrived is a
// piece of the first note and never a later note behind a gap.
TEST_F(OutputTest, NoNoteIsWrittenAfterAFailedWrite)
{
    std::string text(64 * 1024, 'x');
    Note large(text.c_str(), 1);
    Note later("later", 2);
    // Opened before the limit applies, so that only the writing can fail.
    FILE* pf = pod->Open();
    ASSERT_NE(pf, nullptr);
    {
        // 64 KiB of text meet a limit of 16 KiB. The block ends before the next note, so by then
        // the file would accept bytes again and only the remembered failure keeps "later" out.
        FileSizeLimit limit(16 * 1024);
        ASSERT_TRUE(limit.ok);
        EXPECT_EQ(pod->WriteNote(pf, &large), 0);
    }
    EXPECT_EQ(pod->WriteNote(pf, &later), 0);
    EXPECT_EQ(pod->Close(pf), 0);
    ExpectOneBox("FILE ERROR", WriteError(outPath, EFBIG));
    Bytes written = ReadAll(outPath);
    Bytes first = BytesOf("--- Note #1 ---\r\n" + text);
    // An assertion because std::equal() below walks the whole of the written bytes and would run
    // past the end of a shorter expected text.
    ASSERT_LT(written.size(), first.size());
    EXPECT_TRUE(std::equal(written.begin(), written.end(), first.begin()));
}

// ---- the print queue ----------------------------------------------------------------

TEST_F(OutputTest, PrinterGetsTheBytesOnLpStandardInputWithoutArguments)
{
    // The script leaves the number of its arguments in one file and everything from its standard
    // input in another.
    FakeLp("echo \"$#\" > \"$OUT/args\"\ncat > \"$OUT/job\"");
    UsePrinter();
    Note first("first", 0);
    // This text already ends in CR LF and still gets the usual two, so the job ends in three.
    Note second("\xe9t\xe9\r\n", 3);
    EXPECT_EQ(Output({&first, &second}), 1);
    EXPECT_TRUE(seam->boxes.empty());
    // The job can be read at once only because Close() waits for lp to end before it returns.
    EXPECT_EQ(ReadAll(dir + "/job"),
              BytesOf("--- Note #0 ---\r\nfirst\r\n\r\n--- Note #3 ---\r\n\xe9t\xe9\r\n\r\n\r\n"));
    EXPECT_EQ(ReadAll(dir + "/args"), BytesOf("0\n"));
}

TEST_F(OutputTest, PrinterWithoutLpIsAFileErrorForPrn)
{
    // PATH is replaced, not extended, so no lp of the machine can be found. A missing lp must be
    // noticed by Open() and not first by the close.
    std::string empty = dir + "/empty";
    std::filesystem::create_directories(empty);
    const char* path = getenv("PATH");
    savedPath = path ? path : "/usr/bin:/bin";
    setenv("PATH", empty.c_str(), 1);
    UsePrinter();
    EXPECT_EQ(pod->Open(), nullptr);
    ExpectOneBox("FILE ERROR", FileError("PRN", ENOENT));
}

TEST_F(OutputTest, LpFailingIsReportedWhenTheOutputCloses)
{
    // This lp takes all its input, so every write succeeds and only the exit status tells of the
    // failure. Close() reports it as EIO.
    FakeLp("cat > /dev/null\nexit 1");
    UsePrinter();
    Note note("text", 1);
    EXPECT_EQ(Output({&note}), 0);
    ExpectOneBox("FILE ERROR", WriteError("PRN", EIO));
}

TEST_F(OutputTest, LpThatStopsReadingGivesOneBoxAndTheProgramGoesOn)
{
    // Here lp succeeds but reads nothing, so the error can only come from writing to the pipe.
    FakeLp("exit 0");
    UsePrinter();
    // 1 MiB is more than the pipe and the stream's buffer hold by default, so the write must meet
    // the closed end. SIGPIPE would end the program there by default; the write has to return
    // EPIPE instead.
    std::string text(1024 * 1024, 'p');
    Note note(text.c_str(), 1);
    FILE* pf = pod->Open();
    ASSERT_NE(pf, nullptr);
    EXPECT_EQ(pod->WriteNote(pf, &note), 0);
    EXPECT_EQ(pod->Close(pf), 0);
    ExpectOneBox("FILE ERROR", WriteError("PRN", EPIPE));
}

// ---- the dialog -----------------------------------------------------------------------

void Post(HWND dlg, ULONG msg, MPARAM mp1 = MPVOID, MPARAM mp2 = MPVOID)
{
    // A posted message is handled after the current step has returned, so its effect can be
    // checked only in a later step.
    EXPECT_TRUE(WinPostMsg(dlg, msg, mp1, mp2));
}

// Sends the dialog the command a push button would produce, without touching the button.
// PostClick() takes the longer way through the control and so also tests that the button gives
// this command.
void PostCommand(HWND dlg, USHORT id)
{
    Post(dlg, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
}

void PostClick(HWND dlg, USHORT id)
{
    Post(WinWindowFromID(dlg, id), BM_CLICK, MPFROMSHORT(FALSE));
}

bool Checked(HWND dlg, USHORT id)
{
    // Any state other than unchecked counts as checked.
    return SHORT1FROMMR(WinSendDlgItemMsg(dlg, id, BM_QUERYCHECK, MPVOID, MPVOID)) != 0;
}

std::string ItemText(HWND dlg, USHORT id)
{
    char text[CCHMAXPATH + 1];
    WinQueryDlgItemText(dlg, id, sizeof text, text);
    return text;
}

SHORT Selection(HWND dlg)
{
    // The result half is unsigned. The cast turns the 65535 for "nothing selected" into -1, the
    // value the tests compare with.
    return static_cast<SHORT>(SHORT1FROMMR(WinSendDlgItemMsg(dlg, IDC_OUT_DEVICELIST,
                                                             LM_QUERYSELECTION,
                                                             MPFROMSHORT(LIT_FIRST), MPVOID)));
}

TEST_F(OutputTest, DialogShowsTheStoredSettings)
{
    theSettings->SetLong(PI_PRINT_STYLE, 1);
    theSettings->SetLong(PI_PRINT_DEVICE, 2);
    theSettings->SetFlag(PI_PRINT_HEADLINE, 0);
    // The steps are only recorded here. They run inside Run(), which returns once the dialog has
    // been dismissed, so the last step has to close it.
    DialogDriver driver(pod.get());
    driver.Then([&](HWND dlg) {
        char title[64];
        WinQueryWindowText(dlg, sizeof title, title);
        EXPECT_STREQ(title, "Print/output note(s)");
        EXPECT_TRUE(Checked(dlg, IDC_OUT_DEVICE));
        EXPECT_FALSE(Checked(dlg, IDC_OUT_FILE));
        EXPECT_FALSE(Checked(dlg, IDC_OUT_HEADLINE));
        EXPECT_EQ(ItemText(dlg, IDC_OUT_FILENAME), outPath);
        // The whole name is selected at the start, from 0 to its length, so typing replaces it.
        MRESULT sel = WinSendDlgItemMsg(dlg, IDC_OUT_FILENAME, EM_QUERYSEL, MPVOID, MPVOID);
        EXPECT_EQ(SHORT1FROMMR(sel), 0);
        EXPECT_EQ(SHORT2FROMMR(sel), outPath.size());
        // The order matters: the position in this list is the number stored as PI_PRINT_DEVICE.
        const char* texts[] = {
            "PRN (The default printer, usually LPT1)", "LPT1 (First parallel port)",
            "LPT2 (Second parallel port)", "LPT3 (Third parallel port)", "NUL (The bit bucket)"};
        EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(dlg, IDC_OUT_DEVICELIST, LM_QUERYITEMCOUNT,
                                               MPVOID, MPVOID)),
                  5u);
        for (SHORT i = 0; i < 5; i++) {
            char text[64] = "";
            WinSendDlgItemMsg(dlg, IDC_OUT_DEVICELIST, LM_QUERYITEMTEXT,
                              MPFROM2SHORT(i, sizeof text), MPFROMP(text));
            EXPECT_STREQ(text, texts[i]);
        }
        EXPECT_EQ(Selection(dlg), 2);
        EXPECT_FALSE(LONGFROMMR(
            WinSendDlgItemMsg(dlg, IDC_OUT_DEVICELIST, CBM_ISLISTSHOWING, MPVOID, MPVOID)));
        PostCommand(dlg, DID_CANCEL);
    });
    // The result of a cancelled dialog is 0, and the object must have dropped its window handle so
    // that it can be run again.
    EXPECT_EQ(driver.Run(), 0);
    EXPECT_EQ(pod->hwnd, NULLHANDLE);
}

TEST_F(OutputTest, EveryWayOfClosingStoresTheDialogState)
{
    // Only the Output button gives 1, whether by its command or by a click. The result tells the
    // caller whether to go on with the output, not whether the settings were stored.
    struct Case {
        const char* what;
        std::function<void(HWND)> close;
        int result;
    } cases[] = {
        {"Output", [](HWND dlg) { PostCommand(dlg, IDC_OUT_OUTPUT); }, 1},
        {"Output button clicked", [](HWND dlg) { PostClick(dlg, IDC_OUT_OUTPUT); }, 1},
        {"Cancel and Esc", [](HWND dlg) { PostCommand(dlg, DID_CANCEL); }, 0},
        {"Cancel button clicked", [](HWND dlg) { PostClick(dlg, DID_CANCEL); }, 0},
        {"WM_CLOSE", [](HWND dlg) { Post(dlg, WM_CLOSE); }, 0},
        {"system menu Close",
         [](HWND dlg) { Post(dlg, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE),
                             MPFROM2SHORT(CMDSRC_MENU, FALSE)); },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round stores changed values, so the starting state is set again; otherwise the
        // clicks would toggle the headline back on.
        theSettings->SetLong(PI_PRINT_STYLE, 0);
        theSettings->SetLong(PI_PRINT_DEVICE, 0);
        theSettings->SetFlag(PI_PRINT_HEADLINE, 1);
        theSettings->SetString(PI_PRINT_FILENAME, outPath.c_str());
        HWND shown = NULLHANDLE;
        DialogDriver driver(pod.get());
        driver
            .Then([&](HWND dlg) {
                shown = dlg;
                EXPECT_TRUE(Checked(dlg, IDC_OUT_FILE));
                EXPECT_TRUE(Checked(dlg, IDC_OUT_HEADLINE));
                // The clicks are posted while the text and the list selection are set directly, so
                // the buttons are examined in the next step.
                PostClick(dlg, IDC_OUT_DEVICE);
                PostClick(dlg, IDC_OUT_HEADLINE);
                WinSetDlgItemText(dlg, IDC_OUT_FILENAME, "other.txt");
                WinSendDlgItemMsg(dlg, IDC_OUT_DEVICELIST, LM_SELECTITEM, MPFROMSHORT(3),
                                  MPFROMSHORT(TRUE));
            })
            .Then([&](HWND dlg) {
                EXPECT_TRUE(Checked(dlg, IDC_OUT_DEVICE));
                EXPECT_FALSE(Checked(dlg, IDC_OUT_FILE));
                c.close(dlg);
            });
        EXPECT_EQ(driver.Run(), c.result);
        // Cancelling does not undo anything: all four changes are stored in every round, including
        // those that return 0.
        EXPECT_EQ(theSettings->GetLong(PI_PRINT_STYLE), 1);
        EXPECT_EQ(theSettings->GetFlag(PI_PRINT_HEADLINE), 0);
        EXPECT_STREQ(theSettings->GetString(PI_PRINT_FILENAME), "other.txt");
        EXPECT_EQ(theSettings->GetLong(PI_PRINT_DEVICE), 3);
        EXPECT_EQ(pod->hwnd, NULLHANDLE);
        EXPECT_FALSE(WinIsWindow(hab, shown));
    }
}

TEST_F(OutputTest, ClosingStoresStyleZeroOrOneAndMinusOneForNoDevice)
{
    // Every style other than 1 opens as file output and is stored as 0. A device outside 0 to 4
    // selects nothing and is stored as -1. The value 65538 is 65536 + 2, so cutting it to 16 bits
    // would wrongly select device 2.
    struct Case {
        long style, device;
        bool deviceChecked;
        long storedStyle, storedDevice;
    } cases[] = {
        {1, 4, true, 1, 4},
        {0, 1, false, 0, 1},
        {5, 0, false, 0, 0},
        {-1, 7, false, 0, -1},
        {1, 65538, true, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style) + ", device " + std::to_string(c.device));
        theSettings->SetLong(PI_PRINT_STYLE, c.style);
        theSettings->SetLong(PI_PRINT_DEVICE, c.device);
        DialogDriver driver(pod.get());
        driver.Then([&](HWND dlg) {
            EXPECT_EQ(Checked(dlg, IDC_OUT_DEVICE), c.deviceChecked);
            EXPECT_EQ(Checked(dlg, IDC_OUT_FILE), !c.deviceChecked);
            EXPECT_EQ(Selection(dlg), c.storedDevice);
            PostCommand(dlg, DID_CANCEL);
        });
        EXPECT_EQ(driver.Run(), 0);
        EXPECT_EQ(theSettings->GetLong(PI_PRINT_STYLE), c.storedStyle);
        EXPECT_EQ(theSettings->GetLong(PI_PRINT_DEVICE), c.storedDevice);
    }
    // Output to no device fails with the box for the empty name.
    theSettings->SetLong(PI_PRINT_STYLE, 1);
    // The last round left -1 as the device. The single box expected here also shows that none of
    // the dialogs above put one up.
    EXPECT_EQ(pod->Open(), nullptr);
    ExpectOneBox("FILE ERROR", FileError("", ENOENT));
}

// A file whose path does not fit the file dialog's buffer leaves the name as
// it was, and a box says why.
TEST_F(OutputTest, FindButtonWithAPathTooLongSaysWhy)
{
    // The file does not exist and need not: the length of the path alone decides.
    seam->fileAnswers = {dir + "/" + std::string(300, 'p')};
    DialogDriver driver(pod.get());
    driver.Then([&](HWND dlg) { PostCommand(dlg, IDC_OUT_BROWSE); })
        .Then([&](HWND dlg) {
            // Checked one step after the button, when the refused choice has been handled. The
            // field and, after closing, the setting must both keep the old name.
            EXPECT_EQ(ItemText(dlg, IDC_OUT_FILENAME), outPath);
            PostCommand(dlg, DID_CANCEL);
        });
    EXPECT_EQ(driver.Run(), 0);
    EXPECT_STREQ(theSettings->GetString(PI_PRINT_FILENAME), outPath.c_str());
    ExpectOneBox("FILE ERROR", "The path of the chosen file is longer than 259 bytes; no notes can be output into it.");
}

TEST_F(OutputTest, FindButtonAsksForTheFileThroughTheFileDialog)
{
    std::string chosen = dir + "/chosen.txt";
    // Two answers for two uses of the button; the empty one stands for a cancelled file dialog.
    seam->fileAnswers = {chosen, ""};
    DialogDriver driver(pod.get());
    driver
        .Then([&](HWND dlg) { PostCommand(dlg, IDC_OUT_BROWSE); })
        .Then([&](HWND dlg) {
            ASSERT_EQ(seam->fileDialogs.size(), 1u);
            const ShownFileDialog& shown = seam->fileDialogs[0];
            EXPECT_EQ(shown.owner, dlg);
            EXPECT_EQ(shown.fl, ULONG(FDS_CENTER | FDS_SAVEAS_DIALOG | FDS_ENABLEFILELB));
            EXPECT_EQ(shown.title, "Select output file");
            EXPECT_EQ(shown.fullFile, outPath);
            // The choice goes into the settings at once, not only when the output dialog closes.
            EXPECT_STREQ(theSettings->GetString(PI_PRINT_FILENAME), chosen.c_str());
            EXPECT_EQ(ItemText(dlg, IDC_OUT_FILENAME), chosen);
            PostCommand(dlg, IDC_OUT_BROWSE);  // cancelled this time
        })
        .Then([&](HWND dlg) {
            ASSERT_EQ(seam->fileDialogs.size(), 2u);
            // The file dialog starts from the name chosen before, and cancelling it leaves both
            // the field and the setting alone.
            EXPECT_EQ(seam->fileDialogs[1].fullFile, chosen);
            EXPECT_STREQ(theSettings->GetString(PI_PRINT_FILENAME), chosen.c_str());
            EXPECT_EQ(ItemText(dlg, IDC_OUT_FILENAME), chosen);
            PostCommand(dlg, IDC_OUT_OUTPUT);
        });
    EXPECT_EQ(driver.Run(), 1);
    EXPECT_STREQ(theSettings->GetString(PI_PRINT_FILENAME), chosen.c_str());

    // Runs a real output afterwards to show that the stored name is the one Open() uses.
    Note note("via dialog", 4);
    EXPECT_EQ(Output({&note}), 1);
    EXPECT_EQ(ReadAll(chosen), BytesOf("--- Note #4 ---\r\nvia dialog\r\n\r\n"));
}

TEST_F(OutputTest, ChoosingNulInTheDialogShowsTheDeviceErrorAndWritesNothing)
{
    DialogDriver driver(pod.get());
    driver.Then([&](HWND dlg) {
        PostClick(dlg, IDC_OUT_DEVICE);
        // Entry 4 is NUL. The dialog accepts it like any other device and returns 1; the refusal
        // comes only when Output() calls Open().
        WinSendDlgItemMsg(dlg, IDC_OUT_DEVICELIST, LM_SELECTITEM, MPFROMSHORT(4),
                          MPFROMSHORT(TRUE));
        PostCommand(dlg, IDC_OUT_OUTPUT);
    });
    ASSERT_EQ(driver.Run(), 1);
    Note note("lost", 0);
    EXPECT_EQ(Output({&note}), -1);
    ExpectOneBox("DEVICE ERROR", "Device \"NUL\" is full! ;-)");
    // The stored file name is still out.txt, so this shows that a refused device does not make the
    // output go to the file.
    EXPECT_FALSE(std::filesystem::exists(outPath));
}

}  // namespace
