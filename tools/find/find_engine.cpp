/*
 * Runs find, mark-all and replace against one editor's selection, and loads and saves the search
 * options and histories under one ini section. Each command first places the caret with position,
 * then searchOnce looks for one match and selects it, so the selection itself carries the progress
 * from one search to the next. FEmptyAt is the other state carried between searches: it remembers
 * a zero-length match so that the following search can move off it. A command may change the
 * caller's Origin, which decides where the next command begins.
 */
#include "tools/find/find_engine.h"

#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_messages.h"
#include "editor/text/edit_core.h"
#include "platform/ini_file.h"
#include "platform/ini_lists.h"
#include "platform/message_dlg.h"
#include "platform/translation.h"
#include "platform/wait_cursor.h"
#include "shell/common/editor_edits.h"
#include "shell/common/tag_commands.h"
#include "shell/common/tag_text.h"

#include <optional>

namespace orv {

namespace {

const QString Section = QStringLiteral("find");
// Applied both when an entry is added and when a list is read, so an ini file holding more entries
// is cut down on load.
constexpr int HistoryLimit = 20;
// Beyond the end of any text: a backward search from the start starts at the end.
constexpr qint64 BeyondText = 2147483646;

// Painting held back, the shell's undo group, one batch of changes and the
// hourglass, for a Yes to all; released on every way out of the run. The batch
// colours the changed rows once at its end, not after every replacement.
class TReplaceLock {
public:
    explicit TReplaceLock(TSyntaxEditor &editor) : FEditor(editor)
    {
        // Taken in the order painting, undo group, batch; the destructor releases them in reverse.
        FEditor.Lines().BeginUpdate();
        const TUndoStack *log = FEditor.Core().GetUndoStack();
        // When an undo group is already open, FGroup stays empty and the replacements fall under
        // the open one.
        if (log && !log->GroupOpen)
            FGroup.emplace(FEditor.Core(), ShellUndoGroup);
        FBatch.emplace(FEditor.Core());
    }
    ~TReplaceLock()
    {
        FBatch.reset();
        FGroup.reset();
        FEditor.Lines().EndUpdate();
    }
    // The normal way out: the batch's colouring pass may raise to the caller here.
    void End()
    {
        // Ending the batch here lets an exception reach the caller as an ordinary one; raised from
        // the destructor it would end the program.
        if (FBatch)
            FBatch->End();
    }
    TReplaceLock(const TReplaceLock &) = delete;
    TReplaceLock &operator=(const TReplaceLock &) = delete;

private:
    TSyntaxEditor &FEditor;
    std::optional<TUndoGroupScope> FGroup;
    std::optional<TEditBatchScope> FBatch;
    // As a member it goes after the destructor's body, so the hourglass lasts until painting has
    // been released.
    TWaitCursor FCursor;
};

} // namespace

quint16 FindFlags(const TFindOptions &options)
{
    return SearchFlags(options.RegExp, options.MatchCase, options.WholeWords, false);
}

// Forward searches start at the end of the selection, so a match that is still selected is not
// found again. Backward ones start at its beginning, and regular expressions one character
// earlier: a selection at 10 gives 9, and 0 stays 0. Any Origin other than foFromStart goes on
// from the selection.
void TFindEngine::position(TFindOptions &options, bool backward)
{
    if (options.Origin == foFromStart) {
        if (backward)
            FEditor.SetSelStart(BeyondText);
        else {
            FEditor.SetSelStart(0);
            // A length left over would make the forward branch below start at its end instead of
            // at 0.
            FEditor.SetSelLength(0);
        }
    }
    if (backward) {
        FEditor.SetSelLength(0);
        if (options.RegExp)
            FEditor.SetSelStart(std::max<qint64>(0, FEditor.SelStart() - 1));
    } else {
        FEditor.SetSelStart(FEditor.SelEnd());
    }
}

// After an empty match the next search starts one character on, or there is none.
bool TFindEngine::stepPastEmpty(bool backward)
{
    // The step applies only while the caret still stands, with nothing selected, on the remembered
    // match. If the caret has moved, the search goes from where it is.
    if (FEmptyAt < 0 || FEditor.SelLength() != 0 || FEditor.SelStart() != FEmptyAt)
        return true;
    const qint64 next = FEmptyAt + (backward ? -1 : 1);
    FEmptyAt = -1;
    // Stepping back from 0 gives -1 and ends the search. Forward, the position just after the last
    // character is still allowed, since an empty match can lie there.
    if (next < 0 || next > FEditor.Store().CharCount())
        return false;
    FEditor.SetSelStart(next);
    FEditor.SetSelLength(0);
    return true;
}

// On success the match is left selected and FEmptyAt is set or cleared for the next call. On
// failure start and length keep the caller's values, so they may be read only after true.
bool TFindEngine::searchOnce(const TFindOptions &options, bool backward, qint64 &start, qint64 &length)
{
    if (!stepPastEmpty(backward))
        return false;
    quint16 flags = FindFlags(options);
    if (backward)
        flags |= 0x80;
    int found = -1;
    if (!FEditor.SearchText(options.FindText, found, flags) || found < 0)
        return false;
    start = found;
    // For a regular expression the last sub-expression value serves as the end offset of the
    // match: a start of 10 and a value of 14 give length 4. A value below the start counts as an
    // empty match.
    if (options.RegExp)
        length = std::max<qint64>(0, FEditor.GetSubExpression(quint8(FEditor.GetSubExpressionCount())) - start);
    else
        length = options.FindText.size();
    FEditor.SetSelStart(start);
    FEditor.SetSelLength(length);
    FEmptyAt = length == 0 ? start : -1;
    return true;
}

TFindOutcome TFindEngine::FindNext(TFindOptions &options)
{
    TFindOutcome outcome;
    const bool fromStart = options.Origin == foFromStart;
    qint64 start = 0, length = 0;
    bool found = false;
    {
        // The steps to the hit scroll, notify and repaint once.
        TSyntaxEditor::TSelectionSteps steps(FEditor);
        position(options, options.Backward);
        found = searchOnce(options, options.Backward, start, length);
    }
    if (!found) {
        FHost.Status(Translate(QStringLiteral("Not found")));
        FHost.Beep();
        // The next attempt begins at the start of the text, or at its end when searching backward.
        options.Origin = foFromStart;
        outcome.StartOver = true;
        return outcome;
    }
    FHost.Status(QString());
    // Without this, every further call would find the first match again.
    if (fromStart)
        options.Origin = foFromCursor;
    outcome.Found = true;
    return outcome;
}

TFindOutcome TFindEngine::MarkAll(TFindOptions &options)
{
    TFindOutcome outcome;
    outcome.Close = true;
    // The loop moves the selection and may scroll, so both are kept here and put back after it.
    const qint64 selStart = FEditor.SelStart(), selEnd = FEditor.SelEnd();
    const int topLine = EditorMsg::GetTopLine(FEditor);
    withLinesLocked(FEditor, [&] {
        // The whole text is marked whatever origin was chosen; after the first hit the search goes
        // on from the cursor.
        options.Origin = foFromStart;
        qint64 lastStart = -1, lastLength = -1;
        for (;;) {
            position(options, options.Backward);
            qint64 start = 0, length = 0;
            if (!searchOnce(options, options.Backward, start, length))
                break;
            options.Origin = foFromCursor;
            // The same match twice running means the search no longer advances, and the loop would
            // never end.
            if (start == lastStart && length == lastLength)
                break;
            lastStart = start;
            lastLength = length;
            int track = 0;
            // A range that already has a track gets no second one, but still counts as a match.
            if (!FEditor.FindTrack(start, length, track))
                FEditor.AddTrack(start, length, 1);
            ++outcome.Count;
        }
        FEditor.SetSelection(selStart, selEnd);
        EditorMsg::SetTopLine(FEditor, topLine);
    });
    // The selection has been restored, so a remembered empty match no longer belongs to the caret.
    FEmptyAt = -1;
    FHost.Status(QString::number(outcome.Count) + Translate(QStringLiteral(" matches")));
    if (outcome.Count == 0)
        FHost.Beep();
    outcome.Found = outcome.Count > 0;
    return outcome;
}

TFindOutcome TFindEngine::Replace(TFindOptions &options, bool all)
{
    TFindOutcome outcome;
    // mrYes here only means that the question is still to be asked; mrYesToAll skips it. Whether
    // the run goes on after one replacement is decided by all.
    int answer = options.Confirm ? mrYes : mrYesToAll;
    const bool inSelection = options.Origin == foInSelection;
    // A run within the selection goes forward from its beginning, whatever direction is set.
    const bool backward = options.Backward && !inSelection;
    int track = 0;
    if (inSelection) {
        // The track stands for the selection while replacements change the text, so its bounds are
        // read afresh for each match.
        track = FEditor.AddTrack(FEditor.SelStart(), FEditor.SelEnd() - FEditor.SelStart(), 3);
        FEditor.SetSelLength(0);
    }
    std::optional<TReplaceLock> lock;
    const auto dropTrack = [&] {
        if (track && FEditor.IsTrack(track))
            FEditor.DeleteTrack(track);
        track = 0;
    };
    if (answer == mrYesToAll)
        lock.emplace(FEditor);
    bool visible = true, first = true, cancelled = false;
    // An empty match remembered from an earlier find must not be stepped over here, as it may be
    // the one to replace.
    FEmptyAt = -1;
    for (;;) {
        // Only the first search is positioned. Later ones go on from the caret left by the
        // previous replacement or refusal; positioning again with foFromStart would return to the
        // start each time.
        if (first) {
            TFindOptions positioned = options;
            if (inSelection)
                positioned.Origin = foFromCursor;
            position(positioned, backward);
            first = false;
        }
        qint64 start = 0, length = 0;
        if (!searchOnce(options, backward, start, length))
            break;
        // A match counts only when it lies wholly inside the selection's track.
        if (inSelection && (!FEditor.IsTrack(track) || start < FEditor.GetTrackStart(track) ||
                            start + length > FEditor.GetTrackEnd(track))) {
            FEditor.SetSelLength(0);
            cancelled = true;
            break;
        }
        if (visible)
            FHost.Status(QString());
        visible = false;
        QString replacement = options.ReplaceText;
        // Expanded before the text changes, while the editor still holds the sub-expressions of
        // this match.
        if (options.RegExp)
            replacement = ExpandReplaceTemplate(FEditor, options.ReplaceText);
        FEditor.SetSelStart(start);
        FEditor.SetSelLength(length);
        if (answer != mrYesToAll) {
            answer = FHost.Ask(Translate(QStringLiteral("Replace with \"")) + replacement + QStringLiteral("\"?"));
            if (answer == mrYesToAll) {
                lock.emplace(FEditor);
                // Yes to all also turns a single replace into a run over the remaining matches.
                all = true;
            }
        }
        if (answer == mrCancel) {
            cancelled = true;
            break;
        }
        if (answer == mrYes || answer == mrYesToAll) {
            FEditor.SetSelText(replacement);
            FEditor.SetSelLength(0);
            // Going forward, the caret stays behind the inserted text; going backward, it returns
            // to the front. With three characters inserted at 10 the caret goes from 13 back to
            // 10, so the replacement is not searched again.
            const qint64 inserted = StoredTextLength(replacement);
            if (backward)
                FEditor.SetSelStart(std::max<qint64>(0, FEditor.SelStart() - inserted));
            ++outcome.Count;
            // Must equal the caret position, or stepPastEmpty ignores it and the same empty match
            // comes back for ever. An empty match at 10 replaced by three characters gives 13
            // going forward, so the next search starts at 14.
            FEmptyAt = length == 0 ? (backward ? start : start + inserted) : -1;
        } else {
            FEditor.SetSelStart(backward ? FEditor.SelStart() : FEditor.SelEnd());
            FEmptyAt = length == 0 ? FEditor.SelStart() : -1;
        }
        // Reaching the end of the selection is a normal finish that reports the count, unlike a
        // hit found beyond it, which leaves by the cancelled path.
        if (inSelection && (!FEditor.IsTrack(track) || FEditor.SelStart() >= FEditor.GetTrackEnd(track)))
            break;
        if (!all)
            break;
    }
    if (lock)
        lock->End();
    lock.reset();
    dropTrack();
    FEmptyAt = -1;
    // visible turns false at the first accepted match, so Found is true even when every
    // replacement was refused.
    outcome.Found = !visible;
    if (cancelled) {
        outcome.Close = true;
        return outcome;
    }
    if (visible) {
        FHost.Status(Translate(QStringLiteral("Not found")));
        FHost.Beep();
        options.Origin = foFromStart;
        outcome.StartOver = true;
        return outcome;
    }
    FHost.Status(QString::number(outcome.Count) + Translate(QStringLiteral(" replacements")));
    outcome.Close = true;
    return outcome;
}

void AddToHistory(QStringList &history, const QString &text)
{
    if (text.isEmpty()) {
        const qsizetype last = history.lastIndexOf(QString());
        if (last >= 0)
            history.removeAt(last);
    } else {
        // Walking from the end keeps the indexes still to be visited valid after a removal. Adding
        // "foo" to "Foo", "bar" gives "foo", "bar": the newest spelling stays.
        for (qsizetype i = history.size() - 1; i >= 0; --i)
            if (history[i].compare(text, Qt::CaseInsensitive) == 0)
                history.removeAt(i);
    }
    history.prepend(text);
    while (history.size() > HistoryLimit)
        history.removeLast();
}

namespace {

QStringList readHistory(const TIniFile &ini, const QString &prefix)
{
    QStringList list;
    LoadStringList(list, ini, Section, prefix);
    while (list.size() > HistoryLimit)
        list.removeLast();
    return list;
}

int readTag(const TIniFile &ini, const QString &key)
{
    const int tag = ini.ReadInteger(Section, key, 1);
    // Values outside 1 to 3 fall back to 1, so a stored 7 reads as 1.
    return tag >= 1 && tag <= 3 ? tag : 1;
}

} // namespace

// Missing keys yield the same defaults as a fresh TFindSettings.
TFindSettings ReadFindSettings(const TIniFile &ini)
{
    TFindSettings s;
    s.Finds = readHistory(ini, QStringLiteral("lastsword"));
    s.Replaces = readHistory(ini, QStringLiteral("lastrword"));
    s.Dirs = readHistory(ini, QStringLiteral("lastdirs"));
    s.Where = readTag(ini, QStringLiteral("where"));
    s.Origin = readTag(ini, QStringLiteral("origin"));
    s.Confirm = ini.ReadBool(Section, QStringLiteral("confirm"), true);
    s.MatchCase = ini.ReadBool(Section, QStringLiteral("matchcase"), false);
    s.Recursive = ini.ReadBool(Section, QStringLiteral("recursive"), false);
    s.WholeWords = ini.ReadBool(Section, QStringLiteral("wholewords"), false);
    s.RegExp = ini.ReadBool(Section, QStringLiteral("regexp"), false);
    s.Backwards = ini.ReadBool(Section, QStringLiteral("backwards"), false);
    s.PosLeft = ini.ReadInteger(Section, QStringLiteral("posleft"), 22);
    s.PosTop = ini.ReadInteger(Section, QStringLiteral("postop"), 54);
    return s;
}

void WriteFindOptions(TIniFile &ini, const TFindSettings &s)
{
    SaveStringList(s.Finds, ini, Section, QStringLiteral("lastsword"));
    SaveStringList(s.Replaces, ini, Section, QStringLiteral("lastrword"));
    SaveStringList(s.Dirs, ini, Section, QStringLiteral("lastdirs"));
    ini.WriteInteger(Section, QStringLiteral("where"), s.Where);
    ini.WriteInteger(Section, QStringLiteral("origin"), s.Origin);
    ini.WriteBool(Section, QStringLiteral("confirm"), s.Confirm);
    ini.WriteBool(Section, QStringLiteral("matchcase"), s.MatchCase);
    ini.WriteBool(Section, QStringLiteral("recursive"), s.Recursive);
    ini.WriteBool(Section, QStringLiteral("wholewords"), s.WholeWords);
    ini.WriteBool(Section, QStringLiteral("regexp"), s.RegExp);
    ini.WriteBool(Section, QStringLiteral("backwards"), s.Backwards);
}

void WriteFindPosition(TIniFile &ini, int left, int top)
{
    ini.WriteInteger(Section, QStringLiteral("posleft"), left);
    ini.WriteInteger(Section, QStringLiteral("postop"), top);
}

} // namespace orv
