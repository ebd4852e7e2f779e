// A note whose stored position or size no screen can show, loaded into the
// real note window: the window system gets a window no larger than the
// desktop, on a screen; the notes file gets back what it held, as long as
// nobody changed the note.
#include "notedisplay_1_fixture.h"

#include <QGuiApplication>
#include <QScreen>

#include <climits>

namespace {

const size_t kHeaderSize = 21;
// The record in front of the display block: selection, number, text length.
const size_t kRecordHead = 7;

struct Stored {
    const char* what;
    LONG x, y, cx, cy;
    ULONG fTitlebar;
    bool positionKept;  // false: no screen shows it, so it comes to the nearest edge
};

const Stored Cases[] = {
    {"ordinary", 100, 120, 300, 200, 1, true},
    {"51200 x 35840 at the origin", 0, 0, 51200, 35840, 1, true},
    {"20000 x 15000 without title bar", 10, 20, 20000, 15000, 0, true},
    {"largest sizes", 0, 0, INT32_MAX, INT32_MAX, 1, true},
    {"largest size without title bar", 0, 0, 400, INT32_MAX, 0, true},
    {"wide, reaching in from the left", -40000, 50, 40200, 100, 1, true},
    {"tall, reaching up from below", 30, -60000, 150, 60100, 1, true},
    {"far right, largest size", INT32_MAX, 0, INT32_MAX, 300, 1, false},
    {"smallest position", INT32_MIN, INT32_MIN, 100, 100, 1, false},
    {"largest position", INT32_MAX, INT32_MAX, 100, 100, 1, false},
};

int32_t Le32(const Bytes& b, size_t at)
{
    return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24);
}

class NoteBoundsTest : public NoteWindowTest {
protected:
    void WriteNote(const Stored& s)
    {
        NoteDisplayTemplate_1 look;
        look.swp.x = s.x;
        look.swp.y = s.y;
        look.swp.cx = s.cx;
        look.swp.cy = s.cy;
        look.fTitlebar = s.fTitlebar;
        FILE* pf = tmpfile();
        ASSERT_NE(pf, nullptr);
        ASSERT_EQ(look.Save(pf), 1);
        Bytes block(static_cast<size_t>(ftell(pf)));
        rewind(pf);
        ASSERT_EQ(fread(block.data(), 1, block.size(), pf), block.size());
        fclose(pf);
        WriteAll(notesPath, BytesOf(std::string("Jotta notes file\r\n\x1A\x02\x00", kHeaderSize)) +
                                Bytes{0, 0, 0, 1, 0, 0, 0, 'x'} + block);
    }

    // x, y, cx and cy of the saved file's first display block.
    std::vector<LONG> SavedRect()
    {
        Bytes file = ReadAll(notesPath);
        size_t at = kHeaderSize + kRecordHead + 1 + 1;  // one text byte, the type byte
        if (file.size() < at + 16)
            return {};
        return {Le32(file, at), Le32(file, at + 4), Le32(file, at + 8), Le32(file, at + 12)};
    }

    static QRect Shown(NoteDisplay_1* pnd) { return pm::win(pnd->hwndFrame)->widget->geometry(); }
};

TEST_F(NoteBoundsTest, WindowSystemGetsWhatAScreenShowsTheFileKeepsWhatItHeld)
{
    QRect desk = QGuiApplication::primaryScreen()->virtualGeometry();
    for (const Stored& s : Cases) {
        SCOPED_TRACE(s.what);
        WriteNote(s);
        MakeList(notesPath);
        ASSERT_EQ(list->count, 1);
        NoteDisplay_1* pnd = WindowOf(list->notes[0]);
        Pump();

        QRect shown = Shown(pnd);
        EXPECT_LE(shown.width(), desk.width());
        EXPECT_LE(shown.height(), desk.height());
        EXPECT_TRUE(shown.intersects(desk)) << "not on the screen";

        ASSERT_EQ(list->Save(notesPath.c_str()), 1);
        std::vector<LONG> saved = SavedRect();
        ASSERT_EQ(saved.size(), 4u);
        if (s.positionKept) {
            EXPECT_EQ(saved[0], s.x);
            EXPECT_EQ(saved[1], s.y);
        }
        EXPECT_EQ(saved[2], s.cx);
        EXPECT_EQ(saved[3], s.cy);
    }
}

// The user sizes the note the file made too large: from then on the file
// holds the size the user gave it.
TEST_F(NoteBoundsTest, SizeGivenByTheUserIsSaved)
{
    WriteNote({"huge", 0, 0, 51200, 35840, 1, true});
    MakeList(notesPath);
    ASSERT_EQ(list->count, 1);
    NoteDisplay_1* pnd = WindowOf(list->notes[0]);
    Pump();
    QWidget* frame = pm::win(pnd->hwndFrame)->widget;
    frame->setGeometry(QRect(frame->x(), frame->y(), 320, 240));
    Pump();

    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    std::vector<LONG> saved = SavedRect();
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[2], 320);
    EXPECT_EQ(saved[3], 240);
}

}  // namespace
