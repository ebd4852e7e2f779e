// Big notes in the editor: how long a note of one 3 MB line takes to load
// and show, what it then costs while the caret blinks in it, what memory a
// note of long paragraphs keeps once the caret has been in each, and how
// long a key typed into a note of 200 KB takes until the window is
// repainted. Real note windows on Qt's offscreen platform; the work between
// a key and its repaint is all done once the events that follow the key
// have been served.
//   bench_editor [keys]
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QEvent>
#include <QPlainTextEdit>

#include "app/app.h"
#include "app/settings.h"
#include "notedisplay/notedisplay_1.h"
#include "notes/autosave.h"
#include "notes/note.h"
#include "notes/notelist.h"
#include "bench.h"
#include "pm/core.h"

namespace {

namespace fs = std::filesystem;
using namespace bench;

// A notes file of one note with this text, 240x180, word wrap on.
void WriteNote(const fs::path& path, const std::string& text)
{
    std::string b = NotesFileStart();
    PutNote(b, 0, text, 200, 300);
    std::ofstream(path, std::ios::binary) << b;
}

// Counts the paints of an editor's text area: the caret's blinks, and a
// repaint in each figure for a key.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// The editor of a loaded list's first note.
HWND FirstEditor(const NoteList* list)
{
    return static_cast<NoteDisplay_1*>(list->notes[0]->pnd)->hwndMle;
}

QWidget* TextArea(HWND mle)
{
    return qobject_cast<QPlainTextEdit*>(pm::win(mle)->widget.data())->viewport();
}

// Serves what is pending (layout, painting) without taking posted messages.
void Serve()
{
    QMSG q;
    for (int i = 0; i < 3; ++i)
        WinPeekMsg(hab, &q, NULLHANDLE, WM_USER + 99, WM_USER + 99, PM_NOREMOVE);
}

NoteList* Load(const fs::path& path, double& ms)
{
    auto start = Clock::now();
    auto* list = new NoteList(path.c_str());
    Serve();
    ms = MsSince(start);
    autosaveCountdown = 0;
    return list;
}

void Drop(NoteList* list)
{
    for (Note*& pn : list->notes) {
        delete pn;
        pn = nullptr;
    }
    delete list;
    theNoteList = nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    int keys = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    fs::path dir = ScratchFolder("jotta-editor");
    if (dir.empty())
        return 1;

    hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    theSettings = new SettingsProfile(settingsItems, nullptr, PROFILE_VERSION);
    theSettings->SetLong(PI_AUTOSAVE_DELAY, 0);

    // One line of 3 MB, no line break anywhere.
    std::string line;
    while (line.size() < 3 * 1024 * 1024)
        line += "lorem ipsum dolor sit amet ";
    line.resize(3 * 1024 * 1024);
    WriteNote(dir / "line.nld", line);
    double lineMs = 0;
    NoteList* big = Load(dir / "line.nld", lineMs);
    // The note sits there with the caret blinking in it: what that costs.
    QWidget* bigArea = TextArea(FirstEditor(big));
    PaintCounter counter;
    bigArea->installEventFilter(&counter);
    double cpuBefore = CpuMs();
    auto idleStart = Clock::now();
    while (MsSince(idleStart) < 3000) {
        Serve();
        usleep(20 * 1000);
    }
    double idleCpuPerSecond = (CpuMs() - cpuBefore) / (MsSince(idleStart) / 1000);
    int blinks = counter.paints;
    bigArea->removeEventFilter(&counter);
    Drop(big);

    // 50 paragraphs of 20,000 characters; the caret goes to each in turn.
    std::string paragraph;
    while (paragraph.size() < 20000)
        paragraph += "lorem ipsum dolor sit amet ";
    paragraph.resize(20000);
    std::string paragraphs;
    for (int i = 0; i < 50; ++i)
        paragraphs += paragraph + "\r\n";
    WriteNote(dir / "paragraphs.nld", paragraphs);
    double paragraphsMs = 0;
    NoteList* many = Load(dir / "paragraphs.nld", paragraphsMs);
    HWND manyMle = FirstEditor(many);
    double rssBefore = RssKb() / 1024;
    for (LONG i = 0; i < 50; ++i) {
        LONG ipt = i * LONG(paragraph.size() + 1) + 10;
        WinSendMsg(manyMle, MLM_SETSEL, MPFROMLONG(ipt), MPFROMLONG(ipt));
        Serve();
    }
    double rssGrowth = RssKb() / 1024 - rssBefore;
    Drop(many);

    // 200 KB in lines of text; keys typed in the middle of it.
    std::string text;
    for (int i = 0; text.size() < 200 * 1024; ++i)
        text += "line " + std::to_string(i) + " of a note that has grown over the years\r\n";
    WriteNote(dir / "long.nld", text);
    double longMs = 0;
    NoteList* list = Load(dir / "long.nld", longMs);
    HWND longMle = FirstEditor(list);
    LONG middle = LONGFROMMR(WinSendMsg(longMle, MLM_QUERYTEXTLENGTH, nullptr, nullptr)) / 2;
    WinSendMsg(longMle, MLM_SETSEL, MPFROMLONG(middle), MPFROMLONG(middle));
    Serve();
    counter.paints = 0;
    TextArea(longMle)->installEventFilter(&counter);
    std::vector<double> perKey;
    for (int k = 0; k < keys; ++k) {
        char ch[] = "x";
        auto start = Clock::now();
        WinSendMsg(longMle, MLM_INSERT, MPFROMP(ch), nullptr);
        Serve();
        perKey.push_back(MsSince(start));
    }
    std::sort(perKey.begin(), perKey.end());

    if (counter.paints < keys)
        std::printf("\n%d repaints for %d keys: the times below are not all of a repaint\n",
                    counter.paints, keys);
    std::printf("\nBig notes in the editor (offscreen):\n");
    std::printf("  a note of one 3 MB line loaded and shown in %.0f ms; then, idle with the caret "
                "blinking (%d repaints), %.0f ms of CPU a second\n",
                lineMs, blinks, idleCpuPerSecond);
    std::printf("  a note of 50 paragraphs of 20,000 characters loaded and shown in %.0f ms; the "
                "caret through each of them: resident memory %+.1f MB\n",
                paragraphsMs, rssGrowth);
    std::printf("  a note of 200 KB loaded and shown in %.0f ms; a key to its repaint: "
                "median %.2f ms, 90th %.2f ms, longest %.2f ms (%d keys)\n",
                longMs, perKey[perKey.size() / 2], perKey[perKey.size() * 9 / 10], perKey.back(),
                keys);
    Drop(list);
    StopAutosave();
    fs::remove_all(dir);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
