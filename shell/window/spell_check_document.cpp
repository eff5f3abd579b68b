// The interactive spell check of a document, and the spelling commands that run
// it on the current document, on every open document and on the project's files.
#include "shell/window/main_form.h"

#include "editor/control/editor_spell_target.h"
#include "editor/control/syntax_editor.h"
#include "platform/delphi_format.h"
#include "platform/message_dlg.h"
#include "platform/scope_exit.h"
#include "platform/spell_checker.h"
#include "platform/spell_dialogs.h"
#include "shell/common/editor_entry.h"
#include "shell/common/file_types.h"
#include "shell/common/tag_text.h"

#include <QFileInfo>
#include <QSet>

namespace orv {

namespace {

// Track data words of the check's own tracks; the window paints 1 and 2.
constexpr qint32 kSelectionTrack = 0x5350;
constexpr qint32 kRawCharTrack = 0x5351;

// Both the straight and the curly apostrophe count, so "don't" is one word, and combining marks
// stay with their letter.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c.isMark() || c == u'_' || c == u'\'' || c == u'\u2019'; }

// The start of the word an offset lies inside, else the offset: no word is cut.
qint64 wordStartAt(TCustomSyntaxEditor &editor, qint64 offset)
{
    TTextStore &store = editor.Store();
    offset = std::clamp<qint64>(offset, 0, store.CharCount());
    // At either end of the text there is no character on one side, so no word can be cut.
    if (offset == 0 || offset >= store.CharCount())
        return offset;
    // Looks back at most 256 characters; in a longer unbroken run the result is the start of that
    // stretch, not of the word.
    const qint64 from = std::max<qint64>(0, offset - 256);
    const QString before = store.Text(from, offset + 1);
    qint64 i = offset - from;
    // An offset lies inside a word only with word characters on both sides. In "one two", offset 5
    // moves back to 4, while offset 4 stays.
    if (!isWordChar(before[i]) || !isWordChar(before[i - 1]))
        return offset;
    while (i > 0 && isWordChar(before[i - 1]))
        --i;
    return from + i;
}

} // namespace

// Returns false only when a run was cancelled. Declining to check the remainder counts as
// complete, so a run over several documents goes on.
bool TMainForm::SpellCheckEditor(TCustomSyntaxEditor &editor)
{
    TSpellChecker &checker = *Addict;
    TTextStore &store = editor.Store();
    const bool convert = checker.ConvertSpecialChars;

    // The selection and the characters already written as characters ride on
    // tracks through the conversions and changes.
    const qint64 selStart = editor.SelStart();
    const qint64 selLength = editor.SelEnd() - selStart;
    // Added even for an empty selection, where it marks the caret and so the point at which the
    // check begins.
    const int selection = editor.AddTrack(selStart, selLength, kSelectionTrack);
    std::vector<int> rawChars;
    if (convert) {
        const QString text = store.Text(0, store.CharCount());
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text[i].unicode() >= 161 && text[i].unicode() <= 255)
                rawChars.push_back(editor.AddTrack(i, 1, kRawCharTrack));
    }

    // 1.
    int converted = 0;
    bool unwrapped = false;
    {
        // The update lock lasts for this block only and is released before a dialog can appear.
        editor.Lines().BeginUpdate();
        const TScopeExit unlock([&editor] { editor.Lines().EndUpdate(); });
        if (convert)
            ConvertSpecialChars(editor, false, 0, converted, store.CharCount());
        if (checker.DisableWordWrap && editor.WordWrap()) {
            editor.SetWordWrap(false);
            unwrapped = true;
        }
    }

    // 2. and 3.
    const auto selectionRange = [&](qint64 &start, qint64 &end) {
        start = editor.GetTrackStart(selection);
        end = editor.GetTrackEnd(selection);
    };
    // In batch mode the session start is skipped and the dialog keeps its place from the document
    // before.
    if (!BatchMode)
        checker.StartSession();
    checker.AlwaysActive = true;
    TEditorSpellTarget target(editor);
    TSpellDialogPlace place = BatchMode ? dpKeep : dpClearOfEditor;
    int words = 0;
    bool complete = true;

    // 4.
    qint64 start = 0, end = 0;
    // Read from the track, not from selStart, because the conversion may have moved the text.
    selectionRange(start, end);
    bool goOn = true;
    if (end > start) {
        complete = RunSpellCheck(checker, target, start, end, place, words);
        place = dpKeep;
        // A cancelled run skips the question, since the right side is evaluated only when complete
        // is true.
        goOn = complete
               && MessageDlg(Translate(QStringLiteral("The selected text has been checked.")) + QStringLiteral("\r\n")
                                     + Translate(QStringLiteral("Check the remainder of the document?")),
                                 mtConfirmation, mbYesNo)
                      == mrYes;
    }

    // 5. From the start of the word at the selection's end, then from the text's
    // start to the start of the word at the selection's start.
    if (goOn && complete) {
        // Read again, as corrections inside the selection may have changed its length.
        selectionRange(start, end);
        // With "two" partly selected as 5 to 6 in "one two three", this run covers 4 to 13 and the
        // next one 0 to 4, so the cut word is checked whole.
        complete = RunSpellCheck(checker, target, wordStartAt(editor, end), store.CharCount(), place, words);
        place = dpKeep;
        if (complete) {
            selectionRange(start, end);
            const qint64 last = wordStartAt(editor, start);
            // Zero means the run above began at or before the first word's start, or nothing lies
            // ahead of the selection.
            if (last > 0) {
                editor.SetSelection(0, last);
                complete = RunSpellCheck(checker, target, 0, last, place, words);
            }
        }
    }

    // 6.
    QString status = Format(Translate(QStringLiteral("Spell checked %d words.")), {words});
    if (!complete)
        status += Translate(QStringLiteral(" Checking was canceled."));
    ShowStatusMessage(status);

    // 7. Characters that were characters before the check stay so.
    {
        editor.Lines().BeginUpdate();
        const TScopeExit unlock([&editor] { editor.Lines().EndUpdate(); });
        // Nothing was converted on the way in, so nothing has to be converted back.
        if (converted > 0) {
            QSet<qint64> keep;
            // A correction may have removed a character along with its track. The offsets are
            // taken now, after the changes, because those from before the check no longer fit.
            for (int track : rawChars)
                if (editor.IsTrack(track))
                    keep.insert(editor.GetTrackStart(track));
            int back = 0;
            ConvertSpecialChars(editor, true, 0, back, store.CharCount(),
                                [&keep](qint64 offset) { return keep.contains(offset); });
        }
        for (int track : rawChars)
            if (editor.IsTrack(track))
                editor.DeleteTrack(track);
        // Only a wrap switched off above is restored; an editor that had none stays that way.
        if (unwrapped)
            editor.SetWordWrap(true);
    }

    // 8.
    checker.EndSession();
    checker.AlwaysActive = false;
    // The range must be read before its track is deleted; it then restores the user's selection,
    // which the check has moved.
    selectionRange(start, end);
    if (editor.IsTrack(selection))
        editor.DeleteTrack(selection);
    editor.SetSelection(start, end);
    editor.setFocus();
    return complete;
}

bool TMainForm::runSpellingCommand(int n, TEditorEntry *entry)
{
    if (n != 321 && n != 322 && n != 323 && n != 325)
        return false;
    // Stands before the switch, so without a dictionary the options dialog of 325 does not open
    // either.
    if (!Addict->Loaded()) {
        ShowStatusMessage(Translate(QStringLiteral("No spelling dictionary is installed.")));
        return true;
    }
    const auto isHtml = [this](const QString &fileName) { return IsHtmlFile(*Ini, fileName); };
    switch (n) {
    case 321:
        // The single document is judged by its active parser, the open tabs of 322 by their file
        // names.
        if (entry && entry->Memo && entry->Memo->ActiveParser() == FileTypeHtml)
            SpellCheckEditor(*entry->Memo);
        break;
    case 322: {
        BatchMode = false;
        const int remembered = TabIndex();
        // Needed for a cancelled or failing run, and when the last tabs are skipped and leave the
        // flag set.
        const TScopeExit clear([this] { BatchMode = false; });
        bool complete = true;
        for (int i = 0; i < TabCount() && complete; ++i) {
            TEditorEntry *tab = TabEntry(i);
            if (!tab || !tab->Memo || !isHtml(tab->FileName))
                continue;
            // The index changes first and the change handler follows, so the window shows the
            // document before its check opens dialogs.
            SetTabIndex(i);
            UpperPCChange();
            complete = SpellCheckEditor(*tab->Memo);
            // Set after the first checked document, so that one starts the session. With three
            // HTML tabs the flag is false, true, true during the checks.
            BatchMode = i + 1 < TabCount();
        }
        // After a cancel the tab where it happened stays in front. With no tab open, the
        // remembered index may be negative.
        if (complete && remembered >= 0 && remembered < TabCount()) {
            SetTabIndex(remembered);
            UpperPCChange();
        }
        break;
    }
    case 323: {
        QStringList files;
        CollectProjectFiles(files, true);
        BatchMode = false;
        const TScopeExit clear([this] { BatchMode = false; });
        for (int k = 0; k < files.size(); ++k) {
            // A file that cannot be opened is skipped and the run goes on; the third argument is
            // true while more files follow.
            if (!OpenFile(files[k], false, k + 1 < files.size(), false))
                continue;
            TSyntaxEditor *editor = CurrentEditor();
            // A cancelled check ends the whole run. Unlike 322, this command does not return to
            // the former tab.
            if (!editor || !SpellCheckEditor(*editor))
                break;
            BatchMode = k + 1 < files.size();
        }
        break;
    }
    case 325:
        ShowSpellOptions(*Addict);
        break;
    default:
        break;
    }
    return true;
}

} // namespace orv
