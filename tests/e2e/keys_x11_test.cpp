// The keys of a note and of the note list pressed as a person presses them
// (xdotool on a real X server with a window manager), checked by what the
// person keeps: the notes file's bytes, the settings file, the windows that
// open, the program's exit code.
#include "desktop_session.h"
#include "notefile_bytes.h"

#include <QClipboard>

namespace {

using namespace session;

const char* const LIST = "Jotta  - Notelist";
const char* const NOTE = "Keys note";

// Where the fields of the one note's display block are in the notes file:
// header, record head (selected flag, number, length), the text, then the block.
const size_t BLOCK = 21 + 7 + std::strlen(NOTE);

class Keys : public DesktopSession {
protected:
    // The program on a notes file of one note in the fixture's look, without
    // automatic saves: only the keys write.
    pid_t startWithNote(const notefile::Look& look = {})
    {
        std::ofstream out(dir + "/jotta.nld", std::ios::binary);
        out << notefile::header() << notefile::note(0, NOTE, look);
        out.close();
        pid_t pid = start(JOTTA_EXE, {"-a", "0"});
        // The start-up ends with the note list mapped and activated by the
        // window manager; a note activated before that loses the keyboard
        // to it, as it would for a person that quick.
        std::string list = findWindow(LIST);
        waitFor([&] { return !list.empty() && activeWindow() == list; });
        return pid;
    }

    // Brings the window of that name to the front; empty when it never shows.
    std::string activate(const std::string& name)
    {
        std::string wid = findWindow(name);
        if (!wid.empty())
            run("xdotool windowactivate --sync " + wid);
        return wid;
    }

    bool backupExists() { return std::filesystem::exists(dir + "/jotta.nld.bak"); }
};

// ---- a note's toggles reach the notes file ------------------------------------

struct FlagKey {
    const char* name;
    const char* key;     // as xdotool names it
    size_t field;        // offset in the display block
    uint32_t expected;   // after the key (the fixture has the other value)
};

const FlagKey flagKeys[] = {
    {"AltV_vertical_scroll_bar", "alt+v", 33, 1},
    {"AltO_horizontal_scroll_bar", "alt+o", 37, 1},
    {"AltU_automatic_hiding", "alt+u", 45, 1},
    {"AltL_task_list_entry", "alt+l", 53, 0},
};

class NoteFlagKey : public Keys, public ::testing::WithParamInterface<FlagKey> {};

TEST_P(NoteFlagKey, IsInTheNotesFileAfterAltA)
{
    const FlagKey& k = GetParam();
    startWithNote();
    ASSERT_FALSE(activate(NOTE).empty()) << "the note window did not appear";
    ASSERT_EQ(le32(notesFile(), BLOCK + k.field), 1 - k.expected) << "the fixture";
    run(std::string("xdotool key ") + k.key + " alt+a");
    ASSERT_TRUE(waitFor([&] { return backupExists(); })) << "Alt+A saved nothing";
    EXPECT_TRUE(waitFor([&] {
        Bytes file = notesFile();
        return file.size() >= BLOCK + 67 && le32(file, BLOCK + k.field) == k.expected;
    }, 5)) << k.key << " did not change the note's field at +" << k.field;
}

INSTANTIATE_TEST_SUITE_P(Keys, NoteFlagKey, ::testing::ValuesIn(flagKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- keys that open a window ---------------------------------------------------------

struct WindowKey {
    const char* name;
    const char* where;    // the window the key is pressed in
    const char* key;
    const char* opens;    // the name of the window that shows, as a regular expression
};

const char* const CLIPBOARD_TEXT = "From the clipboard";

const WindowKey windowKeys[] = {
    {"note_AltP_output_dialog", NOTE, "alt+p", "Print/output note\\(s\\)"},
    {"list_F2_blank_note", LIST, "F2", "Note 1"},
    {"list_AltF2_note_from_the_clipboard", LIST, "alt+F2", CLIPBOARD_TEXT},
    {"list_ShiftF2_note_from_a_file", LIST, "shift+F2", "Load from file"},
};

class WindowOfKey : public Keys, public ::testing::WithParamInterface<WindowKey> {};

TEST_P(WindowOfKey, Opens)
{
    const WindowKey& k = GetParam();
    // This test process owns the clipboard and serves it while it waits.
    QGuiApplication::clipboard()->setText(CLIPBOARD_TEXT);
    startWithNote();
    ASSERT_FALSE(findWindow(NOTE).empty()) << "the note window did not appear";
    ASSERT_FALSE(activate(k.where).empty()) << k.where << " did not appear";
    ASSERT_TRUE(windowNamed(k.opens).empty()) << "before the key";
    run(std::string("xdotool key ") + k.key);
    EXPECT_FALSE(findWindow(k.opens).empty()) << k.key << " in " << k.where << " did not open " << k.opens;
}

INSTANTIATE_TEST_SUITE_P(Keys, WindowOfKey, ::testing::ValuesIn(windowKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Alt+D, Alt+X, and Alt+A in the list -------------------------------------------

// The bytes of a "hex:" value of the settings file.
Bytes hexBytes(const std::string& value)
{
    Bytes out;
    if (value.rfind("hex:", 0) != 0)
        return out;
    for (size_t i = 4; i + 1 < value.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoul(value.substr(i, 2), nullptr, 16)));
    return out;
}

TEST_F(Keys, AltDInANoteMakesItsLookTheDefaultInTheSettings)
{
    notefile::Look look;
    look.rgbBackground = 0xC0E0FF;
    pid_t pid = startWithNote(look);
    ASSERT_FALSE(activate(NOTE).empty()) << "the note window did not appear";
    run("xdotool key alt+d");
    // Alt+X after it: the settings reach the file at the end.
    run("xdotool key alt+x");
    int status = ended(pid);
    ASSERT_TRUE(WIFEXITED(status)) << "Alt+X did not end the program";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    Bytes record = hexBytes(iniValue(readText(dir + "/jotta.ini"), "Note", "DisplayData"));
    ASSERT_EQ(record.size(), 116u) << "no look stored";
    EXPECT_EQ(le32(record, 44), 0xC0E0FFu) << "the stored look's background is not the note's";
}

TEST_F(Keys, AltXInANoteSavesAndEndsWithZero)
{
    pid_t pid = startWithNote();
    std::string note = activate(NOTE);
    ASSERT_FALSE(note.empty()) << "the note window did not appear";
    // A click into the editor, as a user does before typing: the keys go
    // where it put the caret, also while the activation is still on its way.
    Rect r = geometryOf(note);
    run("xdotool mousemove " + std::to_string(r.cx()) + " " + std::to_string(r.y + r.h * 3 / 4) +
        " click 1");
    run("xdotool key End");
    run("xdotool type --delay 30 '!'");
    run("xdotool key alt+x");
    int status = ended(pid);
    ASSERT_NE(status, -1) << "Alt+X did not end the program";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    Bytes file = notesFile();
    ASSERT_GE(file.size(), 28u);
    EXPECT_EQ(le32(file, 21 + 3), std::strlen(NOTE) + 1);
    EXPECT_EQ(std::string(file.begin() + 28, file.begin() + 28 + std::strlen(NOTE) + 1), std::string(NOTE) + "!");
}

// In the list Save all is Alt+S; Alt+A there is no key.
TEST_F(Keys, AltAInTheListDoesNotSaveAltSDoes)
{
    start(JOTTA_EXE, {"-a", "0"});   // a first start: no notes file yet
    ASSERT_FALSE(activate(LIST).empty()) << "the note list did not appear";
    run("xdotool key alt+a");
    // F2 after it: once its note shows, Alt+A has been handled.
    run("xdotool key F2");
    ASSERT_FALSE(findWindow("Note 0").empty()) << "F2 made no note";
    ASSERT_FALSE(activate(LIST).empty());
    run("xdotool key alt+s");
    ASSERT_TRUE(waitFor([&] { return notesFile().size() > 21; })) << "Alt+S saved nothing";
    // Saves run one after the other: had Alt+A saved, Alt+S's save would
    // have kept that file as its backup.
    EXPECT_FALSE(backupExists()) << "Alt+A saved in the note list";
}

}  // namespace
