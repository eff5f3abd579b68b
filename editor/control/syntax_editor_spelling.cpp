// Live spelling marks: the checker attached to the control, the passes over the
// whole text and over the rows a highlighting scan touched, the word parser's
// two reports, the removal of an accepted word's marks, and the checker's
// notifications; also the control's side of the spelling popup.
#include "editor/control/syntax_editor.h"
#include "editor/control/editor_spell_target.h"

#include "editor/scheme/highlight_scan.h"
#include "platform/spell_checker.h"
#include "platform/spell_dialogs.h"
#include "platform/spell_word_parser.h"

#include <QPointer>

// Keeps the misspelling marks in an editor's rows in step with an attached checker. A pass starts
// in CheckSpelling from the top of the text or in UpdateSpelling for the rows of a scan, takes the
// guard in BeginSpellPass and loops over the parser's words in RunSpellPass. Meanwhile the parser
// reports back to the control, which sets WordPos or moves Row on, so this struct is the state
// that loop and reports share. Checker signals restart the marking, drop an accepted word's marks
// or replace a word throughout the text.
struct TLiveSpelling {
    QPointer<orv::TSpellChecker> Checker;
    std::unique_ptr<orv::TEditorSpellParser> Parser;
    std::vector<QMetaObject::Connection> Connections;
    // A recheck is wanted even when no scanned row is flagged; a pass that ends without a
    // correction clears it.
    bool Due = true;
    bool Running = false;
    // The row being checked (-1: none) and the pass's last row (-1: open end).
    int Row = -1;
    int LastRow = -1;
    // Start of the current word within its row, -1 until the parser has reported one; a word
    // without a position is neither marked nor corrected.
    int WordPos = -1;
    int ScanFirst = -1;
    int ScanLast = -1;
    int ScanStart = -1;
};

void TLiveSpellingDeleter::operator()(TLiveSpelling *spelling) const
{
    if (spelling)
        for (const auto &c : spelling->Connections)
            QObject::disconnect(c);
    delete spelling;
}

TLiveSpelling &TCustomSyntaxEditor::Spelling() const
{
    if (!FSpelling)
        FSpelling.reset(new TLiveSpelling);
    return *FSpelling;
}

void TCustomSyntaxEditor::SetSpellChecker(orv::TSpellChecker *checker)
{
    TLiveSpelling &s = Spelling();
    if (s.Checker == checker)
        return;
    for (const auto &c : s.Connections)
        QObject::disconnect(c);
    s.Connections.clear();
    s.Checker = checker;
    if (!checker)
        return;
    s.Connections.push_back(QObject::connect(checker, &orv::TSpellChecker::OptionsChanged, this, [this] {
        if (!FLiveSpelling)
            return;
        // SetLiveSpelling returns at once when the state is unchanged, so it goes off and on again
        // to drop the marks and recheck the rows under the new options.
        SetLiveSpelling(false);
        SetLiveSpelling(true);
    }));
    s.Connections.push_back(QObject::connect(checker, &orv::TSpellChecker::WordAccepted, this,
                                             [this](const QString &word) {
                                                 if (FLiveSpelling)
                                                     RemoveWordMarks(word);
                                             }));
    const auto changeAll = [this](const QString &from, const QString &to) {
        TLiveSpelling &sp = Spelling();
        if (!FLiveSpelling || !sp.Checker || !sp.Checker->ImmediateChangeAll || ReadOnly)
            return;
        sp.Due = true;
        ReplaceWordEverywhere(from, to);
    };
    s.Connections.push_back(QObject::connect(checker, &orv::TSpellChecker::ChangedAll, this, changeAll));
    s.Connections.push_back(QObject::connect(checker, &orv::TSpellChecker::ChangeAllUndone, this,
                                             [changeAll](const QString &from, const QString &to) {
                                                 changeAll(to, from);
                                             }));
}

orv::TSpellChecker *TCustomSyntaxEditor::SpellChecker() const
{
    return FSpelling ? FSpelling->Checker.data() : nullptr;
}

bool TCustomSyntaxEditor::SpellCheckerActive() const
{
    const orv::TSpellChecker *checker = SpellChecker();
    return checker && checker->Loaded() && checker->Active();
}

void TCustomSyntaxEditor::SpellingRecheck() { Spelling().Due = true; }

// The common start of both passes; false when no pass may run.
bool TCustomSyntaxEditor::BeginSpellPass()
{
    TLiveSpelling &s = Spelling();
    if (!s.Checker || !s.Checker->Loaded() || !FLiveSpelling || s.Running)
        return false;
    s.Checker->AlwaysActive = true;
    if (!s.Checker->Active())
        s.Checker->SetActive(true);
    if (!s.Parser)
        s.Parser = std::make_unique<orv::TEditorSpellParser>(
            [this](int row, QString &text) {
                const TTextStore &store = Store();
                if (row < 0 || row >= store.RowCount())
                    return false;
                text = store.RowText(row).toString();
                return true;
            },
            [this](quint32 msg, quintptr wParam) { PerformMessage(msg, wParam, 0); });
    s.Parser->SetRange(0, Store().CharCount());
    // From here on a second pass is refused. A caller that got true has to go on to RunSpellPass,
    // which is what clears the flag.
    s.Running = true;
    return true;
}

void TCustomSyntaxEditor::FreeRowSpelling(int row)
{
    TTextStore &store = Store();
    store.SetRowMarks(row, nullptr);
    store.SetRowFlags(row, quint16(store.RowFlags(row) | rfRepaint));
}

// Gives the id of the group being recorded, or else of the last one closed: -1 without an undo
// log, 0 when nothing is at the cursor or the entry there does not end a group. RunSpellPass
// corrects a word only when this is the typing group or there is no log.
int TCustomSyntaxEditor::LatestUndoGroup() const
{
    const TUndoStack *log = FCore->GetUndoStack();
    if (!log)
        return -1;
    if (log->GroupOpen)
        return log->GroupId;
    const auto node = log->Cursor();
    if (node == TUndoStack::None)
        return 0;
    const TUndoEntry &top = log->Item(node);
    return top.IsGroupMarker(umGroupEnd) ? int(top.P2) : 0;
}

// Needs Row and the parser's start row set to the same row beforehand, and Running set by
// BeginSpellPass. The first row loses its marks here, later rows in SpellNextRow as the parser
// reaches them.
void TCustomSyntaxEditor::RunSpellPass(bool live)
{
    TLiveSpelling &s = Spelling();
    TTextStore &store = Store();
    orv::TSpellChecker &checker = *s.Checker;
    FreeRowSpelling(s.Row);
    s.WordPos = -1;
    s.Parser->Start();
    bool changed = false;
    for (;;) {
        // SpellNextRow sets Row to -1 after the last row, so the loop ends on that as well as on
        // an empty word.
        const QString word = s.Parser->NextWord();
        if (word.isEmpty() || s.Row < 0)
            break;
        if (s.Parser->SkipWord() || checker.IsWordCorrect(word))
            continue;
        if (s.WordPos < 0)
            continue;
        const int length = s.Parser->Word().Length;
        if (live && !ReadOnly) {
            const int group = LatestUndoGroup();
            QString replacement;
            if ((group < 0 || group == ugTyping) && !FCore->UndoSuspended()
                && checker.AutoCorrection(word, replacement) && replacement != word) {
                const qint64 start = store.RowStartOffset(s.Row) + s.WordPos;
                const qint64 caret = FCore->SelCaret();
                // Characters between the word's end and the caret, so that the caret keeps its
                // distance. With a word of 3 at 10, the caret at 14 and a replacement of 5, this
                // is 1 and the caret lands on 16; a caret inside or before the word lands at the
                // replacement's end.
                const qint64 behind = std::max<qint64>(0, caret - (start + length));
                // The pass is closed before the edit, since BeginSpellPass would refuse any scan
                // the edit sets off while Running is set.
                s.Running = false;
                s.Row = -1;
                SetSelection(start, start + length);
                SetSelText(replacement);
                const qint64 after = start + replacement.size() + behind;
                SetSelection(after, after);
                changed = true;
                break;
            }
        }
        if (TLineMarks *marks = store.RowMarks(s.Row)) {
            marks->AddMark(s.WordPos, length, 0);
        } else {
            // The store keeps no empty list: the first mark comes with its list.
            auto first = std::make_unique<TLineMarks>();
            first->AddMark(s.WordPos, length, 0);
            store.SetRowMarks(s.Row, std::move(first));
        }
        store.SetRowFlags(s.Row, quint16(store.RowFlags(s.Row) | rfRepaint));
    }
    // A correction's own edit leaves the text due for the re-scan it queued.
    if (!changed)
        s.Due = false;
    s.Running = false;
    s.Row = -1;
    if (!changed)
        Repaint();
}

void TCustomSyntaxEditor::CheckSpelling()
{
    // The row count is tested before BeginSpellPass, which would otherwise leave Running set with
    // no pass to clear it. Beyond row 0 only rows flagged rfSpellPending are read, so
    // SetLiveSpelling flags them all first.
    if (Store().RowCount() == 0 || !BeginSpellPass())
        return;
    TLiveSpelling &s = Spelling();
    s.Parser->SetStartRow(0);
    s.Row = 0;
    s.LastRow = -1;
    RunSpellPass(false);
}

void TCustomSyntaxEditor::SpellRows(int firstRow, int lastRow, int startIndex)
{
    TLiveSpelling &s = Spelling();
    // Without a usable checker no row is checked: none may stay waiting, or each
    // scan would walk on over all of them.
    if (!s.Checker || !s.Checker->Loaded()) {
        TTextStore &store = Store();
        for (int row = std::max(0, firstRow); row <= lastRow && row < store.RowCount(); ++row)
            store.SetRowFlags(row, quint16(store.RowFlags(row) & ~rfSpellPending));
        return;
    }
    s.ScanFirst = firstRow;
    s.ScanLast = lastRow;
    s.ScanStart = startIndex;
    UpdateSpelling();
}

void TCustomSyntaxEditor::UpdateSpelling()
{
    TLiveSpelling &s = Spelling();
    const TTextStore &store = Store();
    if (s.ScanFirst < 0 || s.ScanFirst >= store.RowCount())
        return;
    // Edits that insert text without a recheck (a paste) leave their rows waiting.
    const int last = std::min(s.ScanLast, store.RowCount() - 1);
    // Due or a single waiting row in the range starts the pass. The first row is then checked
    // whatever its flag, the others just when flagged.
    bool due = s.Due;
    for (int row = s.ScanFirst; !due && row <= last; ++row)
        due = (store.RowFlags(row) & rfSpellPending) != 0;
    if (!due || !BeginSpellPass())
        return;
    // The parser reads from the row the control checks first: the scan's first
    // row, which may lie above the row it was asked to start from.
    s.Parser->SetStartRow(s.ScanFirst);
    s.Row = s.ScanFirst;
    s.LastRow = last;
    RunSpellPass(true);
}

void TCustomSyntaxEditor::SpellWordAt(int index)
{
    if (FSpelling && FSpelling->Running)
        FSpelling->WordPos = index;
}

// Moves Row on in step with the parser when a row is finished. Rows that are not waiting keep
// their marks and are passed with SkipRow. With Row 4, last row 7 and only 7 flagged, rows 5 and 6
// are skipped, then 7 loses its old marks and is read.
void TCustomSyntaxEditor::SpellNextRow()
{
    if (!FSpelling || !FSpelling->Running || FSpelling->Row < 0)
        return;
    TLiveSpelling &s = *FSpelling;
    TTextStore &store = Store();
    s.WordPos = -1;
    const int last = s.LastRow < 0 ? store.RowCount() - 1 : s.LastRow;
    for (;;) {
        // The flag falls only once the row is done with, so a pass broken off by a correction
        // leaves it waiting.
        store.SetRowFlags(s.Row, quint16(store.RowFlags(s.Row) & ~rfSpellPending));
        if (s.Row >= last) {
            s.Row = -1;
            s.Parser->Stop();
            return;
        }
        ++s.Row;
        if (store.RowFlags(s.Row) & rfSpellPending) {
            FreeRowSpelling(s.Row);
            return;
        }
        s.Parser->SkipRow();
    }
}

void TCustomSyntaxEditor::RemoveWordMarks(const QString &word)
{
    TLiveSpelling &s = Spelling();
    s.Due = true;
    if (word.isEmpty())
        return;
    // A mark covers one whole word: the marks whose word is this one, in its
    // letter case, go; a longer word that holds it keeps its mark.
    TTextStore &store = Store();
    for (int row = 0; row < store.RowCount(); ++row) {
        TLineMarks *marks = store.RowMarks(row);
        if (!marks)
            continue;
        const QStringView text = store.RowText(row);
        bool removed = false;
        for (int k = marks->Count() - 1; k >= 0; --k) {
            const TLineMark m = (*marks)[k];
            int pos = 0;
            bool inTag = false;
            orv::TSpellWord w;
            const QStringView marked = text.mid(m.Start, m.Length);
            if (orv::NextSpellWord(marked, pos, inTag, w) && w.Word == word && w.Length == m.Length) {
                marks->RemoveMarksAt(m.Start);
                removed = true;
                // Should more than one mark go at once, k is brought back into the shorter list:
                // with k at 3 and 5 marks cut to 3, k stays 3 and the loop's step takes it to 2,
                // the last index.
                k = std::min(k, marks->Count());
            }
        }
        if (removed)
            store.SetRowFlags(row, quint16(store.RowFlags(row) | rfRepaint));
    }
    Repaint();
}

int TCustomSyntaxEditor::SpellPopup(const QString &word, QPoint at, QString &replacement)
{
    orv::TSpellChecker *checker = SpellChecker();
    if (!checker)
        return 0;
    return orv::ShowSpellPopup(*checker, word, viewport()->mapToGlobal(at), replacement);
}

void TCustomSyntaxEditor::SpellDialogFromSelection()
{
    orv::TSpellChecker *checker = SpellChecker();
    if (!checker)
        return;
    const bool hide = HideSelection;
    // The selection shows the word in question, so it has to stay visible while the dialog has the
    // focus.
    HideSelection = false;
    TEditorSpellTarget target(*this);
    int words = 0;
    const qint64 from = std::min(FCore->SelAnchor(), FCore->SelCaret());
    orv::RunSpellCheck(*checker, target, from, Store().CharCount(), orv::dpUnderSelection, words);
    HideSelection = hide;
}

void TCustomSyntaxEditor::ReplaceWordEverywhere(const QString &word, const QString &replacement)
{
    const qint64 size = Store().CharCount();
    if (word.isEmpty() || size == 0)
        return;
    const qint64 anchor = FCore->SelAnchor();
    const qint64 caret = FCore->SelCaret();
    // The last position is inclusive: 100 characters give 0 to 99, and an empty text is turned
    // away above because it would give -1.
    ReplaceAll(0, int(size - 1), SearchStream(0), true, true, replacement, word);
    const qint64 end = Store().CharCount();
    // The offsets are restored as numbers and cut to the new length: a caret at 95 goes to 90 when
    // the text has shrunk to 90.
    SetSelection(std::min(anchor, end), std::min(caret, end));
}

// ---- the check dialog's view of the control

QString TEditorSpellTarget::Text()
{
    TTextStore &store = FEditor.Store();
    return store.Text(0, store.CharCount());
}

void TEditorSpellTarget::Select(qint64 start, qint64 length)
{
    FEditor.SetSelection(start, start + length);
    FEditor.PerformMessage(EM_SCROLLCARET, 0, 0);
}

void TEditorSpellTarget::Replace(qint64 start, qint64 length, const QString &text)
{
    FEditor.SetSelection(start, start + length);
    FEditor.SetSelText(text);
}

QRect TEditorSpellTarget::ScreenRect()
{
    // The whole control, its scroll bars included.
    return QRect(FEditor.mapToGlobal(QPoint(0, 0)), FEditor.size());
}

QRect TEditorSpellTarget::SelectionScreenRect()
{
    const QPoint p = FEditor.OffsetToPoint(FEditor.SelStart());
    const QPoint q = FEditor.OffsetToPoint(FEditor.SelEnd());
    // The ends may lie on different rows with the second further left, so each side takes its own
    // minimum or maximum, and a line height is added to cover the lower row. Ends at (50,20) and
    // (10,36) with a line height of 16 give corners (10,20) and (51,52).
    const QRect local(QPoint(std::min(p.x(), q.x()), std::min(p.y(), q.y())),
                      QPoint(std::max(p.x(), q.x()) + 1, std::max(p.y(), q.y()) + FEditor.LineHeight()));
    return QRect(FEditor.viewport()->mapToGlobal(local.topLeft()), local.size());
}
