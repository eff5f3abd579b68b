// The control's search interface: the silent search other code runs with a flag
// word, the find and replace dialogs, replacing one by one or all at once, the
// expansion of regular-expression replacement texts, and the read-outs of the
// last match and of the style runs.
#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_search.h"

#include "editor/text/escape_digits.h"
#include "editor/text/text_routines.h"
#include "platform/message_dlg.h"
#include "platform/wait_cursor.h"

#include <QApplication>
#include <QFontDatabase>

#include <algorithm>
#include <vector>

namespace {

constexpr int kTokenTextLimit = 4096;

// The length of text once inserted: each line-end pair becomes one CR.
qsizetype InsertedLength(QStringView text)
{
    qsizetype length = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (IsLineEndPair(text[i].unicode(), text[i + 1].unicode())) {
            --length;
            // Skips the second half of the pair, so that it is not paired again with the next
            // character. The text a, CR, LF, b has size 4 and gives 3.
            ++i;
        }
    }
    return length;
}

} // namespace

// Made on first use and kept, so both dialogs, the silent search and replacing share one state.
// The const window getters test FFind instead of creating it.
TFindReplaceState &TCustomSyntaxEditor::FindState()
{
    if (!FFind)
        FFind = std::make_unique<TFindReplaceState>();
    return *FFind;
}

// Hands out the one stream kept in the state, placed at position. A later call moves the same
// object, so an earlier reference does not keep its place.
TEdStream &TCustomSyntaxEditor::SearchStream(qint64 position)
{
    TFindReplaceState &state = FindState();
    const quint64 version = FCore->Store().Version();
    if (!state.Stream || state.StreamVersion != version || state.Stream->Row() < 0) {
        // Placing it anew takes the text's current size. Otherwise the text is as
        // it was: the stream moves from where the last search left it, near the
        // next, not by way of the first row.
        if (!state.Stream)
            state.Stream = std::make_unique<TEdStream>(FCore.get());
        state.Stream->SetLinePos(0, 0, 0);
        state.StreamVersion = version;
    }
    state.Stream->SetCharPos(position);
    return *state.Stream;
}

// ---- the silent search -----------------------------------------------------------

bool TCustomSyntaxEditor::SearchText(const QString &text, int &foundPos, quint16 flags)
{
    // -1 covers a miss, an error and a call without sfSilent, which opens the find dialog;
    // foundPos is left as it was in those cases.
    const int result = DoSearch(flags, text);
    FindState().LastSearchText = text;
    if (result == -1)
        return false;
    foundPos = (flags & sfRegex) ? GetSubExpression(0) : result;
    return true;
}

// Searches forward from the selection's end or backward from its start. A regular-expression hit
// is selected and remembered in LastFound, while the plain branch just returns the offset. The
// result is the first offset of the hit or -1.
int TCustomSyntaxEditor::DoSearch(int flags, const QString &text)
{
    TFindReplaceState &state = FindState();
    state.SearchFlags = flags;
    state.RegexMode = (flags & sfRegex) != 0;
    const qint64 length = FCore->Store().CharCount();
    if (length == 0)
        return -1;
    if (!(flags & sfSilent)) {
        OpenFindDialog(text);
        return -1;
    }
    // Nothing to look for: nothing found, nothing changed.
    if (text.isEmpty())
        return -1;
    const bool backward = (flags & sfBackward) != 0;
    const auto [start, end] = FCore->SelRange();
    // No room left in the direction of the search: with 100 characters and a selection ending at
    // 100, a forward search stops here.
    if ((backward && start == 0) || (!backward && end >= length))
        return -1;
    TEdStream &stream = SearchStream(backward ? start : end);
    state.LastSearchText = text;

    if (state.RegexMode) {
        try {
            if (FREParser->Compile(text)) {
                if (FREParser->Execute(stream, !backward)) {
                    // Position 0 is the start of the match and position MatchCount its end; those
                    // between divide it into the parts that MatchText returns.
                    const qint64 first = FREParser->GetPosition(0);
                    const qint64 last = FREParser->GetPosition(FREParser->MatchCount());
                    SelectionMessage(first, last, false);
                    state.LastFound = first;
                    return int(first);
                }
                if (FREParser->ErrorCode() != 0)
                    ShowRegexError();
            } else {
                ShowRegexError();
            }
        } catch (const ESyntaxEditor &) {
            ShowRegexError();
        }
        return -1;
    }
    // The last valid offset is length - 1, and a result at or past length stands for a miss.
    const qint64 found = FindPlainText(*this, stream, length - 1, *FSearchCache, flags & sfWholeWord,
                                       flags & sfMatchCase, backward, start, text);
    return found >= length ? -1 : int(found);
}

int TCustomSyntaxEditor::GetSubExpressionCount() const
{
    return FREParser->MatchCount();
}

int TCustomSyntaxEditor::GetSubExpression(quint8 index) const
{
    // An index past the last position is brought down to it: with MatchCount 2, index 9 gives
    // position 2, the end of the match.
    return int(FREParser->GetPosition(std::min<int>(index, FREParser->MatchCount())));
}

// Widens offset to the run of characters with the same style byte. An offset without a style gives
// an empty text and start equal to offset.
void TCustomSyntaxEditor::GetTokenAt(int offset, int &start, QString &text)
{
    text.clear();
    start = offset;
    const int style = StyleByteOrNone(offset);
    if (style < 0)
        return;
    qint64 first = offset;
    while (first > 0 && StyleByteOrNone(first - 1) == style)
        --first;
    start = int(first);
    const qint64 length = FCore->Store().CharCount();
    // The cap counts from the run's start, not from offset. In a run from 0 to 6000 with offset
    // 5000, end begins at 5001, the loop does not run, and the text is characters 0 to 4095.
    const qint64 last = std::min<qint64>(length, first + kTokenTextLimit);
    qint64 end = offset + 1;
    while (end < last && StyleByteOrNone(end) == style)
        ++end;
    text = FCore->Store().Text(first, std::min(end, last));
}

// ---- messages ----------------------------------------------------------------------

void TCustomSyntaxEditor::SearchFailed(const QString &text)
{
    if (OnSearchFail) {
        OnSearchFail(*this, text);
        return;
    }
    orv::ShowMessageDlg(QString::fromLatin1(SSearchString) + QStringLiteral(" \"") + text + QStringLiteral("\" ")
                            + QString::fromLatin1(SNotFound),
                        orv::mtInformation, orv::mbOK);
}

// Reads the error from FREParser, so it has to run before the parser is used again. ErrorPosition
// 5 gives four blanks, which puts the mark under the fifth character of the pattern; 0 gives none.
void TCustomSyntaxEditor::ShowRegexError()
{
    // The caret line counts in the pattern as compiled, so it shows that one.
    const QString text = TREParser::ErrorText(FREParser->ErrorCode()) + u'\n' + FREParser->PatternText() + u'\n'
                         + QString(std::max(0, FREParser->ErrorPosition() - 1), u' ') + u'^';
    // A fixed-pitch font puts the "^" under the place of the error.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // QFontInfo describes the font really chosen, which may be proportional even when a fixed one
    // was asked for; the fallback then names a family and adds hints for the matching.
    if (!QFontInfo(fixed).fixedPitch()) {
        fixed = QFont(QStringLiteral("monospace"));
        fixed.setStyleHint(QFont::TypeWriter);
        fixed.setFixedPitch(true);
    }
    orv::ShowMessageDlg(text, orv::mtError, orv::mbOK, 0, std::nullopt, fixed);
}

// ---- the dialogs -------------------------------------------------------------------

QString TCustomSyntaxEditor::SelectedTextForDialog()
{
    const TFindReplaceState &state = FindState();
    // In regex mode the selection is not offered, since its characters would be read as a pattern.
    if (FCore->SelAnchor() == FCore->SelCaret() || state.RegexMode)
        return QString();
    return SaveStream(wfStored);
}

void TCustomSyntaxEditor::OpenFindDialog(const QString &text)
{
    TFindReplaceState &state = FindState();
    // The options are set when the dialog is made and not on later openings, so a dialog shown
    // again keeps the ones it has.
    if (!state.FindDialog) {
        state.FindDialog = new TFindDialog(this);
        state.FindDialog->SetOptions(frDown | ((state.SearchFlags & sfMatchCase) ? quint32(frMatchCase) : 0u));
    }
    TFindDialog &dialog = *state.FindDialog;
    dialog.OnFind = [this, &dialog] { FindDialogFind(dialog); };
    dialog.SetFindText(!text.isEmpty() ? text : SelectedTextForDialog());
    // No selection starts at -1, so the first find does not take the step past a previous hit.
    state.LastFound = -1;
    state.LastSearchText = dialog.FindText();
    if (state.ReplaceDialogShown && state.ReplaceDialog)
        state.ReplaceDialog->hide();
    state.ReplaceDialogShown = false;
    state.FindDialogShown = true;
    HideSelection = false;
    dialog.show();
    dialog.raise();
}

void TCustomSyntaxEditor::ReplaceDialog(quint8 flags)
{
    TFindReplaceState &state = FindState();
    // Must come before SelectedTextForDialog below, which returns nothing in regex mode.
    state.RegexMode = (flags & sfRegex) != 0;
    if (!state.ReplaceDialog) {
        state.ReplaceDialog = new TReplaceDialog(this);
        state.ReplaceDialog->SetOptions(frDown | ((flags & sfMatchCase) ? quint32(frMatchCase) : 0u));
    }
    TReplaceDialog &dialog = *state.ReplaceDialog;
    dialog.OnFind = [this, &dialog] { FindDialogFind(dialog); };
    dialog.OnReplace = [this] { ReplaceDialogReplace(); };
    dialog.SetFindText(SelectedTextForDialog());
    state.LastSearchText = dialog.FindText();
    state.LastFound = -1;
    if (state.FindDialogShown && state.FindDialog)
        state.FindDialog->hide();
    state.FindDialogShown = false;
    state.ReplaceDialogShown = true;
    HideSelection = false;
    dialog.show();
    dialog.raise();
}

TFindDialog *TCustomSyntaxEditor::FindDialog() const
{
    return FFind ? FFind->FindDialog.data() : nullptr;
}

TReplaceDialog *TCustomSyntaxEditor::ReplaceDialogWindow() const
{
    return FFind ? FFind->ReplaceDialog.data() : nullptr;
}

// Turns the dialog's options into the flag word DoSearch also uses. The direction is inverted: a
// missing frDown sets sfBackward. The regex mode comes from the state, so FindState must have run
// before.
int TCustomSyntaxEditor::DialogFlags(const TFindDialog &dialog) const
{
    const quint32 options = dialog.Options();
    int flags = FFind->RegexMode ? sfRegex : 0;
    if (options & frMatchCase)
        flags |= sfMatchCase;
    if (!(options & frDown))
        flags |= sfBackward;
    if (options & frWholeWord)
        flags |= sfWholeWord;
    return flags;
}

// Finds the next occurrence for either dialog, selects it and remembers its start in LastFound.
// Each return comes after finish, so Changed runs whether or not something was found.
void TCustomSyntaxEditor::FindDialogFind(TFindDialog &dialog)
{
    TFindReplaceState &state = FindState();
    const int flags = DialogFlags(dialog);
    const bool backward = (flags & sfBackward) != 0;
    const QString text = dialog.FindText();
    const qint64 length = FCore->Store().CharCount();
    auto [start, end] = FCore->SelRange();
    const auto finish = [this] { Changed(); };

    if (text.isEmpty() || (backward && start == 0) || (!backward && end >= length)) {
        SearchFailed(text);
        finish();
        return;
    }
    qint64 place = end;
    // Standing on the last find: look one character further on, so that it is not found again.
    if (start == state.LastFound) {
        // With the last find selected from 10 to 13, a plain backward search continues with start
        // 9, end 12 and place 9; forward, start becomes 11 while end and place stay at 13. With an
        // empty selection at 10, forward moves all three to 11.
        if (backward) {
            if (state.RegexMode && start == 0) {
                SearchFailed(text);
                finish();
                return;
            }
            if (start > 0) {
                --start;
                if (!state.RegexMode && start < end)
                    --end;
            }
            place = start;
        } else {
            ++start;
            if (end < start)
                ++end;
            place = end;
        }
    }
    TEdStream &stream = SearchStream(place);

    if (state.RegexMode) {
        try {
            if (FREParser->Compile(text) && FREParser->Execute(stream, !backward)) {
                const qint64 first = FREParser->GetPosition(0);
                const qint64 last = FREParser->GetPosition(FREParser->MatchCount());
                // An empty match is not selected; it falls through to the messages below.
                if (last > first) {
                    SelectionMessage(first, last, false);
                    state.LastFound = first;
                    finish();
                    return;
                }
            }
            if (FREParser->ErrorCode() != 0 && FREParser->ErrorCode() != reNoErrors)
                ShowRegexError();
            else
                SearchFailed(text);
        } catch (const ESyntaxEditor &) {
            ShowRegexError();
        }
        finish();
        return;
    }
    const qint64 found = FindPlainText(*this, stream, length - 1, *FSearchCache, flags & sfWholeWord,
                                       flags & sfMatchCase, backward, start, text);
    if (found < length) {
        SelectionMessage(found, found + text.size(), false);
        state.LastFound = found;
    } else {
        SearchFailed(text);
    }
    finish();
}

// ---- replacing ---------------------------------------------------------------------

void TCustomSyntaxEditor::ReplaceDialogReplace()
{
    TFindReplaceState &state = FindState();
    TReplaceDialog *dialog = state.ReplaceDialog;
    if (!dialog)
        return;
    const quint32 options = dialog->Options();
    if (options & frFindNext)
        FindDialogFind(*dialog);
    if (!(options & (frReplace | frReplaceAll)))
        return;
    state.Confirm = !(options & frReplaceAll);
    state.Done = false;
    // Replacing starts at the caret. From here on LastFound is the place the next step searches
    // from, no longer the start of a hit.
    state.LastFound = FCore->SelCaret();
    // Goes on until a step sets Done. The dialog is tested each time because ReplaceStep
    // dereferences it, and it may have gone while a message box was open.
    while (!state.Done && state.ReplaceDialog)
        ReplaceStep();
}

int TCustomSyntaxEditor::AskReplace(const QString &found, const QString &replacement)
{
    // The two-argument arg fills both places in one pass, so a %1 or %2 inside the found text is
    // not replaced in turn.
    const QString question =
        QString::fromLatin1(SReplaceQuestion).arg(found, replacement);
    std::optional<QPoint> at;
    if (FFind && FFind->ReplaceDialog)
        at = FFind->ReplaceDialog->pos() - QPoint(10, 10);
    return orv::ShowMessageDlg(question, orv::mtConfirmation, orv::mbYes | orv::mbNo | orv::mbCancel | orv::mbAll,
                               0, at);
}

// Does one round of the replace loop: one match with a question or all remaining ones without, for
// a regular expression or plain text. A round that asks leaves Done clear unless it misses, fails
// or is cancelled; a round that does not ask finishes the job and sets it.
void TCustomSyntaxEditor::ReplaceStep()
{
    TFindReplaceState &state = FindState();
    TReplaceDialog &dialog = *state.ReplaceDialog;
    const QString findText = dialog.FindText();
    const QString replaceText = dialog.ReplaceText();
    const int flags = DialogFlags(dialog);
    const bool forward = !(flags & sfBackward);
    const qint64 length = FCore->Store().CharCount();
    TEdStream &stream = SearchStream(state.LastFound);
    // Nothing to look for counts as not found.
    if (findText.isEmpty()) {
        if (state.Confirm)
            SearchFailed(findText);
        state.Done = true;
        return;
    }
    // Yes and All both replace this occurrence. All also clears Confirm, so the next round
    // replaces the rest without asking; No leaves Done false and the loop goes on.
    const auto answer = [&state, this](const QString &found, const QString &replacement) {
        const int result = AskReplace(found, replacement);
        state.Done = result == orv::mrCancel;
        if (result == orv::mrAll)
            state.Confirm = false;
        return result == orv::mrYes || result == orv::mrAll;
    };

    if (state.RegexMode && state.Confirm) {
        try {
            if (!FREParser->Compile(findText)) {
                ShowRegexError();
                state.Done = true;
                return;
            }
            const bool matched = FREParser->Execute(stream, forward);
            const qint64 first = matched ? FREParser->GetPosition(0) : 0;
            const qint64 last = matched ? FREParser->GetPosition(FREParser->MatchCount()) : 0;
            // An empty match is no occurrence: declining it would offer the same place forever.
            if (!matched || last <= first) {
                if (FREParser->ErrorCode() != 0 && FREParser->ErrorCode() != reNoErrors)
                    ShowRegexError();
                else
                    SearchFailed(findText);
                state.Done = true;
                return;
            }
            SelectionMessage(first, last, false);
            state.LastFound = last;
            // Expanded before the insertion, while the parser's positions still fit the text they
            // were found in.
            const QString expanded = ExpandReplaceText(replaceText);
            if (answer(findText, expanded)) {
                SelectionMessage(first, last, true);
                FCore->InsertTextMessage(expanded, !state.Confirm);
                state.Done = false;
            }
            state.LastFound = FCore->SelCaret();
        } catch (const ESyntaxEditor &) {
            ShowRegexError();
            state.Done = true;
        }
        return;
    }
    if (state.RegexMode) {
        try {
            if (FREParser->Compile(findText))
                RegexReplaceAll(stream, replaceText);
            else
                QApplication::beep();
        } catch (const ESyntaxEditor &) {
            ShowRegexError();
        }
        state.Done = true;
        return;
    }
    if (state.Confirm) {
        const qint64 found = FindPlainText(*this, stream, length - 1, *FSearchCache, flags & sfWholeWord,
                                           flags & sfMatchCase, !forward, state.LastFound, findText);
        if (found >= length) {
            SearchFailed(findText);
            state.Done = true;
            return;
        }
        SelectionMessage(found, found + findText.size(), false);
        // The next round starts here if the answer is No: a hit at 20 of length 3 gives 23. After
        // a replacement the caret takes over, as the new text may differ in length.
        state.LastFound = found + findText.size();
        if (answer(findText, replaceText)) {
            FCore->InsertTextMessage(replaceText, !state.Confirm);
            state.LastFound = FCore->SelCaret();
            state.Done = false;
        }
        return;
    }
    // Starts at LastFound, where SearchStream placed the stream: the caret when Replace All was
    // chosen, or the caret after the last replacement when the answer was All.
    ReplaceAll(int(stream.GetCharPos()), int(length - 1), stream, flags & sfWholeWord, flags & sfMatchCase,
               replaceText, findText);
    state.Done = true;
}

// Makes all the changes inside one undo group. item gives places as offsets in the unchanged text,
// in rising order and without overlap, and shift turns them into current ones. Places 2 and 10 of
// length 2 with a text of 5 become 2 and 13, since the first change adds 3.
void TCustomSyntaxEditor::ApplyReplacements(qsizetype count, const std::function<TReplacePlace(qsizetype)> &item)
{
    qint64 shift = 0;
    qint64 lastStart = 0;
    // Six log entries a change: made room for once, not grown through every
    // size of a large replace.
    if (TUndoStack *log = FCore->GetUndoStack())
        log->Reserve(count * 6 + 6);
    {
        TUndoGroupScope group(*FCore, ugReplace);
        // The rows the replacements change are coloured in one pass after the last.
        TEditBatchScope batch(*FCore);
        // The shift builds up from call to call, so this function relies on being asked for each k
        // once and in order.
        FCore->ReplaceRanges(count, [&](qsizetype k) {
            const TReplacePlace place = item(k);
            const qint64 start = place.Start + shift;
            // The offsets after it move by what the text takes once stored.
            shift += InsertedLength(*place.Text) - place.Length;
            lastStart = start;
            return TSyntaxEditorCore::TRangeReplacement{start, start + place.Length, place.Text};
        });
        // Ended by hand so that the selection is set after the batch, yet still inside the undo
        // group.
        batch.End();
        FCore->FullRepaint = true;
        FCore->ChangeFlags |= cfText;
        SetSelStart(lastStart);
    }
    Repaint();
    UpdateScrollBars();
}

// Collects the matches first and changes the text afterwards, so the offsets all belong to the
// same unchanged text. It searches forward whatever the dialog's direction.
void TCustomSyntaxEditor::RegexReplaceAll(TCustomEdStream &stream, const QString &replaceText)
{
    const qint64 anchor = FCore->SelAnchor();
    const qint64 caret = FCore->SelCaret();
    orv::TWaitCursor hourglass;
    std::vector<TReplaceItem> items;
    while (FREParser->Execute(stream, true)) {
        const qint64 first = FREParser->GetPosition(0);
        const qint64 last = FREParser->GetPosition(FREParser->MatchCount());
        // An empty match ends the collecting; going on could find the same place again without
        // end.
        if (last <= first)
            break;
        // Expanded here because MatchText reads the parser's latest match, which the next Execute
        // replaces.
        items.push_back({ExpandReplaceText(replaceText), first, last - first});
    }
    if (items.empty()) {
        SearchFailed(FFind ? FFind->ReplaceDialog ? FFind->ReplaceDialog->FindText() : QString() : QString());
        return;
    }
    FCore->SetSelection(anchor, caret, true);
    ApplyReplacements(qsizetype(items.size()), [&items](qsizetype k) {
        const TReplaceItem &i = items[size_t(k)];
        return TReplacePlace{i.Start, i.Length, &i.Text};
    });
}

void TCustomSyntaxEditor::ReplaceAll(int start, int lastIndex, TCustomEdStream &stream, bool wholeWord,
                                     bool matchCase, const QString &replaceText, const QString &findText)
{
    // An empty find text would be found at the same place forever.
    if (findText.isEmpty())
        return;
    orv::TWaitCursor hourglass;
    // One text everywhere: the places alone are kept.
    std::vector<qint64> found;
    qint64 from = start;
    for (;;) {
        const qint64 at =
            FindPlainText(*this, stream, lastIndex, *FSearchCache, wholeWord, matchCase, false, from, findText);
        if (at > lastIndex)
            break;
        found.push_back(at);
        // Goes on behind the hit, so hits do not overlap: aa in aaaa gives 0 and 2.
        from = at + findText.size();
    }
    if (!found.empty())
        ApplyReplacements(qsizetype(found.size()), [&](qsizetype k) {
            return TReplacePlace{found[size_t(k)], findText.size(), &replaceText};
        });
}

// ---- replacement texts -------------------------------------------------------------

QString TCustomSyntaxEditor::MatchText(int index) const
{
    const int count = FREParser->MatchCount();
    if (index < 1 || index > count)
        return QString();
    // Part n lies between positions n - 1 and n. Positions 10, 13 and 17 make part 1 the
    // characters 10 to 12 and part 2 those from 13 to 16.
    const qint64 from = FREParser->GetPosition(index - 1);
    const qint64 to = FREParser->GetPosition(index);
    if (from < 0 || to <= from)
        return QString();
    QString text = FCore->Store().Text(from, std::min(to, FCore->Store().CharCount()));
    // As the selected text reads: with the line ends it leaves the control with.
    if (FCore->Store().SelLineStyle == lsCRLF)
        text.replace(QChar(CR), QStringLiteral("\r\n"));
    return text;
}

// Builds the text inserted for the current match: % with a number is a part of the match, a
// backslash starts a character escape, and the rest is copied. It reads FREParser, so it has to
// run before another search. With part 1 being foo, %1-\x41 gives foo-A.
QString TCustomSyntaxEditor::ExpandReplaceText(const QString &templ) const
{
    QString out;
    const qsizetype n = templ.size();
    qsizetype i = 0;
    const auto isDigit = [](QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; };
    while (i < n) {
        const QChar c = templ[i++];
        if (c == u'%') {
            if (i >= n) {
                out += u'%';
                break;
            }
            // %% gives %, and % before another non-digit gives that character alone.
            if (!isDigit(templ[i])) {
                out += templ[i++];
                continue;
            }
            // Every digit counts; a number too large for any entry inserts nothing.
            qint64 number = 0;
            while (i < n && isDigit(templ[i])) {
                // The limit keeps a long run of digits from overflowing: 9999 stops at 1000, which
                // is above 255 and inserts nothing. %12 is part 12, not part 1 followed by a 2.
                number = std::min<qint64>(number * 10 + (templ[i].unicode() - u'0'), 1000);
                ++i;
            }
            if (number >= 1 && number <= 255)
                out += MatchText(int(number));
            continue;
        }
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (i >= n) {
            out += u'\\';
            break;
        }
        const QChar e = templ[i];
        if (IsOctalDigit(e.unicode())) {
            int value = 0;
            int digits = 0;
            // Takes at most three digits: \101 is 65, the letter A, and \1012 is A followed by 2.
            while (digits < 3 && i < n && IsOctalDigit(templ[i].unicode())) {
                value = value * 8 + (templ[i].unicode() - u'0');
                ++i;
                ++digits;
            }
            // Three octal digits reach 511. From \400, which is 256, the expansion ends and the
            // rest of the template is dropped.
            if (value > 255)
                return out;
            out += QChar(char16_t(value));
            continue;
        }
        ++i;
        // The letter's case does not matter for the known escapes, but default copies the
        // character as written, so two backslashes give one.
        switch (e.toLower().unicode()) {
        case 'b': out += QChar(8); break;
        case 'f': out += QChar(12); break;
        case 'n': out += QChar(13); break;
        case 'r': out += QChar(10); break;
        case 's': out += u' '; break;
        case 't': out += QChar(9); break;
        case 'x': {
            int value = 0;
            int digits = 0;
            while (digits < 2 && i < n && HexDigitValue(templ[i].unicode()) >= 0) {
                value = value * 16 + HexDigitValue(templ[i].unicode());
                ++i;
                ++digits;
            }
            // Without a hex digit the expansion ends here, as it does for an octal value above
            // 255.
            if (digits == 0)
                return out;
            out += QChar(char16_t(value));
            break;
        }
        default: out += e; break;
        }
    }
    return out;
}
