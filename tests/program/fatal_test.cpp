// The fatal boxes: each internal check that finds a missing pointer shows
// its box (the operation or class as caption, the failed condition as text,
// one OK button) and ends the process at once with exit code 255, saving
// neither the notes nor the settings, although a change is waiting.
#include "notelist_fixture.h"

#include <cstdio>

namespace {

// In the dying process the box is told on stderr, where the test sees it.
class PrintingSeam : public ScriptedSeam {
public:
    ULONG MessageBox(HWND owner, PCSZ text, PCSZ caption, ULONG style) override
    {
        std::fprintf(stderr, "BOX{%s}{%s}{%lx}\n", caption ? caption : "", text ? text : "",
                     static_cast<unsigned long>(style));
        return ScriptedSeam::MessageBox(owner, text, caption, style);
    }
};

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FatalTest : public NotelistTest {};

// The fatal box stays open as long as the user leaves it; meanwhile the
// messages of other threads are served, the automatic save's among them.
class LingeringSeam : public ScriptedSeam {
public:
    ULONG MessageBox(HWND owner, PCSZ text, PCSZ caption, ULONG style) override
    {
        std::string path = theSettings->GetString(PI_FILES_NOTES);
        bool written = PumpUntil([&] { return std::filesystem::exists(path); },
                                 std::chrono::milliseconds(3500));
        std::fprintf(stderr, "BOX{%s}{%s} %s\n", caption ? caption : "", text ? text : "",
                     written ? "a save got through" : "nothing saved");
        return ScriptedSeam::MessageBox(owner, text, caption, style);
    }
};

// A note made before any note window exists, with a stored look that is not
// there: the fatal box of the first window's look. The note is in the list
// without a window while the box is open; no save may write it.
TEST_F(FatalTest, NoSaveRunsBehindTheBox)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            LingeringSeam lingering;
            delete theNoteDisplayFactory;
            theNoteDisplayFactory = nullptr;
            theSettings->SetLong(PI_NOTE_DISPLAYTYPE, 1);
            theSettings->SetBinary(PI_NOTE_DISPLAYDATA, nullptr, 0);
            theSettings->SetLong(PI_AUTOSAVE_DELAY, 1);
            list->Modified();
            list->NewBlank();
            std::exit(1);
        },
        ::testing::ExitedWithCode(255), "BOX\\{NoteDisplayTemplate_1\\}\\{pv == NULL\\} nothing saved");
    EXPECT_FALSE(std::filesystem::exists(notesPath));
    EXPECT_FALSE(std::filesystem::exists(notesPath + ".bak"));
}

TEST_F(FatalTest, EachCheckShowsItsBoxAndEndsWithoutSaving)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* caption;
        const char* text;
        std::function<void()> fail;
    };
    const Case cases[] = {
        {"NotelistDisplay_1", "pnldd == NULL",
         [this] {
             theSettings->SetLong(PI_NOTELIST_DISPLAYTYPE, 1);
             theSettings->SetBinary(PI_NOTELIST_DISPLAYDATA, nullptr, 0);
             MakeWindow();
         }},
        {"NotelistDisplay_1", "pnl == NULL",
         [this] {
             MakeWindow()->pnl = nullptr;
             Window()->Command(IDM_SAVE_ALL);
         }},
        {"NoteDisplayTemplate_1", "pv == NULL",
         [] {
             theSettings->SetLong(PI_NOTE_DISPLAYTYPE, 1);
             theSettings->SetBinary(PI_NOTE_DISPLAYDATA, nullptr, 0);
             NoteDisplayFactory factory;
         }},
        {"NoteDisplayFactory::New", "pndt == NULL",
         [this] {
             NoteDisplayFactory factory;
             delete factory.pndt;
             factory.pndt = nullptr;
             factory.New(list->notes[0], static_cast<NoteDisplayTemplate*>(nullptr));
         }},
        {"NoteDisplayFactory::New", "pf == NULL",
         [this] {
             NoteDisplayFactory factory;
             factory.New(list->notes[0], static_cast<FILE*>(nullptr));
         }},
        {"NoteDisplayFactory::Template", "pndt == NULL",
         [] {
             NoteDisplayFactory factory;
             factory.Template(nullptr);
         }},
        {"NoteDisplayTemplate_1::Load", "pf == NULL",
         [] { NoteDisplayTemplate_1().Load(nullptr); }},
        {"NoteDisplayTemplate_1::Save", "pf == NULL",
         [] { NoteDisplayTemplate_1().Save(nullptr); }},
    };
    const std::string iniBefore = FileBytes(iniPath);
    char style[16];
    std::snprintf(style, sizeof style, "%lx", static_cast<unsigned long>(MB_OK | MB_ERROR | MB_MOVEABLE));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string box = std::string("BOX\\{") + c.caption + "\\}\\{" + c.text + "\\}\\{" + style + "\\}";
        EXPECT_EXIT(
            {
                PrintingSeam printing;
                AddNoteAt(0, "a change that waits for its save");
                theSettings->SetLong(PI_AUTOSAVE_DELAY, 1);
                list->notes[0]->pnd->SetModified(TRUE);
                c.fail();
                std::exit(1);  // reached only if the check let it through
            },
            ::testing::ExitedWithCode(255), box);
        EXPECT_FALSE(std::filesystem::exists(notesPath));
        EXPECT_FALSE(std::filesystem::exists(notesPath + ".bak"));
        EXPECT_EQ(FileBytes(iniPath), iniBefore);
    }
}

}  // namespace
