// A note's bytes through the real note window and a real save: whatever
// happens to the window, an unedited text is written back byte for byte; an
// edited one is written as the editor shows it, in UTF-8 with CR LF.
#include "notedisplay_1_fixture.h"

#include "app/resources.h"

namespace {

struct StoredText {
    const char* what;
    std::string stored;  // the text's bytes in the notes file
    std::string kept;    // what a save writes while nobody edited it
    std::string typed;   // what it writes after "!" was typed at the end
};

const StoredText Texts[] = {
    {"code page 850", "\x81" "ber Stra\xE1" "e\r\n\x9C 5", "\x81" "ber Stra\xE1" "e\r\n\x9C 5",
     "\xC3\xBC" "ber Stra\xC3\x9F" "e\r\n\xC2\xA3 5!"},
    // E9 alone at the end begins a three-byte character that never comes.
    {"latin-1 ending in E9", "Caf\xE9", "Caf\xE9", "Caf\xC3\x9A!"},
    {"utf-8 with one stray byte", "Gr\xC3\xBC\xC3\x9F" "e\x80 \xE2\x82\xAC",
     "Gr\xC3\xBC\xC3\x9F" "e\x80 \xE2\x82\xAC", "Gr\xC3\xBC\xC3\x9F" "e\xC3\x87 \xE2\x82\xAC!"},
    {"lone LF", "one\ntwo", "one\ntwo", "one\r\ntwo!"},
    {"lone CR", "one\rtwo", "one\rtwo", "one\r\ntwo!"},
    // A NUL ends the text.
    {"NUL inside", std::string("ab\0cd", 5), "ab", "ab!"},
};

enum class Action { None, Resize, HideShow, ScrollBar, TitleBar, WordWrap, FontAndColour, Type };

const struct {
    Action action;
    const char* what;
} Actions[] = {
    {Action::None, "none"},
    {Action::Resize, "resize"},
    {Action::HideShow, "hide and show"},
    {Action::ScrollBar, "scroll bar on"},
    {Action::TitleBar, "title bar off"},
    {Action::WordWrap, "word wrap off"},
    {Action::FontAndColour, "font and colour dropped"},
    {Action::Type, "type one character at the end"},
};

// Header of a notes file; the record after it holds selection, number,
// length, text and display block.
const size_t kHeaderSize = 21;

class NoteTextTest : public NoteWindowTest {
protected:
    // A notes file holding one note with the built-in look.
    void WriteNotesFile(const std::string& text)
    {
        Bytes file = BytesOf(std::string("Jotta notes file\r\n\x1A\x02\x00", kHeaderSize));
        uint32_t n = static_cast<uint32_t>(text.size());
        file = file + Bytes{0, 0, 0} +
               Bytes{static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8), 0, 0} +
               BytesOf(text) + DefaultBlock();
        WriteAll(notesPath, file);
    }

    static Bytes DefaultBlock()
    {
        NoteDisplayTemplate_1 look;
        FILE* pf = tmpfile();
        EXPECT_NE(pf, nullptr);
        look.Save(pf);
        long n = ftell(pf);
        rewind(pf);
        Bytes bytes(static_cast<size_t>(n));
        EXPECT_EQ(fread(bytes.data(), 1, bytes.size(), pf), bytes.size());
        fclose(pf);
        return bytes;
    }

    // The text of the first record of the notes file as saved.
    std::string SavedText()
    {
        Bytes file = ReadAll(notesPath);
        size_t at = kHeaderSize + 3;
        if (file.size() < at + 4)
            return "<no record>";
        size_t n = file[at] | file[at + 1] << 8 | file[at + 2] << 16 | size_t{file[at + 3]} << 24;
        at += 4;
        if (file.size() < at + n)
            return "<record cut short>";
        return std::string(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at + n));
    }

    void Act(Action action, NoteDisplay_1* pnd)
    {
        switch (action) {
        case Action::None:
            break;
        case Action::Resize: {
            SWP swp = PosOf(pnd->hwndFrame);
            WinSetWindowPos(pnd->hwndFrame, NULLHANDLE, 0, 0, swp.cx + 40, swp.cy + 30, SWP_SIZE);
            break;
        }
        case Action::HideShow:
            pnd->Command(IDM_HIDE);
            pnd->Show();
            break;
        case Action::ScrollBar:
            pnd->Command(IDM_VSCROLL);
            break;
        case Action::TitleBar:
            pnd->Command(IDM_TITLEBAR);
            break;
        case Action::WordWrap:
            pnd->Command(IDM_WORDWRAP);
            break;
        case Action::FontAndColour: {
            const char font[] = "14.Times New Roman";
            WinSetPresParam(pnd->hwndMle, PP_FONTNAMESIZE, sizeof font, const_cast<char*>(font));
            ULONG rgb = 0x00FF00;
            WinSetPresParam(pnd->hwndMle, PP_BACKGROUNDCOLOR, sizeof rgb, &rgb);
            pnd->Command(IDM_HSCROLL);  // a new editor that takes both over
            break;
        }
        case Action::Type: {
            LONG end = LONGFROMMR(WinSendMsg(pnd->hwndMle, MLM_QUERYTEXTLENGTH, MPVOID, MPVOID));
            WinSendMsg(pnd->hwndMle, MLM_SETSEL, MPFROMLONG(end), MPFROMLONG(end));
            TypeInto(pnd->hwndMle, '!');
            break;
        }
        }
        Pump();
    }
};

std::string Hex(const std::string& bytes)
{
    std::string out;
    char hex[4];
    for (unsigned char c : bytes) {
        std::snprintf(hex, sizeof hex, "%02X ", c);
        out += hex;
    }
    return out;
}

TEST_F(NoteTextTest, SavedBytesAfterEachWindowChange)
{
    for (const StoredText& t : Texts)
        for (const auto& a : Actions) {
            SCOPED_TRACE(std::string(t.what) + ", " + a.what);
            WriteNotesFile(t.stored);
            MakeList(notesPath);
            ASSERT_EQ(list->count, 1);
            NoteDisplay_1* pnd = WindowOf(list->notes[0]);
            ASSERT_NE(pnd, nullptr);

            Act(a.action, pnd);
            ASSERT_EQ(list->Save(notesPath.c_str()), 1);

            const std::string& expected = a.action == Action::Type ? t.typed : t.kept;
            EXPECT_EQ(Hex(SavedText()), Hex(expected));
        }
}

// What the editor shows is what an edit keeps: no byte of the stored text
// is dropped from the display, and every one shows as some character.
TEST_F(NoteTextTest, EditorShowsEveryStoredByte)
{
    for (const StoredText& t : Texts) {
        SCOPED_TRACE(t.what);
        WriteNotesFile(t.stored);
        MakeList(notesPath);
        ASSERT_EQ(list->count, 1);
        NoteDisplay_1* pnd = WindowOf(list->notes[0]);
        EXPECT_EQ(Hex(EditorText(pnd->hwndMle) + "!"), Hex(t.typed));
    }
}

}  // namespace
