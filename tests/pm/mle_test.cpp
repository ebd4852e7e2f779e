// The multi-line editor: what its messages return, the text it exports, and
// the MLN_CHANGE it sends its owner, one per change.
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <functional>

#include "control_spy.h"

namespace {

using ctl::count;

// The fixture's editor carries this id, and OneChangeNotificationPerChange compares it with the id
// in each note. Tests that need an editor in another role take MleId + 1.
constexpr ULONG MleId = 1;

// The members are public because the rows of OneChangeNotificationPerChange reach them through an
// Mle&, which a test class derived from the fixture could not do with protected ones. The editor
// starts empty and without word wrap.
class Mle : public ::testing::Test {
public:
    void SetUp() override
    {
        mle = owner.add(WC_MLE, nullptr, MLS_VSCROLL, 0, 0, 300, 200, MleId);
        // Notes caused by creating the editor are dropped here, so a test counts just what its own
        // actions cause. Tests call take() again right before the action they measure.
        owner.take();
    }

    // As a note loads its text: clear, then import the whole text.
    void load(const std::string& bytes) { load(mle, bytes); }
    // The format length counts export bytes, so it may lie beyond the last position: "a\r\nb" has
    // 4 bytes but 3 positions. Selecting up to it still covers the whole text. On an editor that
    // holds text this makes two changes, the clear and the import.
    void load(HWND editor, const std::string& bytes)
    {
        LONG len = LONGFROMMR(WinSendMsg(editor, MLM_QUERYFORMATTEXTLENGTH, MPFROMLONG(0), MPFROMLONG(-1)));
        WinSendMsg(editor, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(len));
        WinSendMsg(editor, MLM_CLEAR, nullptr, nullptr);
        // The bytes are copied into a member, not a local, so the address handed over with
        // MLM_SETIMPORTEXPORT stays good after the load returns, until the next load fills the
        // buffer again.
        buffer.assign(bytes.begin(), bytes.end());
        WinSendMsg(editor, MLM_SETIMPORTEXPORT, MPFROMP(buffer.data()), MPFROMLONG(buffer.size()));
        IPT ipt = 0;
        ULONG imported = LONGFROMMR(
            WinSendMsg(editor, MLM_IMPORT, MPFROMP(&ipt), MPFROMLONG(buffer.size())));
        // The import reports the bytes it took from the buffer, not the characters they became, so
        // CR LF counts as two here.
        EXPECT_EQ(imported, bytes.size());
    }

    // As a note fetches its text: the format length, then one export.
    std::string exported() { return exported(mle); }
    std::string exported(HWND editor)
    {
        ULONG len = LONGFROMMR(WinSendMsg(editor, MLM_QUERYFORMATTEXTLENGTH, MPFROMLONG(0), MPFROMLONG(-1)));
        // One byte more than the editor is told about. It holds a marker, so a terminator or an
        // overrun behind the last exported byte would show.
        std::vector<char> out(len + 1, '\x7F');
        WinSendMsg(editor, MLM_SETIMPORTEXPORT, MPFROMP(out.data()), MPFROMLONG(len));
        IPT ipt = 0;
        // The count goes in as the bytes wanted and comes back as the bytes not delivered, so an
        // export of the full length leaves 0.
        ULONG cb = len;
        ULONG written = LONGFROMMR(WinSendMsg(editor, MLM_EXPORT, MPFROMP(&ipt), MPFROMP(&cb)));
        EXPECT_EQ(written, len);
        EXPECT_EQ(cb, 0u);
        EXPECT_EQ(out[len], '\x7F') << "wrote past the size it was given";
        // Built from the returned count, because the export puts no terminator behind the text.
        return std::string(out.data(), written);
    }

    LONG sel(ULONG which) { return LONGFROMMR(WinSendMsg(mle, MLM_QUERYSEL, MPFROMSHORT(which), nullptr)); }

    // Looked up at each call, since some tests destroy the editor and put another in mle. A widget
    // pointer kept across that would dangle.
    QPlainTextEdit* view() { return ctl::widgetOf<QPlainTextEdit>(mle); }

    ctl::Owner owner;
    HWND mle = NULLHANDLE;
    std::vector<char> buffer;
};

TEST_F(Mle, ExportsCrLfLineEnds)
{
    // CR LF, a lone LF and a lone CR each become one line break. The text length counts a break as
    // one position: 15 letters and 3 breaks give 18, though the export with CR LF takes 21 bytes.
    load("one\r\ntwo\nthree\rfour");
    EXPECT_EQ(exported(), "one\r\ntwo\r\nthree\r\nfour");
    EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_QUERYTEXTLENGTH, nullptr, nullptr)), 18);
    // The format changes how breaks are written at export; the text in the editor stays as it is,
    // so no new load is needed.
    WinSendMsg(mle, MLM_FORMAT, MPFROMSHORT(MLFIE_NOTRANS), nullptr);
    EXPECT_EQ(exported(), "one\ntwo\nthree\nfour");
}

// MLM_QUERYFORMATTEXTLENGTH(start, count): bytes of the export.
struct LengthRow {
    ULONG format;
    // Both are in positions, where a line break or a character such as the euro sign counts as
    // one. A count of -1 runs to the end of the text.
    LONG start, count;
    LONG bytes;
};
// The positions are a 0, break 1, b 2, break 3, the two-byte character 4, break 5, euro sign 6,
// end 7. With CR LF that makes 1+2+1+2+2+2+3 = 13 bytes; with LF each of the three breaks saves
// one, leaving 10.
const LengthRow LengthRows[] = {
    {MLFIE_CFTEXT, 0, -1, 13},   // "a\r\nb\r\n" + "\xC3\xA9" + "\r\n" + "\xE2\x82\xAC"
    {MLFIE_NOTRANS, 0, -1, 10},
    {MLFIE_CFTEXT, 1, 2, 3},     // line break and "b"
    {MLFIE_CFTEXT, 4, 1, 2},     // the two-byte character alone
    {MLFIE_CFTEXT, 6, -1, 3},    // from the euro sign to the end
    {MLFIE_CFTEXT, 6, 100, 3},   // a count beyond the end stops at the end
    {MLFIE_CFTEXT, 7, -1, 0},
};

TEST_F(Mle, FormatTextLengthCountsExportBytes)
{
    load("a\r\nb\r\n\xC3\xA9\r\n\xE2\x82\xAC");
    for (const LengthRow& r : LengthRows) {
        // Set for every row, because the format stays in force from one row to the next.
        WinSendMsg(mle, MLM_FORMAT, MPFROMSHORT(r.format), nullptr);
        EXPECT_EQ(static_cast<LONG>(LONGFROMMR(WinSendMsg(mle, MLM_QUERYFORMATTEXTLENGTH,
                                                          MPFROMLONG(r.start), MPFROMLONG(r.count)))),
                  r.bytes)
            << "format " << r.format << " from " << r.start << " count " << r.count;
    }
}

TEST_F(Mle, CodePage850ImportExportsAsUtf8)
{
    // Neither 0x81 nor 0x9C can start a UTF-8 character, so these bytes are not valid UTF-8 and
    // are read as code page 850. The literals are split because a hex escape would swallow the
    // "be" or the "5" that follows.
    load("\x81" "ber\r\n\x9C" "5");
    EXPECT_EQ(view()->toPlainText(), QString::fromUtf8("über\n£5"));
    EXPECT_EQ(exported(), "\xC3\xBC" "ber\r\n\xC2\xA3" "5");
}

// MLM_SEARCH in "xabab": where each search starts, what it finds.
struct SearchRow {
    const char* find;
    ULONG options;
    // The stop of -1 means the end of the text. A match has to end at or before the stop: "ab" at
    // 1 ends at 3, so a stop of 3 finds it and a stop of 2 does not.
    LONG start, stop;
    BOOL found;
    // Compared just for rows that find something; the loop leaves a row without a match before it
    // looks at the position.
    LONG at;
};
// In "xabab" the matches begin at 1 and 3. A search from 2 therefore finds 3, and one from 4 has a
// single "b" left. An empty search string finds nothing.
const SearchRow SearchRows[] = {
    {"ab", MLFSEARCH_SELECTMATCH, 0, -1, TRUE, 1},
    {"ab", MLFSEARCH_SELECTMATCH, 2, -1, TRUE, 3},
    {"ab", MLFSEARCH_SELECTMATCH, 4, -1, FALSE, 4},
    {"AB", MLFSEARCH_SELECTMATCH, 0, -1, TRUE, 1},
    {"AB", MLFSEARCH_SELECTMATCH | MLFSEARCH_CASESENSITIVE, 0, -1, FALSE, 0},
    {"aB", MLFSEARCH_CASESENSITIVE, 0, -1, FALSE, 0},
    {"ab", MLFSEARCH_CASESENSITIVE, 2, -1, TRUE, 3},
    {"ab", 0, 0, 2, FALSE, 0},   // the match would end behind the stop
    {"ab", 0, 0, 3, TRUE, 1},
    {"", MLFSEARCH_SELECTMATCH, 0, -1, FALSE, 0},
};

TEST_F(Mle, SearchFindsForwardWithAndWithoutCase)
{
    load("xabab");
    for (const SearchRow& r : SearchRows) {
        // The selection goes back to 0 so that a row without MLFSEARCH_SELECTMATCH can show that
        // the search left it alone.
        WinSendMsg(mle, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
        // Made anew for each row, because a successful search writes the place of the match over
        // iptStart and its length into cchFound.
        MLE_SEARCHDATA sd{};
        sd.cb = sizeof sd;
        std::string find = r.find;
        sd.pchFind = find.data();
        sd.cchFind = static_cast<SHORT>(find.size());
        sd.iptStart = r.start;
        sd.iptStop = r.stop;
        BOOL found = LONGFROMMR(WinSendMsg(mle, MLM_SEARCH, MPFROMLONG(r.options), MPFROMP(&sd)));
        SCOPED_TRACE(testing::Message() << "\"" << r.find << "\" from " << r.start << " options " << r.options);
        EXPECT_EQ(found, r.found);
        if (!r.found)
            continue;
        EXPECT_EQ(sd.iptStart, r.at);
        EXPECT_EQ(sd.cchFound, find.size());
        bool selects = r.options & MLFSEARCH_SELECTMATCH;
        EXPECT_EQ(sel(MLFQS_MINSEL), selects ? r.at : 0);
        EXPECT_EQ(sel(MLFQS_MAXSEL), selects ? r.at + LONG(find.size()) : 0);
    }
}

TEST_F(Mle, InsertReplacesTheMatchAndUndoBringsItBack)
{
    load("xabab");
    EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_QUERYUNDO, nullptr, nullptr)), 0u)
        << "a freshly loaded text has nothing to undo";
    MLE_SEARCHDATA sd{};
    sd.cb = sizeof sd;
    char find[] = "ab";
    sd.pchFind = find;
    sd.cchFind = 2;
    // Starting at 2 skips the match at 1, so the one at 3 is selected and the insert has to
    // replace exactly that one.
    sd.iptStart = 2;
    sd.iptStop = -1;
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(mle, MLM_SEARCH, MPFROMLONG(MLFSEARCH_SELECTMATCH), MPFROMP(&sd))));
    owner.take();
    char replacement[] = "OS/2\r\nWarp";
    WinSendMsg(mle, MLM_INSERT, MPFROMP(replacement), nullptr);
    EXPECT_EQ(exported(), "xabOS/2\r\nWarp");
    EXPECT_EQ(count(owner.take(), WM_CONTROL, MLN_CHANGE), 1);

    EXPECT_NE(LONGFROMMR(WinSendMsg(mle, MLM_QUERYUNDO, nullptr, nullptr)), 0u);
    // A single undo has to take back both halves of the replacement, the removed "ab" and the
    // inserted two lines, and tell the owner once.
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(mle, MLM_UNDO, nullptr, nullptr)));
    EXPECT_EQ(exported(), "xabab");
    EXPECT_EQ(count(owner.take(), WM_CONTROL, MLN_CHANGE), 1);
}

// An editor destroyed and made anew in its place (as a program does to
// change the scroll bars) keeps the undo history only for the same text, in
// the same place, before the event loop runs again.
struct SuccessorRow {
    const char* what;
    ULONG id;           // the new editor's id
    const char* text;   // the text it is given
    bool loopBetween;   // the event loop runs between destroy and create
    // Also decides the rest of the row's checks: the text after MLM_UNDO and whether the owner
    // hears a change from it.
    bool undoes;        // MLM_UNDO brings back the text before the insert
};
const SuccessorRow SuccessorRows[] = {
    {"same place, same text", MleId, "one two", false, true},
    {"a different text", MleId, "one three", false, false},
    {"another id", MleId + 1, "one two", false, false},
    {"after the event loop ran", MleId, "one two", true, false},
};

TEST_F(Mle, SuccessorKeepsTheUndoHistoryOnlyForTheSameText)
{
    for (const SuccessorRow& r : SuccessorRows) {
        SCOPED_TRACE(r.what);
        load("one");
        // A load leaves the caret at 0, so it is moved behind "one" before the insert. The insert
        // is the single step that a successor may inherit.
        WinSendMsg(mle, MLM_SETSEL, MPFROMLONG(3), MPFROMLONG(3));
        char typed[] = " two";
        WinSendMsg(mle, MLM_INSERT, MPFROMP(typed), nullptr);
        ASSERT_EQ(exported(), "one two");

        WinDestroyWindow(mle);
        if (r.loopBetween)
            QCoreApplication::processEvents();
        // Style and rectangle are those of the destroyed editor, so only the id, the text or the
        // pass of the event loop sets one row apart from another.
        mle = owner.add(WC_MLE, nullptr, MLS_VSCROLL, 0, 0, 300, 200, r.id);
        // A load into a fresh editor leaves nothing to undo by itself, so a step found afterwards
        // can come only from the destroyed editor.
        load(r.text);
        owner.take();

        EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_QUERYUNDO, nullptr, nullptr)) != 0, r.undoes);
        EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_UNDO, nullptr, nullptr)) != 0, r.undoes);
        EXPECT_EQ(exported(), r.undoes ? "one" : r.text);
        EXPECT_EQ(count(owner.take(), WM_CONTROL, MLN_CHANGE), r.undoes ? 1 : 0);

        WinDestroyWindow(mle);
        // The event loop runs before the fixture's editor is made again, so the next row does not
        // inherit history from this one.
        QCoreApplication::processEvents();
        mle = owner.add(WC_MLE, nullptr, MLS_VSCROLL, 0, 0, 300, 200, MleId);
        owner.take();
    }
}

TEST_F(Mle, HundredKilobytesPassWhole)
{
    std::string text;
    // Each line holds a two-byte character and a CR LF, so byte counts and positions drift further
    // apart with every line.
    for (int i = 0; text.size() < 100 * 1024; ++i)
        text += "line " + std::to_string(i) + " caf\xC3\xA9\r\n";
    // Keeps the test meaningful: a length above 0x10000 does not fit in 16 bits, so one cut short
    // anywhere on the way would show.
    ASSERT_GT(text.size(), 0x10000u);
    load(text);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_QUERYFORMATTEXTLENGTH, MPFROMLONG(0), MPFROMLONG(-1))),
              text.size());
    EXPECT_EQ(exported(), text);
}

// What the user can put into the editor, and the bytes it exports as: plain
// runs of every length around a wider character, every UTF-8 width, pairs,
// a lone half of a pair, and Shift+Enter's line separator.
struct ExportRow {
    const char16_t* typed;
    const char* bytes;
};
// A lone half of a pair comes out as the three bytes EF BF BD, the replacement character, and both
// Unicode separators come out as CR LF. Some literals are split because the next letter would
// count as a hex digit of the escape.
const ExportRow ExportRows[] = {
    {u"abcdefgh", "abcdefgh"},
    {u"abc\u00e9defg", "abc\xC3\xA9" "defg"},
    {u"abcd\u20ac", "abcd\xE2\x82\xAC"},
    {u"ab\U0001F600cd", "ab\xF0\x9F\x98\x80" "cd"},
    {u"abc\U0001F600", "abc\xF0\x9F\x98\x80"},
    {u"a\xD800" u"bcdef", "a\xEF\xBF\xBD" "bcdef"},
    {u"abcdefg\xDC00", "abcdefg\xEF\xBF\xBD"},
    {u"ab\u2028cdefgh", "ab\r\ncdefgh"},
    {u"abcdefghijk\u2029", "abcdefghijk\r\n"},
};

TEST_F(Mle, ExportsWhatWasTypedAsUtf8)
{
    for (const ExportRow& r : ExportRows) {
        load("");
        // The text goes straight into the widget, past the import and its conversion from bytes;
        // this is how a lone half or a separator gets into the document.
        view()->insertPlainText(QString::fromUtf16(r.typed));
        EXPECT_EQ(exported(), r.bytes) << QString::fromUtf16(r.typed).toStdString();
    }
}

// A note asks for the length and exports later; whatever changes the text or
// its line ends in between (or between two fetches) is in the next export.
TEST_F(Mle, EveryChangeReachesTheNextExport)
{
    load("ab\r\nc");
    struct Step {
        const char* what;
        std::function<void()> change;
        std::string after;
    };
    // The steps build on each other, each starting from the text the one before left, so their
    // order matters. The first "x" lands in front because a load leaves the caret at 0.
    const Step steps[] = {
        {"nothing", [] {}, "ab\r\nc"},
        {"typing", [&] { view()->insertPlainText("x"); }, "xab\r\nc"},
        {"a same-length replace", [&] {
             // Replaces the "a" at 1 with one other letter. The length stays the same, so a check
             // of the length alone could not tell that the text has changed.
             WinSendMsg(mle, MLM_SETSEL, MPFROMLONG(1), MPFROMLONG(2));
             char z[] = "z";
             WinSendMsg(mle, MLM_INSERT, MPFROMP(z), nullptr);
         }, "xzb\r\nc"},
        {"undo", [&] { WinSendMsg(mle, MLM_UNDO, nullptr, nullptr); }, "xab\r\nc"},
        {"line ends", [&] { WinSendMsg(mle, MLM_FORMAT, MPFROMSHORT(MLFIE_NOTRANS), nullptr); },
         "xab\nc"},
        {"a line break typed", [&] {
             // "xab", a break and "c" make 5 positions, so 6 lies behind the end. The selection
             // stops at the end and the new line goes there.
             WinSendMsg(mle, MLM_SETSEL, MPFROMLONG(6), MPFROMLONG(6));
             view()->insertPlainText("\n\u00e9");
         }, "xab\nc\n\xC3\xA9"},
        {"cleared", [&] {
             WinSendMsg(mle, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(8));
             WinSendMsg(mle, MLM_CLEAR, nullptr, nullptr);
         }, ""},
    };
    for (const Step& step : steps) {
        // Asking for the length first gives the editor the chance to prepare an export before the
        // change. Text prepared then must not be handed out afterwards.
        WinSendMsg(mle, MLM_QUERYFORMATTEXTLENGTH, MPFROMLONG(0), MPFROMLONG(-1));
        step.change();
        EXPECT_EQ(exported(), step.after) << "after " << step.what;
        EXPECT_EQ(exported(), step.after) << "fetched again after " << step.what;
    }
}

TEST_F(Mle, ImportAndExportAdvancePositions)
{
    load("ad");
    std::string middle = "b\r\nc";
    WinSendMsg(mle, MLM_SETIMPORTEXPORT, MPFROMP(middle.data()), MPFROMLONG(middle.size()));
    IPT ipt = 1;
    // Four bytes are taken but the position moves by three, from 1 to 4, since CR LF becomes one
    // break. The "d" ends up behind the imported part.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_IMPORT, MPFROMP(&ipt), MPFROMLONG(middle.size()))), 4u);
    EXPECT_EQ(ipt, 4) << "behind the three characters imported";
    EXPECT_EQ(exported(), "ab\r\ncd");

    // An export in pieces: a piece never splits a character or a line end.
    load("a\xC3\xA9\r\nb");
    // Larger than any piece asked for below, so it is the count passed with each export that
    // limits the piece.
    char piece[8] = {};
    WinSendMsg(mle, MLM_SETIMPORTEXPORT, MPFROMP(piece), MPFROMLONG(sizeof piece));
    struct Step {
        ULONG ask;
        std::string got;
        IPT iptAfter;
    };
    // The positions are a 0, the two-byte character 1, break 2, b 3, end 4. Two bytes hold "a" but
    // not the next character too, so one byte comes back. One byte cannot hold CR LF, so nothing
    // comes and the position stays at 2.
    const Step steps[] = {{2, "a", 1}, {2, "\xC3\xA9", 2}, {1, "", 2}, {3, "\r\nb", 4}, {3, "", 4}};
    ipt = 0;
    for (const Step& s : steps) {
        ULONG cb = s.ask;
        ULONG n = LONGFROMMR(WinSendMsg(mle, MLM_EXPORT, MPFROMP(&ipt), MPFROMP(&cb)));
        EXPECT_EQ(std::string(piece, n), s.got);
        EXPECT_EQ(ipt, s.iptAfter);
        EXPECT_EQ(cb, s.ask - n);
    }
}

// Runs of plain ASCII go out many characters at a time: a character that is
// not plain ASCII, or a line end, comes out whole wherever it falls in a
// run, also when the export is taken in small pieces.
TEST_F(Mle, ExportsEachCharacterWhereverItFallsInARun)
{
    // Thirty plain characters. With the special one put in at 0 to 17, there are still at least 13
    // plain ones behind it.
    const std::string ascii = "abcdefghijklmnopqrstuvwxyz0123";
    // One character of each UTF-8 width and the line end. The last is 0x7F, the highest one-byte
    // code, which has to pass like any plain character.
    const char* specials[] = {"\xC3\xA9", "\r\n", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x7F"};
    for (const char* special : specials)
        for (size_t at = 0; at <= 17; ++at) {
            std::string text = ascii.substr(0, at) + special + ascii.substr(at);
            load(text);
            EXPECT_EQ(exported(), text) << "at " << at;
            WinSendMsg(mle, MLM_FORMAT, MPFROMSHORT(MLFIE_NOTRANS), nullptr);
            std::string lf = text;
            // With MLFIE_NOTRANS the break is written as LF alone, so the CR at this place goes
            // from the expected text. The other special characters are the same in both formats.
            if (std::string(special) == "\r\n")
                lf.erase(at, 1);
            EXPECT_EQ(exported(), lf) << "at " << at << ", line ends as LF";
            // The pieces below are compared with the CR LF text, so the format is set back first;
            // the next load would not do it.
            WinSendMsg(mle, MLM_FORMAT, MPFROMSHORT(MLFIE_CFTEXT), nullptr);

            for (ULONG ask : {4u, 9u}) {  // the longest character is 4 bytes
                std::vector<char> piece(ask + 1, '\x7F');
                WinSendMsg(mle, MLM_SETIMPORTEXPORT, MPFROMP(piece.data()), MPFROMLONG(ask));
                std::string whole;
                IPT ipt = 0;
                // The loop ends at an empty piece. The limit keeps a failing export that goes on
                // returning bytes from hanging the test.
                for (int calls = 0; calls < 100; ++calls) {
                    ULONG cb = ask;
                    ULONG n = LONGFROMMR(WinSendMsg(mle, MLM_EXPORT, MPFROMP(&ipt), MPFROMP(&cb)));
                    EXPECT_EQ(piece[ask], '\x7F') << "wrote past the piece, at " << at;
                    if (n == 0)
                        break;
                    whole.append(piece.data(), n);
                }
                EXPECT_EQ(whole, text) << "at " << at << " in pieces of " << ask;
            }
        }
}

// The buffer's size set with MLM_SETIMPORTEXPORT bounds every export, also
// one that asks for more: nothing is written past it, and what does not fit
// comes with the next export.
TEST_F(Mle, ExportNeverWritesPastTheBufferItWasGiven)
{
    const std::string text = "abcdefghijklmnopqrstuvwxyz\r\n\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" + std::string(40, 'x');
    load(text);
    for (ULONG size : {1u, 3u, 4u, 7u, 8u, 9u, 16u, 33u}) {
        // The 64 marker bytes behind the stated size stand in for memory that does not belong to
        // the export; they are compared after every call.
        std::vector<char> memory(size + 64, '\x7F');
        WinSendMsg(mle, MLM_SETIMPORTEXPORT, MPFROMP(memory.data()), MPFROMLONG(size));
        std::string whole;
        IPT ipt = 0;
        for (int calls = 0; calls < 200; ++calls) {
            ULONG cb = 1000;   // more than the buffer holds
            ULONG n = LONGFROMMR(WinSendMsg(mle, MLM_EXPORT, MPFROMP(&ipt), MPFROMP(&cb)));
            EXPECT_LE(n, size);
            EXPECT_EQ(cb, 1000 - n);
            EXPECT_EQ(std::string(memory.begin() + size, memory.end()), std::string(64, '\x7F'))
                << "wrote past a buffer of " << size;
            // An empty export means the end of the text, or a next character longer than the
            // buffer. With 1 byte the 26 letters come out and the CR LF stops it; with 3 bytes it
            // gets as far as the 4-byte character.
            if (n == 0)
                break;
            whole.append(memory.data(), n);
        }
        // A character is never split: one longer than the buffer (the line
        // end, the 4-byte one) ends the export there.
        if (size >= 4)
            EXPECT_EQ(whole, text) << "in a buffer of " << size;
        else
            EXPECT_EQ(text.rfind(whole, 0), 0u) << "in a buffer of " << size;
    }
}

TEST_F(Mle, WindowTextIsTheExportedText)
{
    load("a\r\nb");
    char text[16];
    // The returned 4 counts the CR and LF but not the terminator, which is written as well, as the
    // string comparison needs it.
    EXPECT_EQ(WinQueryWindowText(mle, sizeof text, text), 4);
    EXPECT_STREQ(text, "a\r\nb");
    owner.take();
    // Replacing the whole window text counts as one change, unlike a load over existing text,
    // whose clear and import count separately.
    WinSetWindowText(mle, "x\r\ny");
    EXPECT_EQ(exported(), "x\r\ny");
    EXPECT_EQ(count(owner.take(), WM_CONTROL, MLN_CHANGE), 1);
}

// Each action and the MLN_CHANGE notifications it must cause.
struct ChangeRow {
    const char* what;
    std::function<void(Mle&)> act;
    // Also tells whether the changed flag must be set after the action: any count above 0 means
    // yes.
    int changes;
};

TEST_F(Mle, OneChangeNotificationPerChange)
{
    // The rows run in order on one editor and lean on each other. "clear" removes what "select"
    // marked, "clear nothing" then finds no selection, "undo" takes back "insert", and "paste"
    // uses what "cut" put on the clipboard.
    const ChangeRow rows[] = {
        // The editor is empty: the load's clear changes nothing, its import does.
        {"import", [](Mle& t) { t.load("hello\r\nworld"); }, 1},
        {"select", [](Mle& t) { WinSendMsg(t.mle, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(5)); }, 0},
        {"export", [](Mle& t) { t.exported(); }, 0},
        {"copy", [](Mle& t) { WinSendMsg(t.mle, MLM_COPY, nullptr, nullptr); }, 0},
        {"clear", [](Mle& t) { WinSendMsg(t.mle, MLM_CLEAR, nullptr, nullptr); }, 1},
        {"clear nothing", [](Mle& t) { WinSendMsg(t.mle, MLM_CLEAR, nullptr, nullptr); }, 0},
        {"insert", [](Mle& t) { WinSendMsg(t.mle, MLM_INSERT, MPFROMP(const_cast<char*>("Hi")), nullptr); }, 1},
        {"undo", [](Mle& t) { WinSendMsg(t.mle, MLM_UNDO, nullptr, nullptr); }, 1},
        {"type a letter", [](Mle& t) { ctl::key(t.view(), Qt::Key_A, Qt::NoModifier, "a"); }, 1},
        {"type over a selection",
         [](Mle& t) {
             // Typing here removes three characters and adds one, yet the owner has to hear of one
             // change, not two.
             WinSendMsg(t.mle, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(3));
             ctl::key(t.view(), Qt::Key_B, Qt::NoModifier, "b");
         },
         1},
        {"backspace", [](Mle& t) { ctl::key(t.view(), Qt::Key_Backspace); }, 1},
        {"cut", [](Mle& t) {
             WinSendMsg(t.mle, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(2));
             WinSendMsg(t.mle, MLM_CUT, nullptr, nullptr);
         }, 1},
        {"paste", [](Mle& t) { WinSendMsg(t.mle, MLM_PASTE, nullptr, nullptr); }, 1},
        {"window text", [](Mle& t) { WinSetWindowText(t.mle, "new"); }, 1},
    };
    for (const ChangeRow& r : rows) {
        // The flag stays set once a change has been made, so it is cleared for each row; otherwise
        // "select" would still see the flag left by "import".
        WinSendMsg(mle, MLM_SETCHANGED, MPFROMSHORT(FALSE), nullptr);
        owner.take();
        r.act(*this);
        std::vector<ctl::Note> notes = owner.take();
        EXPECT_EQ(count(notes, WM_CONTROL, MLN_CHANGE), r.changes) << r.what;
        for (const ctl::Note& n : notes) {
            EXPECT_EQ(n.id, MleId) << r.what;
            // The second parameter of the notification carries the handle of the editor that sent
            // it.
            EXPECT_EQ(n.mp2, uintptr_t(mle)) << r.what;
        }
        EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_QUERYCHANGED, nullptr, nullptr)), r.changes ? 1u : 0u)
            << r.what;
    }
}

TEST_F(Mle, SetChangedReturnsThePreviousFlag)
{
    // A new editor counts as unchanged, so the first call returns 0. The second returns the TRUE
    // just set, and its FALSE is what the query then reads.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_SETCHANGED, MPFROMSHORT(TRUE), nullptr)), 0u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_SETCHANGED, MPFROMSHORT(FALSE), nullptr)), 1u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_QUERYCHANGED, nullptr, nullptr)), 0u);
}

// Shift+Del, Ctrl+Ins and Shift+Ins work the desktop's clipboard.
TEST_F(Mle, OldClipboardKeys)
{
    load("abc");
    QClipboard* clip = QGuiApplication::clipboard();
    // Known text goes onto the clipboard first, so "ab" there afterwards proves that the key
    // copied it.
    clip->setText("before");
    WinSendMsg(mle, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(2));
    ctl::key(view(), Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(clip->text(), "ab");
    EXPECT_EQ(exported(), "abc");
    // The copy left "ab" selected, so the same two letters are cut without selecting them again.
    ctl::key(view(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(exported(), "c");
    WinSendMsg(mle, MLM_SETSEL, MPFROMLONG(1), MPFROMLONG(1));
    owner.take();
    ctl::key(view(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(exported(), "cab");
    EXPECT_EQ(count(owner.take(), WM_CONTROL, MLN_CHANGE), 1);
}

TEST_F(Mle, ClipboardMessagesCarryLineBreaks)
{
    load("a\r\nb");
    WinSendMsg(mle, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(3));
    WinSendMsg(mle, MLM_COPY, nullptr, nullptr);
    // The clipboard gets bare LF breaks, unlike the export. In the other direction a pasted CR LF
    // becomes one break, so the last export has no doubled line ends.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "a\nb");
    QGuiApplication::clipboard()->setText("x\r\ny");
    WinSendMsg(mle, MLM_SETSEL, MPFROMLONG(3), MPFROMLONG(3));
    WinSendMsg(mle, MLM_PASTE, nullptr, nullptr);
    EXPECT_EQ(exported(), "a\r\nbx\r\ny");
}

TEST_F(Mle, WrapIsSwitchedByMessage)
{
    EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_QUERYWRAP, nullptr, nullptr)), 0u);
    EXPECT_EQ(view()->lineWrapMode(), QPlainTextEdit::NoWrap);
    WinSendMsg(mle, MLM_SETWRAP, MPFROMSHORT(TRUE), nullptr);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_QUERYWRAP, nullptr, nullptr)), 1u);
    EXPECT_EQ(view()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    WinSendMsg(mle, MLM_SETWRAP, MPFROMSHORT(FALSE), nullptr);
    EXPECT_EQ(view()->lineWrapMode(), QPlainTextEdit::NoWrap);
}

// This test needs its own editor for each style, so it does without the fixture, whose editor is
// made with MLS_VSCROLL.
TEST(MleStyle, ScrollBarsFollowTheStyle)
{
    struct Row {
        ULONG style;
        Qt::ScrollBarPolicy vertical, horizontal;
    };
    const Row rows[] = {
        {0, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOff},
        {MLS_VSCROLL, Qt::ScrollBarAlwaysOn, Qt::ScrollBarAlwaysOff},
        {MLS_HSCROLL, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOn},
        {MLS_VSCROLL | MLS_HSCROLL, Qt::ScrollBarAlwaysOn, Qt::ScrollBarAlwaysOn},
    };
    ctl::Owner owner;
    for (const Row& r : rows) {
        HWND mle = owner.add(WC_MLE, nullptr, r.style, 0, 0, 200, 100, 1);
        auto* view = ctl::widgetOf<QPlainTextEdit>(mle);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->verticalScrollBarPolicy(), r.vertical) << r.style;
        EXPECT_EQ(view->horizontalScrollBarPolicy(), r.horizontal) << r.style;
        EXPECT_EQ(view->frameShape(), QFrame::NoFrame);
        WinDestroyWindow(mle);
    }
}

TEST_F(Mle, PresentationParametersShowAndReadBack)
{
    // The colours are 0x00RRGGBB: 0x00102030 is red 0x10, green 0x20 and blue 0x30, as the palette
    // check below expects.
    ULONG background = 0x00FFFFEE, foreground = 0x00102030;
    char font[32] = "8.Helv";
    WinSetPresParam(mle, PP_BACKGROUNDCOLOR, 4, &background);
    WinSetPresParam(mle, PP_FOREGROUNDCOLOR, 4, &foreground);
    WinSetPresParam(mle, PP_FONTNAMESIZE, 31, font);

    ULONG rgb = 0;
    EXPECT_EQ(WinQueryPresParam(mle, PP_BACKGROUNDCOLOR, 0, nullptr, 4, &rgb, QPF_NOINHERIT), 4u);
    EXPECT_EQ(rgb, background);
    char back[32] = {};
    // The query returns the 31 bytes that were set, not the 7 that "8.Helv" and its terminator
    // take.
    EXPECT_EQ(WinQueryPresParam(mle, PP_FONTNAMESIZE, 0, nullptr, 31, back, QPF_NOINHERIT), 31u);
    EXPECT_STREQ(back, "8.Helv");

    QImage shot = view()->viewport()->grab().toImage();
    // The editor is empty, so a pixel near the bottom edge shows the background and no text.
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 2), QColor(0xFF, 0xFF, 0xEE));
    EXPECT_EQ(view()->palette().color(QPalette::Text), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(view()->font().pointSize(), 8);
}

// A paragraph long enough for the editor to keep its shaped text while the
// caret is in it must still show the text, width and font as they are now:
// each change below, made to an editor that has shown the paragraph, must
// look exactly like a fresh editor given the result.
TEST_F(Mle, LongParagraphShowsItsTextAsItIsNow)
{
    std::string paragraph;
    // The factor makes neighbouring numbers differ widely, and every ninth word ends in a comma.
    // Text that is shifted or out of date therefore gives a different picture.
    for (int i = 0; paragraph.size() < 40 * 1024; ++i)
        paragraph += "word" + std::to_string(i * 7919 % 1000) + (i % 9 ? " " : ", ");
    auto insertAtStart = [](HWND h) {
        WinSendMsg(h, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
        char typed[] = "Typed first. ";
        WinSendMsg(h, MLM_INSERT, MPFROMP(typed), nullptr);
    };
    char big[] = "14.Helv";
    auto narrower = [](HWND h) { WinSetWindowPos(h, NULLHANDLE, 0, 0, 210, 200, SWP_SIZE); };
    auto bigger = [&](HWND h) { WinSetPresParam(h, PP_FONTNAMESIZE, sizeof big, big); };
    struct Row {
        const char* change;
        std::function<void(HWND)> make;
        // Empty where the change is to the text alone, which reaches the fresh editor through the
        // export. Width and font do not travel with the text and have to be applied separately.
        std::function<void(HWND)> look;  // the same look for the fresh editor
    };
    const Row rows[] = {
        {"typed at the start", insertAtStart, {}},
        {"cut from the start",
         [](HWND h) {
             WinSendMsg(h, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(37));
             WinSendMsg(h, MLM_CLEAR, nullptr, nullptr);
         },
         {}},
        {"typed while hidden",
         [&](HWND h) {
             WinShowWindow(h, FALSE);
             insertAtStart(h);
             WinShowWindow(h, TRUE);
         },
         {}},
        {"typed with refresh off",
         [&](HWND h) {
             WinSendMsg(h, MLM_DISABLEREFRESH, nullptr, nullptr);
             insertAtStart(h);
             WinSendMsg(h, MLM_ENABLEREFRESH, nullptr, nullptr);
         },
         {}},
        {"typed after the caret was in another long paragraph",
         [&](HWND h) {
             // The text length is the position behind the last character, so the second paragraph
             // is appended and the caret moves into it. The insert at the start then brings the
             // caret back to the first.
             LONG end = LONGFROMMR(WinSendMsg(h, MLM_QUERYTEXTLENGTH, nullptr, nullptr));
             WinSendMsg(h, MLM_SETSEL, MPFROMLONG(end), MPFROMLONG(end));
             std::string second = "\r\n" + paragraph;
             WinSendMsg(h, MLM_INSERT, MPFROMP(second.data()), nullptr);
             insertAtStart(h);
         },
         {}},
        {"made narrower", narrower, narrower},
        {"bigger font", bigger, bigger},
    };
    auto editor = [&] {
        // The same size, style and id for both editors of a row, with wrapping switched on because
        // the style leaves it off. Any difference in their pictures then comes from the change
        // itself.
        HWND h = owner.add(WC_MLE, nullptr, MLS_VSCROLL, 0, 0, 300, 200, MleId + 1);
        WinSendMsg(h, MLM_SETWRAP, MPFROMSHORT(TRUE), nullptr);
        return h;
    };
    auto shown = [](HWND h) {
        // Putting the caret at 0 brings the top of the text into view and places the caret alike
        // in both editors, so their pictures can be compared pixel by pixel.
        WinSendMsg(h, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
        return ctl::widgetOf<QPlainTextEdit>(h)->viewport()->grab().toImage();
    };
    for (const Row& r : rows) {
        HWND changed = editor();
        load(changed, paragraph);
        // This picture has to be taken before the change: it makes the editor lay out and draw the
        // paragraph, and without that there would be no earlier shape that could wrongly be shown
        // again.
        const QImage before = shown(changed);
        r.make(changed);

        HWND fresh = editor();
        // Calling an empty std::function throws, so rows without a look are passed over.
        if (r.look)
            r.look(fresh);
        load(fresh, exported(changed));
        const QImage after = shown(changed);
        // Guards the next comparison, which would also hold if the change had not shown at all.
        EXPECT_NE(after, before) << r.change << ": the change shows at the top";
        EXPECT_EQ(after, shown(fresh)) << r.change;
        WinDestroyWindow(fresh);
        WinDestroyWindow(changed);
    }
}

// Dragging and the context menu stay with the editor unless a program
// subclasses it: nothing reaches the owner.
TEST_F(Mle, KeepsDragAndContextMenuToItself)
{
    EXPECT_EQ(WinSendMsg(mle, WM_CONTEXTMENU, nullptr, nullptr), nullptr);
    EXPECT_EQ(WinSendMsg(mle, WM_BEGINDRAG, nullptr, nullptr), nullptr);
    // The messages above are sent straight to the editor; this click arrives as mouse input on its
    // text area, the way a user's would.
    ctl::click(view()->viewport(), QPoint(10, 10), Qt::RightButton);
    EXPECT_TRUE(owner.take().empty());
}

}  // namespace
