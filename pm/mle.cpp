// The multi-line editor (WC_MLE) on Qt's plain-text editor.
//
// Texts come in whole: a last byte that begins an unfinished character is
// shown as its own character, never dropped (see textFromBytes).
//
// Insertion points (IPT) are character positions in the document, counted
// in UTF-16 units as Qt counts them, with a line break counting as one
// whatever the export format makes of it (CR LF or LF). Byte counts (import,
// export, format text length) are those of the exported UTF-8 text.
#include "accessible.h"
#include "controls.h"
#include "process.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pm {

namespace {

class MleWidget;

// Qt lays a changed paragraph out at once, twice, and every cursor placed in
// it lays it out again: for a long paragraph that is most of the cost of
// giving the editor its text. While the editor cannot be seen (not shown, or
// its refresh switched off) this layout only marks a changed paragraph as
// not laid out; it is laid out once, at its final width, when it is drawn.
class MleLayout : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    QPointer<QWidget> view;  // the widget showing the document, while there is one
    bool held = false;       // the editor's refresh is switched off

    bool deferring() const { return !view || !view->isVisible() || held; }

    QRectF blockBoundingRect(const QTextBlock& block) const override
    {
        if (block.isValid() && block.layout()->lineCount() == 0) {
            if (deferring()) {
                stale = true;
                return QRectF();  // Qt's own callers take this as "not known yet"
            }
            keepCaretParagraphShaped();  // before Qt lays it out
        }
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    }

    // Qt drops a paragraph's shaped text once it has laid it out or drawn
    // it, and works the whole paragraph out again wherever it needs the
    // caret: twice more before a long paragraph is first seen, and at every
    // blink of the caret after (a focused note of one 3 MB line kept a
    // processor three-quarters busy). The paragraph with the caret keeps it
    // while it is long; what it holds is about what the caret's pass held
    // anyway. A change of the text, the width or the font still drops it,
    // and a paragraph the caret leaves gives it up at its next paint.
    void keepCaretParagraphShaped() const
    {
        auto* edit = qobject_cast<QPlainTextEdit*>(view.data());
        if (!edit || edit->document() != document())
            return;
        QTextBlock caret = edit->textCursor().block();
        QTextBlock keep = caret.length() > LongParagraph ? caret : QTextBlock();
        QTextBlock kept = shaped.isNull() ? QTextBlock() : shaped.block();
        if (kept.isValid() && kept != keep)
            kept.layout()->setCacheEnabled(false);
        if (keep.isValid()) {
            keep.layout()->setCacheEnabled(true);
            if (kept != keep)
                shaped = QTextCursor(keep);
        } else {
            shaped = QTextCursor();
        }
    }

    // Once the editor can be seen again: sizes and the picture follow the
    // text as it is now. Returns whether anything was put off meanwhile.
    bool catchUp()
    {
        if (deferring() || !stale)
            return false;
        stale = false;
        emit documentSizeChanged(documentSize());
        requestUpdate();
        return true;
    }

protected:
    void documentChanged(int from, int removed, int added) override
    {
        QTextDocument* doc = document();
        QTextBlock first = doc->findBlock(from);
        QTextBlock last = doc->findBlock(std::max(0, from + removed + added - 1));
        // A changed paragraph has dropped its shaped text already; from now
        // on only the caret's keeps it (a split one may not be the caret's).
        for (QTextBlock b = first; b.isValid(); b = b.next()) {
            b.layout()->setCacheEnabled(false);
            if (b == last)
                break;
        }
        keepCaretParagraphShaped();
        if (deferring() && first == last && first.isValid() &&
            doc->blockCount() == knownBlocks) {
            // What Qt does for a change over several paragraphs, without the
            // layout it does at once for a change inside one.
            first.clearLayout();
            first.setLineCount(first.isVisible() ? 1 : 0);
            stale = true;
            return;
        }
        QPlainTextDocumentLayout::documentChanged(from, removed, added);
        knownBlocks = doc->blockCount();
    }

private:
    static constexpr int LongParagraph = 16 * 1024;  // characters

    int knownBlocks = -1;        // paragraphs Qt's layout last counted; -1: not yet
    mutable bool stale = false;  // something was left to lay out or draw later
    mutable QTextCursor shaped;  // in the paragraph keeping its shaped text, if one does
};

struct MleState {
    HWND hwnd = NULLHANDLE;              // the editor's own handle
    std::unique_ptr<QTextDocument> doc;  // the text; lives as long as the window
    QMetaObject::Connection watch;       // doc's changes reported to the owner
    MleLayout* layout = nullptr;         // doc's layout, owned by doc
    bool ensurePending = false;          // the caret was placed while it could not be shown
    QPointer<MleWidget> view;            // the widget showing doc, while seen
    QTextCursor cursor;                  // the selection while there is no widget
    bool changed = false;                // MLM_QUERYCHANGED: changed since last MLM_SETCHANGED
    bool crlf = true;                    // line ends of import/export: CR LF or LF
    bool wrap = false;                   // word wrap at the widget's width (MLM_SETWRAP)
    char* buffer = nullptr;              // import/export buffer (MLM_SETIMPORTEXPORT)
    ULONG bufferSize = 0;                // its size in bytes, full 32 bits
    int batchDepth = 0;                  // > 0 while one change is being made
    bool batchChanged = false;           // the text changed inside the current batch
    int refreshOff = 0;                  // MLM_DISABLEREFRESH calls not yet undone
    bool clearPending = false;           // the whole text is cleared, but doc still holds it
    bool silent = false;                 // a change being made was already reported
    QString exportText;                  // the whole text, between a length query and its export
    size_t exportSize = 0;               // its export bytes, with exportCrlf's line ends
    bool exportValid = false;            // the two above match the document
    bool exportCrlf = true;

    ~MleState();
};

MleState* mle(HWND hwnd) { return stateOf<MleState>(hwnd); }

// One change of the text: whatever the document does in between, the owner
// hears one MLN_CHANGE at the end, if the text changed at all.
class ChangeBatch {
public:
    explicit ChangeBatch(HWND hwnd) : hwnd(hwnd)
    {
        if (MleState* s = mle(hwnd))
            ++s->batchDepth;
    }
    ~ChangeBatch()
    {
        MleState* s = mle(hwnd);
        if (!s || --s->batchDepth > 0 || !s->batchChanged)
            return;
        s->batchChanged = false;
        notifyOwner(hwnd, MLN_CHANGE);
    }
    ChangeBatch(const ChangeBatch&) = delete;
    ChangeBatch& operator=(const ChangeBatch&) = delete;

private:
    HWND hwnd;
};

// Each thing the user does (a key, a paste, a drop, an input-method commit)
// is one change.
class MleWidget : public QPlainTextEdit {
public:
    MleWidget(HWND hwnd, QWidget* parent) : QPlainTextEdit(parent), hwnd(hwnd) {}

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        ChangeBatch batch(hwnd);
        // The old keys for the clipboard, whatever the desktop's key scheme.
        Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
        if (e->key() == Qt::Key_Delete && mods == Qt::ShiftModifier)
            cut();
        else if (e->key() == Qt::Key_Insert && mods == Qt::ControlModifier)
            copy();
        else if (e->key() == Qt::Key_Insert && mods == Qt::ShiftModifier)
            paste();
        else {
            QPlainTextEdit::keyPressEvent(e);
            return;
        }
        e->accept();
    }
    void inputMethodEvent(QInputMethodEvent* e) override
    {
        ChangeBatch batch(hwnd);
        QPlainTextEdit::inputMethodEvent(e);
    }
    void dropEvent(QDropEvent* e) override
    {
        ChangeBatch batch(hwnd);
        QPlainTextEdit::dropEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        ChangeBatch batch(hwnd);  // the middle button pastes the selection
        QPlainTextEdit::mouseReleaseEvent(e);
    }
    void insertFromMimeData(const QMimeData* source) override
    {
        ChangeBatch batch(hwnd);
        QPlainTextEdit::insertFromMimeData(source);
    }
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;

private:
    HWND hwnd;
};

void catchUp(MleState& s);

void settleClear(HWND hwnd, MleState& s);

// The user acts on the text as the program left it.
bool MleWidget::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Drop:
        if (MleState* s = mle(hwnd))
            settleClear(hwnd, *s);
        break;
    default:
        break;
    }
    return QPlainTextEdit::event(e);
}

void MleWidget::showEvent(QShowEvent* e)
{
    if (MleState* s = mle(hwnd))
        catchUp(*s);
    QPlainTextEdit::showEvent(e);
}

MleState::~MleState()
{
    // The widget may outlive us for a moment (it is deleted later); it must
    // not keep pointing at the document that goes now.
    if (view)
        view->setDocument(nullptr);
    QObject::disconnect(watch);
    // An editor destroyed with an undo history leaves it for an editor made
    // at once in its place.
    Window* w = win(hwnd);
    if (!w || !w->destroying || !(doc->isUndoAvailable() || doc->isRedoAvailable()))
        return;
    // A fresh layout: the old one still names the widget that goes.
    doc->setDocumentLayout(new QPlainTextDocumentLayout(doc.get()));
    process().editorHistories.park(w->parent, w->id, std::move(doc));
}

// ---- text and positions -------------------------------------------------------

// The document's characters, one per IPT, with every line break as '\n'.
QString rawText(const QTextDocument& doc)
{
    QString t = doc.toRawText();
    for (QChar& c : t)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    return t;
}

LONG textLength(const MleState& s) { return std::max(0, s.doc->characterCount() - 1); }

LONG clampIpt(const MleState& s, LONG ipt) { return std::clamp<LONG>(ipt, 0, textLength(s)); }

// Line ends as the program's bytes use them: CR LF, lone CR or LF.
QString normalizeLineEnds(QString t)
{
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t;
}

// Appends the export bytes of the character group at t[i] (a surrogate pair
// is one group) to out, which has room for them (at most 4), and returns the
// number of units it covers. Paragraph and line separators are line ends.
int encodeAt(const char16_t* t, qsizetype i, qsizetype n, bool crlf, char*& out)
{
    char16_t c = t[i];
    if (c < 0x80 && c != u'\n') {
        *out++ = static_cast<char>(c);
        return 1;
    }
    if (c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
        if (crlf)
            *out++ = '\r';
        *out++ = '\n';
        return 1;
    }
    char32_t cp = c;
    int units = 1;
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(t[i + 1])) {
        cp = QChar::surrogateToUcs4(c, t[i + 1]);
        units = 2;
    } else if (QChar::isSurrogate(c)) {
        cp = 0xFFFD;  // a lone half of a pair has no UTF-8 form
    }
    if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return units;
}

// Export bytes of the units of u (n in all) from i up to `to`: whole
// character groups only, and no more than limit bytes, so that a character
// that does not fit stays for the next export. They are written to out
// unless it is NULL. Returns their number; i is left behind them.
size_t encodeRange(const char16_t* u, qsizetype n, qsizetype& i, qsizetype to, bool crlf,
                   char* out, size_t limit = SIZE_MAX)
{
    size_t counted = 0;
#if defined(__SSE2__)
    const __m128i nonAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i lineFeed = _mm_set1_epi16(0x000A);
#endif
    while (i < to) {
        // Plain ASCII without line ends, eight units at a time and then
        // four: most notes are mostly that.
#if defined(__SSE2__)
        while (to - i >= 8 && limit - counted >= 8) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i));
            __m128i plain = _mm_andnot_si128(_mm_cmpeq_epi16(v, lineFeed),
                                             _mm_cmpeq_epi16(_mm_and_si128(v, nonAscii),
                                                             _mm_setzero_si128()));
            if (_mm_movemask_epi8(plain) != 0xFFFF)
                break;
            if (out)
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + counted), _mm_packus_epi16(v, v));
            counted += 8;
            i += 8;
        }
#endif
        while (to - i >= 4 && limit - counted >= 4) {
            uint64_t q;
            std::memcpy(&q, u + i, sizeof q);
            uint64_t lf = q ^ 0x000A000A000A000Aull;
            if ((q & 0xFF80FF80FF80FF80ull) ||
                ((lf - 0x0001000100010001ull) & ~lf & 0x8000800080008000ull))
                break;
            if (out)
                for (int k = 0; k < 4; ++k)
                    out[counted + k] = static_cast<char>(q >> (16 * k));
            counted += 4;
            i += 4;
        }
        if (i >= to)
            break;
        char piece[4];
        char* end = piece;
        int taken = encodeAt(u, i, n, crlf, end);
        size_t size = static_cast<size_t>(end - piece);
        if (size > limit - counted)
            break;
        if (out)
            std::memcpy(out + counted, piece, size);
        counted += size;
        i += taken;
    }
    return counted;
}

const char16_t* units(const QString& t) { return reinterpret_cast<const char16_t*>(t.constData()); }

// The whole text and its export size. A length query and the export that
// follows it (a note fetching its text) read the document once.
const QString& wholeText(MleState& s)
{
    if (!s.exportValid || s.exportCrlf != s.crlf) {
        s.exportText = s.doc->toRawText();
        qsizetype i = 0;
        s.exportSize = encodeRange(units(s.exportText), s.exportText.size(), i,
                                   s.exportText.size(), s.crlf, nullptr);
        s.exportValid = true;
        s.exportCrlf = s.crlf;
    }
    return s.exportText;
}

void forgetExport(MleState& s)
{
    s.exportValid = false;
    s.exportText = QString();
}

// The whole text's export bytes.
std::string exportBytes(MleState& s)
{
    const QString& t = wholeText(s);
    std::string out(s.exportSize, '\0');
    qsizetype i = 0;
    encodeRange(units(t), t.size(), i, t.size(), s.crlf, out.data());
    forgetExport(s);
    return out;
}

QTextCursor currentCursor(MleState& s)
{
    return s.view ? s.view->textCursor() : s.cursor;
}

void setCurrentCursor(MleState& s, const QTextCursor& c)
{
    if (s.view) {
        s.view->setTextCursor(c);
        if (s.layout->deferring())
            s.ensurePending = true;
    } else {
        s.cursor = c;
    }
}

// What was put off while the editor could not be seen is done now, once.
void catchUp(MleState& s)
{
    bool stale = s.layout->catchUp();
    if (s.view && !s.layout->deferring() && (stale || s.ensurePending)) {
        s.ensurePending = false;
        s.view->ensureCursorVisible();
    }
}

// Replaces the selection by text (line ends already '\n'); returns the
// number of IPTs inserted.
LONG replaceSelection(HWND hwnd, MleState& s, const QString& text)
{
    ChangeBatch batch(hwnd);
    QTextCursor c = currentCursor(s);
    c.beginEditBlock();
    c.removeSelectedText();
    int before = c.position();
    c.insertText(text);
    c.endEditBlock();
    if (MleState* again = mle(hwnd))
        setCurrentCursor(*again, c);
    return c.position() - before;
}

// Inserts imported text at `at`, outside the undo history: an import is a
// new text, and undo must not take it apart. The selection keeps its place
// unless it lies behind the insertion point.
LONG insertImported(HWND hwnd, MleState& s, LONG at, const QString& text)
{
    QTextCursor sel = currentCursor(s);
    int anchor = sel.anchor(), pos = sel.position();
    ChangeBatch batch(hwnd);
    s.doc->setUndoRedoEnabled(false);
    QTextCursor c(s.doc.get());
    c.setPosition(at);
    c.insertText(text);
    s.doc->setUndoRedoEnabled(true);
    LONG added = c.position() - at;
    auto shifted = [&](int x) { return x > at ? x + added : x; };
    QTextCursor restored(s.doc.get());
    restored.setPosition(shifted(anchor));
    restored.setPosition(shifted(pos), QTextCursor::KeepAnchor);
    setCurrentCursor(s, restored);
    return added;
}

void replaceAll(HWND hwnd, MleState& s, const QString& text)
{
    ChangeBatch batch(hwnd);
    if (textLength(s) > 0) {
        s.doc->setUndoRedoEnabled(false);
        QTextCursor c(s.doc.get());
        c.select(QTextCursor::Document);
        c.removeSelectedText();
    }
    insertImported(hwnd, s, 0, text);
    setCurrentCursor(s, QTextCursor(s.doc.get()));
}

// The text changed: the owner hears of it now, or at the end of the batch.
void noteChange(HWND hwnd, MleState& s)
{
    s.changed = true;
    if (s.silent)
        return;
    if (s.batchDepth > 0)
        s.batchChanged = true;
    else
        notifyOwner(hwnd, MLN_CHANGE);
}

// A program that gives the editor its text again clears it and imports the
// same text with the refresh off. The clearing is put off so that the same
// text coming back leaves the document, and its layout, as they are.
bool clearLater(MleState& s)
{
    if (s.refreshOff == 0 || !s.view || s.clearPending)
        return false;
    QTextCursor c = currentCursor(s);
    return c.selectionStart() == 0 && c.selectionEnd() == textLength(s) && textLength(s) > 0;
}

// The put-off clearing is done now, without a second report of it.
void settleClear(HWND hwnd, MleState& s)
{
    if (!s.clearPending)
        return;
    s.clearPending = false;
    QTextCursor all(s.doc.get());
    all.select(QTextCursor::Document);
    setCurrentCursor(s, all);
    s.silent = true;
    replaceSelection(hwnd, s, QString());
    if (MleState* again = mle(hwnd))
        again->silent = false;
}

// Whether inserting text (line ends '\n') into an empty document gives
// exactly the document's present contents.
bool sameText(const QTextDocument& doc, const QString& text)
{
    QString raw = doc.toRawText();
    if (raw.size() != text.size())
        return false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QChar want = text[i] == u'\n' ? QChar(QChar::ParagraphSeparator) : text[i];
        if (raw[i] != want)
            return false;
    }
    return true;
}

// ---- messages -------------------------------------------------------------------

// Reports the document's changes to the owner (MLN_CHANGE) and keeps
// MLM_QUERYCHANGED's flag.
void watchDocument(HWND hwnd, MleState& s)
{
    s.watch = QObject::connect(s.doc.get(), &QTextDocument::contentsChange, s.doc.get(),
                               [hwnd](int, int removed, int added) {
                                   MleState* s = mle(hwnd);
                                   if (s)
                                       forgetExport(*s);
                                   if (s && (removed || added))
                                       noteChange(hwnd, *s);
                               });
}

MRESULT create(HWND hwnd, Window* w)
{
    auto s = std::make_unique<MleState>();
    s->hwnd = hwnd;
    s->doc = std::make_unique<QTextDocument>();
    s->layout = new MleLayout(s->doc.get());
    s->doc->setDocumentLayout(s->layout);
    s->doc->setUndoRedoEnabled(false);
    s->doc->setPlainText(normalizeLineEnds(textFromBytes(w->text, CutEnd::Keep)));
    s->doc->setUndoRedoEnabled(true);
    s->cursor = QTextCursor(s->doc.get());
    s->wrap = (w->style & MLS_WORDWRAP) != 0;
    MleState* st = attachState(w, std::move(s));
    watchDocument(hwnd, *st);
    return nullptr;
}

void showWrap(MleState& s)
{
    if (s.view)
        s.view->setLineWrapMode(s.wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// An editor made in place of one destroyed a moment ago (same parent, same
// id) takes over the old document with its undo history, once the program
// has given it the same text and before it has a history of its own. A
// different text never gets the old history.
void adoptPredecessor(HWND hwnd, MleState& s)
{
    Window* w = win(hwnd);
    if (!w || s.doc->isUndoAvailable() || s.doc->isRedoAvailable())
        return;
    QString text;
    bool textRead = false;
    std::unique_ptr<QTextDocument> doc = process().editorHistories.take(
        w->parent, w->id, [&](const QTextDocument& old) {
            if (!textRead) {
                text = rawText(*s.doc);
                textRead = true;
            }
            return rawText(old) == text;
        });
    if (!doc)
        return;
    QTextCursor sel = currentCursor(s);
    int anchor = sel.anchor(), pos = sel.position();
    QObject::disconnect(s.watch);
    forgetExport(s);
    std::unique_ptr<QTextDocument> mine = std::move(s.doc);
    s.doc = std::move(doc);
    // The old layout goes with this editor's own document.
    s.layout = new MleLayout(s.doc.get());
    s.doc->setDocumentLayout(s.layout);
    s.layout->view = s.view.data();
    s.layout->held = s.refreshOff > 0;
    if (s.view) {
        s.view->setDocument(s.doc.get());
        s.doc->setDefaultFont(s.view->font());
        showWrap(s);
    }
    QTextCursor c(s.doc.get());
    c.setPosition(anchor);
    c.setPosition(pos, QTextCursor::KeepAnchor);
    setCurrentCursor(s, c);
    watchDocument(hwnd, s);
}

QWidget* makeWidget(Window* w, QWidget* parent)
{
    auto* s = static_cast<MleState*>(w->kindData);
    if (!s)
        return nullptr;
    auto* view = new MleWidget(w->hwnd, parent);
    view->setFrameShape(QFrame::NoFrame);
    view->setDocument(s->doc.get());
    view->setTextCursor(s->cursor);
    view->setVerticalScrollBarPolicy((w->style & MLS_VSCROLL) ? Qt::ScrollBarAlwaysOn
                                                             : Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy((w->style & MLS_HSCROLL) ? Qt::ScrollBarAlwaysOn
                                                               : Qt::ScrollBarAlwaysOff);
    view->setReadOnly((w->style & MLS_READONLY) != 0);
    view->setUpdatesEnabled(s->refreshOff == 0);
    applyFocusPolicy(view, w->style);
    nameAfterFrame(w, view);
    s->view = view;
    s->layout->view = view;
    QObject::connect(view, &QPlainTextEdit::cursorPositionChanged, view, [hwnd = w->hwnd] {
        if (MleState* st = mle(hwnd))
            st->layout->keepCaretParagraphShaped();
    });
    showWrap(*s);
    showPresParams(w, view, view->viewport());
    return view;
}

MRESULT setSel(MleState& s, LONG anchor, LONG cursor)
{
    QTextCursor c(s.doc.get());
    c.setPosition(clampIpt(s, anchor));
    c.setPosition(clampIpt(s, cursor), QTextCursor::KeepAnchor);
    setCurrentCursor(s, c);
    if (s.view && !s.layout->deferring())
        s.view->ensureCursorVisible();
    return MRFROMLONG(TRUE);
}

MRESULT querySel(MleState& s, ULONG which)
{
    QTextCursor c = currentCursor(s);
    switch (which) {
    case MLFQS_MINSEL: return MRFROMLONG(c.selectionStart());
    case MLFQS_MAXSEL: return MRFROMLONG(c.selectionEnd());
    case MLFQS_ANCHORSEL: return MRFROMLONG(c.anchor());
    case MLFQS_CURSORSEL: return MRFROMLONG(c.position());
    default: return MRFROMLONG(c.selectionStart());
    }
}

MRESULT clearSelection(HWND hwnd, MleState& s)
{
    QTextCursor c = currentCursor(s);
    LONG n = c.selectionEnd() - c.selectionStart();
    if (n > 0 && clearLater(s)) {
        s.clearPending = true;
        setCurrentCursor(s, QTextCursor(s.doc.get()));
        noteChange(hwnd, s);
    } else if (n > 0) {
        replaceSelection(hwnd, s, QString());
    }
    return MRFROMLONG(n);
}

MRESULT insertText(HWND hwnd, MleState& s, const char* text)
{
    QString t = normalizeLineEnds(
        textFromBytes(text ? text : "", text ? std::strlen(text) : 0, CutEnd::Keep));
    if (t.isEmpty() && !currentCursor(s).hasSelection())
        return MRFROMLONG(0);
    return MRFROMLONG(replaceSelection(hwnd, s, t));
}

MRESULT setImportExport(MleState& s, MPARAM buffer, MPARAM size)
{
    s.buffer = static_cast<char*>(buffer);
    s.bufferSize = LONGFROMMP(size);  // all 32 bits: 64 KiB and more pass whole
    return MRFROMLONG(s.buffer != nullptr);
}

MRESULT importText(HWND hwnd, MleState& s, PIPT position, ULONG count)
{
    if (!s.buffer || !position)
        return MRFROMLONG(0);
    ULONG n = std::min(count, s.bufferSize);
    QString t = normalizeLineEnds(textFromBytes(s.buffer, n, CutEnd::Keep));
    if (s.clearPending) {
        if (sameText(*s.doc, t)) {
            // As after a new text: caret at the start, nothing to undo.
            s.clearPending = false;
            s.doc->setUndoRedoEnabled(false);
            s.doc->setUndoRedoEnabled(true);
            setCurrentCursor(s, QTextCursor(s.doc.get()));
            noteChange(hwnd, s);
            *position = textLength(s);
            return MRFROMLONG(n);
        }
        settleClear(hwnd, s);
    }
    LONG at = clampIpt(s, *position);
    LONG added = insertImported(hwnd, s, at, t);
    *position = at + added;
    if (MleState* again = mle(hwnd))
        adoptPredecessor(hwnd, *again);
    return MRFROMLONG(n);
}

MRESULT exportText(MleState& s, PIPT position, PULONG count)
{
    if (!s.buffer || !position || !count)
        return MRFROMLONG(0);
    ULONG limit = std::min(*count, s.bufferSize);
    // A note fetching its text exports it whole after asking its length:
    // the text read for the length serves, and pieces share it too.
    const QString& t = wholeText(s);
    qsizetype i = clampIpt(s, *position);
    size_t n = encodeRange(units(t), t.size(), i, t.size(), s.crlf, s.buffer, limit);
    *position = static_cast<IPT>(i);
    if (i >= t.size())
        forgetExport(s);
    *count -= static_cast<ULONG>(n);
    return MRFROMLONG(n);
}

MRESULT formatTextLength(MleState& s, LONG start, LONG count)
{
    qsizetype from = clampIpt(s, start);
    if (from == 0 && count < 0) {
        wholeText(s);
        return MRFROMLONG(s.exportSize);
    }
    QString t = s.doc->toRawText();
    qsizetype to = count < 0 ? t.size() : std::min<qsizetype>(t.size(), from + count);
    return MRFROMLONG(encodeRange(units(t), t.size(), from, to, s.crlf, nullptr));
}

MRESULT search(HWND hwnd, MleState& s, ULONG options, PMLE_SEARCHDATA sd)
{
    if (!sd || !sd->pchFind)
        return MRFROMLONG(FALSE);
    size_t cch = sd->cchFind >= 0 ? static_cast<size_t>(sd->cchFind) : std::strlen(sd->pchFind);
    QString needle = normalizeLineEnds(textFromBytes(sd->pchFind, cch, CutEnd::Keep));
    if (needle.isEmpty())
        return MRFROMLONG(FALSE);  // an empty text matches nowhere
    QString hay = rawText(*s.doc);
    qsizetype start = clampIpt(s, sd->iptStart);
    qsizetype stop = sd->iptStop < 0 ? hay.size() : clampIpt(s, sd->iptStop);
    Qt::CaseSensitivity cs = (options & MLFSEARCH_CASESENSITIVE) ? Qt::CaseSensitive
                                                                 : Qt::CaseInsensitive;
    qsizetype at = hay.indexOf(needle, start, cs);
    if (at < 0 || at + needle.size() > stop)
        return MRFROMLONG(FALSE);
    sd->iptStart = static_cast<LONG>(at);
    sd->cchFound = static_cast<USHORT>(needle.size());  // in IPTs
    if (options & MLFSEARCH_SELECTMATCH)
        setSel(s, static_cast<LONG>(at), static_cast<LONG>(at + needle.size()));
    return MRFROMLONG(TRUE);
}

MRESULT undo(HWND hwnd, MleState& s)
{
    if (!s.doc->isUndoAvailable())
        return MRFROMLONG(FALSE);
    ChangeBatch batch(hwnd);
    QTextCursor c = currentCursor(s);
    s.doc->undo(&c);
    if (MleState* again = mle(hwnd))
        setCurrentCursor(*again, c);
    return MRFROMLONG(TRUE);
}

QString selectedText(MleState& s)
{
    QString t = currentCursor(s).selectedText();
    for (QChar& c : t)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    return t;
}

// The desktop's clipboard, shared with other programs.
MRESULT copySelection(MleState& s)
{
    QString t = selectedText(s);
    if (t.isEmpty())
        return MRFROMLONG(FALSE);
    QGuiApplication::clipboard()->setText(t);
    return MRFROMLONG(TRUE);
}

MRESULT cutSelection(HWND hwnd, MleState& s)
{
    if (!copySelection(s))
        return MRFROMLONG(FALSE);
    replaceSelection(hwnd, s, QString());
    return MRFROMLONG(TRUE);
}

MRESULT paste(HWND hwnd, MleState& s)
{
    QString t = normalizeLineEnds(QGuiApplication::clipboard()->text());
    if (t.isEmpty())
        return MRFROMLONG(FALSE);
    replaceSelection(hwnd, s, t);
    return MRFROMLONG(TRUE);
}

MRESULT setFormat(MleState& s, ULONG format)
{
    if (format != MLFIE_CFTEXT && format != MLFIE_NOTRANS)
        return MRFROMLONG(FALSE);
    s.crlf = format == MLFIE_CFTEXT;
    return MRFROMLONG(TRUE);
}

MRESULT setWrap(MleState& s, bool on)
{
    s.wrap = on;
    showWrap(s);
    return MRFROMLONG(TRUE);
}

MRESULT setRefresh(MleState& s, bool on)
{
    if (on)
        s.refreshOff = std::max(0, s.refreshOff - 1);
    else
        ++s.refreshOff;
    s.layout->held = s.refreshOff > 0;
    if (s.view)
        s.view->setUpdatesEnabled(s.refreshOff == 0);
    catchUp(s);
    return MRFROMLONG(TRUE);
}

MRESULT setChanged(MleState& s, bool on)
{
    bool old = s.changed;
    s.changed = on;
    return MRFROMLONG(old);
}

MRESULT queryWindowParams(Window* w, MleState& s)
{
    w->text = exportBytes(s);
    return MRFROMLONG(TRUE);
}

MRESULT setWindowParams(HWND hwnd, Window* w, MleState& s)
{
    replaceAll(hwnd, s, normalizeLineEnds(textFromBytes(w->text, CutEnd::Keep)));
    if (MleState* again = mle(hwnd))
        adoptPredecessor(hwnd, *again);
    return MRFROMLONG(TRUE);
}

MRESULT presParamChanged(Window* w, MleState& s)
{
    if (s.view)
        showPresParams(w, s.view, s.view->viewport());
    return nullptr;
}

MRESULT mleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Window* w = win(hwnd);
    if (!w)
        return nullptr;
    if (msg == WM_CREATE)
        return create(hwnd, w);
    MleState* s = mle(hwnd);
    if (!s)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    if (s->clearPending && msg != MLM_SETIMPORTEXPORT && msg != MLM_IMPORT) {
        settleClear(hwnd, *s);
        if (!(s = mle(hwnd)))
            return nullptr;
    }
    switch (msg) {
    case MLM_SETSEL: return setSel(*s, LONGFROMMP(mp1), LONGFROMMP(mp2));
    case MLM_QUERYSEL: return querySel(*s, SHORT1FROMMP(mp1));
    case MLM_CLEAR: return clearSelection(hwnd, *s);
    case MLM_INSERT: return insertText(hwnd, *s, static_cast<const char*>(mp1));
    case MLM_SETIMPORTEXPORT: return setImportExport(*s, mp1, mp2);
    case MLM_IMPORT: return importText(hwnd, *s, static_cast<PIPT>(mp1), LONGFROMMP(mp2));
    case MLM_EXPORT: return exportText(*s, static_cast<PIPT>(mp1), static_cast<PULONG>(mp2));
    case MLM_QUERYFORMATTEXTLENGTH:
        return formatTextLength(*s, static_cast<LONG>(LONGFROMMP(mp1)),
                                static_cast<LONG>(LONGFROMMP(mp2)));
    case MLM_QUERYTEXTLENGTH: return MRFROMLONG(textLength(*s));
    case MLM_SEARCH: return search(hwnd, *s, LONGFROMMP(mp1), static_cast<PMLE_SEARCHDATA>(mp2));
    case MLM_UNDO: return undo(hwnd, *s);
    case MLM_QUERYUNDO: return MRFROMLONG(s->doc->isUndoAvailable() ? TRUE : FALSE);
    case MLM_CUT: return cutSelection(hwnd, *s);
    case MLM_COPY: return copySelection(*s);
    case MLM_PASTE: return paste(hwnd, *s);
    case MLM_FORMAT: return setFormat(*s, SHORT1FROMMP(mp1));
    case MLM_SETWRAP: return setWrap(*s, SHORT1FROMMP(mp1) != 0);
    case MLM_QUERYWRAP: return MRFROMLONG(s->wrap ? TRUE : FALSE);
    // The text always follows the window's size.
    case MLM_SETFORMATRECT: return MRFROMLONG(TRUE);
    case MLM_DISABLEREFRESH: return setRefresh(*s, false);
    case MLM_ENABLEREFRESH: return setRefresh(*s, true);
    case MLM_QUERYCHANGED: return MRFROMLONG(s->changed ? TRUE : FALSE);
    case MLM_SETCHANGED: return setChanged(*s, SHORT1FROMMP(mp1) != 0);
    case WM_QUERYWINDOWPARAMS: return queryWindowParams(w, *s);
    case WM_SETWINDOWPARAMS: return setWindowParams(hwnd, w, *s);
    case WM_PRESPARAMCHANGED: return presParamChanged(w, *s);
    // Kept here: a program that wants them subclasses the editor.
    case WM_BEGINDRAG:
    case WM_CONTEXTMENU: return nullptr;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

void registerMleClass()
{
    registerSystemClass(WC_MLE, mleProc, 0, 0, makeWidget);
}

}  // namespace pm
