// The program's desktop on a real X server with a window manager. The
// palette program beside the notes program: colours and a font dragged from
// the palette with the mouse (xdotool) onto a note and the note list, as a
// person would, and a colour dragged from another program as
// application/x-color; what counts is what the screen shows and what the
// notes file and the INI file keep. And the find dialog's tones, as they
// reach the sound server (an ALSA configuration that writes them to a file).
#include "desktop_session.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QSettings>
#include <QWidget>

#include <atomic>

namespace {

using namespace session;

// Kept for a person to look at when JOTTA_SHOTS names a folder.
void keepShot(const QImage& shot, const char* name)
{
    if (const char* d = getenv("JOTTA_SHOTS"))
        shot.save(QString::fromUtf8(d) + "/" + name + ".png");
}

bool near(QRgb p, QRgb color, int tolerance)
{
    return std::abs(qRed(p) - qRed(color)) + std::abs(qGreen(p) - qGreen(color)) +
               std::abs(qBlue(p) - qBlue(color)) <= tolerance;
}

// The pixels of one colour (or near it) inside an area.
Rect areaOf(const QImage& shot, const Rect& within, QRgb color, int tolerance = 0)
{
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    for (int y = std::max(0, within.y); y < std::min(shot.height(), within.y + within.h); ++y)
        for (int x = std::max(0, within.x); x < std::min(shot.width(), within.x + within.w); ++x)
            if (near(shot.pixel(x, y), color, tolerance)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return x1 < 0 ? Rect{} : Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Rows of an area holding a pixel near the given colour: the height of text.
int rowsNear(const QImage& shot, const Rect& within, QRgb color, int tolerance)
{
    int rows = 0;
    for (int y = within.y; y < within.y + within.h; ++y)
        for (int x = within.x; x < within.x + within.w; ++x) {
            if (near(shot.pixel(x, y), color, tolerance)) {
                ++rows;
                break;
            }
        }
    return rows;
}

// Sign changes of 16-bit samples: two per period of a tone.
size_t zeroCrossings(const std::vector<unsigned char>& raw, size_t from, size_t to)
{
    size_t n = 0;
    int last = 0;
    for (size_t i = from; i < to; ++i) {
        auto v = static_cast<int16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
        int sign = v > 0 ? 1 : v < 0 ? -1 : 0;
        if (sign && last && sign != last)
            ++n;
        if (sign)
            last = sign;
    }
    return n;
}

std::string xy(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// A press, a few moves and a release, as a hand drags: the drag protocol
// needs motion over the target before the drop.
void dragWithMouse(int fromX, int fromY, int toX, int toY, int button, bool ctrl)
{
    std::string b = std::to_string(button);
    run("xdotool mousemove " + xy(fromX, fromY) + " sleep 0.2 mousedown " + b);
    run("xdotool mousemove " + xy(fromX + 6, fromY + 6) + " sleep 0.2 mousemove " + xy(fromX + 20, fromY + 20));
    if (ctrl)
        run("xdotool keydown ctrl");
    for (int i = 1; i <= 4; ++i)
        run("xdotool mousemove " + xy(fromX + (toX - fromX) * i / 4, fromY + (toY - fromY) * i / 4) + " sleep 0.15");
    run("xdotool mousemove " + xy(toX + 2, toY + 2) + " sleep 0.3 mousemove " + xy(toX, toY) + " sleep 0.3");
    run("xdotool mouseup " + b);
    if (ctrl)
        run("xdotool keyup ctrl");
}

// Another program's colour picker: a swatch that drags its colour as
// application/x-color only.
class XColorSource : public QWidget {
public:
    explicit XColorSource(QColor c) : color(c)
    {
        setWindowTitle("x-color source");
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, color);
        setPalette(pal);
        resize(60, 60);
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* data = new QMimeData;
        data->setColorData(color);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
    }

private:
    QColor color;
};

class Desktop : public DesktopSession {
protected:
    pid_t spawn(const char* exe, std::vector<std::string> args, const char* alsaConfig = nullptr)
    {
        std::string config = dir + "/config";
        return start(exe, std::move(args), [&] {
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            if (alsaConfig)
                setenv("ALSA_CONFIG_PATH", alsaConfig, 1);
            return true;
        });
    }

    pid_t jotta = -1, palette = -1;
};

TEST_F(Desktop, PaletteColoursAndFontsDroppedOnANoteAndTheListAreShownAndKept)
{
    // The user's palette: three colours of their own in the first cells and
    // one font.
    const QRgb background = qRgb(0x33, 0x66, 0xCC), text = qRgb(0xCC, 0x33, 0x33),
               listColor = qRgb(0x33, 0xAA, 0x55), picked = qRgb(0x80, 0x40, 0xC0);
    {
        std::filesystem::create_directories(dir + "/config/jotta");
        QSettings s(QString::fromStdString(dir + "/config/jotta/palette.conf"), QSettings::IniFormat);
        s.setValue("Palette/Colors", QStringList{"#3366cc", "#cc3333", "#33aa55"});
        s.setValue("Palette/Fonts", QStringList{"20.DejaVu Serif"});
        s.sync();
        ASSERT_EQ(s.status(), QSettings::NoError);
    }

    jotta = spawn(JOTTA_EXE, {"-a", "0"});
    std::string list = findWindow("Jotta  - Notelist");
    ASSERT_FALSE(list.empty()) << "the note list window did not appear";
    run("xdotool windowactivate --sync " + list + " key F2");
    std::string note = findWindow("Note 0");
    ASSERT_FALSE(note.empty()) << "F2 made no note window";
    run("xdotool windowactivate --sync " + note);
    run("xdotool type --delay 30 'MMM'");

    palette = spawn(JOTTA_PALETTE_EXE, {});
    std::string pal = findWindow("Jotta Palette");
    ASSERT_FALSE(pal.empty()) << "the palette did not appear";
    // Side by side: the palette to the right of the note and the list.
    run("xdotool windowmove --sync " + pal + " 760 40");
    Rect palRect, noteRect = geometryOf(note), listRect = geometryOf(list);
    ASSERT_TRUE(waitFor([&] { return (palRect = geometryOf(pal)).x >= 700; }));
    ASSERT_LT(noteRect.x + noteRect.w, palRect.x);
    ASSERT_LT(listRect.x + listRect.w, palRect.x);

    // The cells show the user's colours; a hand finds them by their look.
    Rect cellBackground, cellText, cellList;
    ASSERT_TRUE(waitFor([&] {
        QImage shot = screenshot();
        cellBackground = areaOf(shot, palRect, background);
        cellText = areaOf(shot, palRect, text);
        cellList = areaOf(shot, palRect, listColor);
        return !cellBackground.empty() && !cellText.empty() && !cellList.empty();
    })) << "the palette does not show the colours of its settings file";
    keepShot(screenshot(), "palette-1-start");

    // The editor's inside, below the title bar, away from the text.
    Rect editor{noteRect.x + 8, noteRect.y + noteRect.h / 2, noteRect.w - 30, noteRect.h / 2 - 20};
    Rect textArea{noteRect.x + 2, noteRect.y + 22, noteRect.w / 2, noteRect.h / 2 - 24};

    // A colour dropped on the note: its editor's background.
    dragWithMouse(cellBackground.cx(), cellBackground.cy(), editor.cx(), editor.cy(), 1, false);
    ASSERT_TRUE(waitFor([&] { return screenshot().pixel(editor.cx(), editor.cy()) == background; }))
        << "the note did not take the colour dropped on it";
    QImage shot = screenshot();
    keepShot(shot, "palette-2-background");
    int smallText = rowsNear(shot, textArea, qRgb(0, 0, 0), 120);
    ASSERT_GT(smallText, 3) << "no text seen in the note";

    // The font, dragged with button 2: the text grows. It sits in the list
    // right under the colour grid; a hand finds it by its letters.
    Rect fontArea{cellBackground.x, cellBackground.y + 4 * 32, 200, 80};
    Rect fontText = areaOf(shot, fontArea, qRgb(0, 0, 0));
    ASSERT_FALSE(fontText.empty()) << "no font entry seen under the colours";
    dragWithMouse(fontText.x + 4, fontText.cy(), editor.cx(), editor.cy(), 3, false);
    ASSERT_TRUE(waitFor([&] { return rowsNear(screenshot(), textArea, qRgb(0, 0, 0), 120) > smallText * 3 / 2; }))
        << "the note's text did not take the font dropped on it";

    // With Ctrl held, a colour is the text's colour.
    dragWithMouse(cellText.cx(), cellText.cy(), editor.cx(), editor.cy(), 1, true);
    ASSERT_TRUE(waitFor([&] { return rowsNear(screenshot(), textArea, text, 30) > smallText; }))
        << "the note's text did not take the colour dropped with Ctrl";
    EXPECT_EQ(screenshot().pixel(editor.cx(), editor.cy()), background) << "Ctrl changed the background";
    keepShot(screenshot(), "palette-3-font-and-text-colour");

    // Save all (Alt+A): the note's display block holds both colours and the font.
    run("xdotool windowactivate --sync " + note + " key alt+a");
    ASSERT_TRUE(waitFor([&] { return notesFile().size() > 28; })) << "Alt+A wrote no notes file";
    std::vector<unsigned char> file = notesFile();
    uint32_t n = le32(file, 21 + 3);
    size_t block = 28 + n;
    ASSERT_GE(file.size(), block + 67);
    EXPECT_EQ(le32(file, block + 57), 0x3366CCu);  // rgbBackground
    EXPECT_EQ(le32(file, block + 61), 0xCC3333u);  // rgbForeground
    size_t fontLen = file[block + 65] | (file[block + 66] << 8);
    ASSERT_GE(file.size(), block + 67 + fontLen);
    EXPECT_EQ(std::string(file.begin() + block + 67, file.begin() + block + 67 + fontLen), "20.DejaVu Serif");

    // A colour dropped on the note list's list box.
    listRect = geometryOf(list);
    Rect listInside{listRect.x + 10, listRect.y + listRect.h / 2, listRect.w - 30, listRect.h / 2 - 20};
    dragWithMouse(cellList.cx(), cellList.cy(), listInside.cx(), listInside.cy(), 1, false);
    ASSERT_TRUE(waitFor([&] { return screenshot().pixel(listInside.cx(), listInside.cy()) == listColor; }))
        << "the note list did not take the colour dropped on it";

    // Another program's colour (application/x-color only) onto the note.
    XColorSource source{QColor(picked)};
    source.move(760, 600);
    source.show();
    ASSERT_TRUE(waitFor([&] { return screenshot().pixel(790, 630) == picked; })) << "the source did not show";
    std::atomic<bool> dragged{false};
    std::thread hand([&] {
        dragWithMouse(790, 630, editor.cx(), editor.cy(), 1, false);
        dragged = true;
    });
    waitFor([&] { return dragged.load(); }, 60);
    hand.join();
    ASSERT_TRUE(waitFor([&] { return screenshot().pixel(editor.cx(), editor.cy()) == picked; }))
        << "the note did not take the colour of another program";
    keepShot(screenshot(), "palette-4-list-and-other-program");

    // The end of the session saves: the notes file keeps the other program's
    // colour, the INI file the list's.
    kill(jotta, SIGTERM);
    int status = ended(jotta);
    ASSERT_NE(status, -1) << "SIGTERM did not end it";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    file = notesFile();
    ASSERT_GE(file.size(), block + 67);
    EXPECT_EQ(le32(file, block + 57), 0x8040C0u);

    std::string record = iniValue(readText(dir + "/jotta.ini"), "Notelist", "DisplayData");
    if (record.rfind("hex:", 0) == 0)
        record.erase(0, 4);
    ASSERT_GE(record.size(), 2u * 88) << "no note list record in the INI file";
    EXPECT_EQ(record.substr(2 * 44, 8), "55aa3300") << "the list's background colour at offset 44";
}

// A colour edited in the palette (double click, the colour dialog) is in its
// cell at once, in its settings file, and still there after a restart.
TEST_F(Desktop, PaletteColourEditedIsKept)
{
    const QRgb before = qRgb(0x33, 0x66, 0xCC), after = qRgb(0xFF, 0x00, 0x00);
    std::string conf = dir + "/config/jotta/palette.conf";
    {
        std::filesystem::create_directories(dir + "/config/jotta");
        QSettings s(QString::fromStdString(conf), QSettings::IniFormat);
        s.setValue("Palette/Colors", QStringList{"#3366cc"});
        s.sync();
    }
    palette = spawn(JOTTA_PALETTE_EXE, {});
    std::string pal = findWindow("Jotta Palette");
    ASSERT_FALSE(pal.empty()) << "the palette did not appear";
    Rect palRect = geometryOf(pal), cell;
    ASSERT_TRUE(waitFor([&] { return !(cell = areaOf(screenshot(), palRect, before)).empty(); }));
    run("xdotool mousemove " + xy(cell.cx(), cell.cy()) + " click --repeat 2 --delay 80 1");
    std::string dialog = findWindow("Edit colour");
    ASSERT_FALSE(dialog.empty()) << "a double click opened no colour dialog";
    // Pure red from the dialog's basic colours, then OK (Enter).
    Rect dlgRect = geometryOf(dialog), red;
    ASSERT_TRUE(waitFor([&] { return !(red = areaOf(screenshot(), dlgRect, after)).empty(); }));
    keepShot(screenshot(), "palette-5-colour-dialog");
    run("xdotool mousemove " + xy(red.cx(), red.cy()) + " click 1 sleep 0.3 key Return");
    ASSERT_TRUE(waitFor([&] { return screenshot().pixel(cell.cx(), cell.cy()) == after; }))
        << "the cell does not show the edited colour";
    ASSERT_TRUE(waitFor([&] {
        QSettings s(QString::fromStdString(conf), QSettings::IniFormat);
        QStringList c = s.value("Palette/Colors").toStringList();
        return c.size() == 32 && c[0] == "#ff0000";
    })) << "the settings file does not hold the edited colour";

    kill(palette, SIGTERM);
    ended(palette);
    palette = spawn(JOTTA_PALETTE_EXE, {});
    pal = findWindow("Jotta Palette");
    ASSERT_FALSE(pal.empty());
    palRect = geometryOf(pal);
    EXPECT_TRUE(waitFor([&] { return !areaOf(screenshot(), palRect, after).empty(); }))
        << "a restarted palette lost the edited colour";
}

// The find dialog's signals as the sound server gets them: "Do first" with
// no note selected gives two rising tones, past the last note three.
TEST_F(Desktop, FindDialogTonesReachTheSoundServer)
{
    std::string capture = dir + "/tones.raw", conf = dir + "/asound.conf";
    {
        std::ofstream out(conf);
        out << "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"" << capture
            << "\"\n  format \"raw\"\n}\npcm.null { type null }\n";
    }
    jotta = spawn(JOTTA_EXE, {"-a", "0"}, conf.c_str());
    std::string list = findWindow("Jotta  - Notelist");
    ASSERT_FALSE(list.empty()) << "the note list window did not appear";
    run("xdotool windowactivate --sync " + list + " key F2");
    std::string note = findWindow("Note 0");
    ASSERT_FALSE(note.empty()) << "F2 made no note window";
    run("xdotool windowactivate --sync " + note + " type --delay 30 MMM");
    auto file = [&] { return readAll(capture); };
    // For selected > Find... from the list's menu (button 2), then Enter:
    // "Do first".
    auto doFirst = [&] {
        Rect r = geometryOf(list);
        run("xdotool windowactivate --sync " + list);
        run("xdotool mousemove " + xy(r.cx(), r.y + r.h - 20) + " click 3 sleep 0.5 key f sleep 0.5 key f");
        std::string dialog = findWindow("Find");
        ASSERT_FALSE(dialog.empty()) << "the find dialog did not open";
        run("xdotool windowactivate --sync " + dialog + " key Return");
    };
    const std::vector<std::vector<unsigned>> sequences = {{1000, 2000}, {1000, 2000, 3000}};
    for (const auto& tones : sequences) {
        SCOPED_TRACE(tones.size());
        if (tones.size() == 3) {
            // Select the note: its entry is the list's first line.
            run("xdotool key Escape");
            Rect r = geometryOf(list), entry;
            ASSERT_TRUE(waitFor([&] {
                entry = areaOf(screenshot(), Rect{r.x + 2, r.y + 20, r.w - 4, 40}, qRgb(0, 0, 0), 150);
                return !entry.empty();
            })) << "no entry seen in the note list";
            run("xdotool mousemove " + xy(entry.cx(), entry.cy()) + " click 1");
        }
        std::filesystem::remove(capture);
        doFirst();
        size_t samples = tones.size() * 100 * 48000 / 1000;
        ASSERT_TRUE(waitFor([&] { return file().size() >= 2 * samples; })) << "the tones did not reach the sound server";
        std::this_thread::sleep_for(std::chrono::milliseconds(600));  // nothing more may follow
        std::vector<unsigned char> raw = file();
        ASSERT_EQ(raw.size(), 2 * samples);
        for (size_t i = 0; i < tones.size(); ++i) {
            size_t from = i * 4800;
            EXPECT_NEAR(static_cast<double>(zeroCrossings(raw, from, from + 4800)), tones[i] / 5.0, 2.0)
                << "tone " << i + 1 << " of " << tones.size();
        }
        keepShot(screenshot(), tones.size() == 2 ? "tones-1-nothing-selected" : "tones-2-past-the-last-note");
    }
}

}  // namespace
