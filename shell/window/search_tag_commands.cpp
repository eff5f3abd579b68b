// The commands of the Search and Tags menus, the tag and entity insertions of
// the tag bars, and the writing aids of the editor's pop-up and the Tools menu.
#include "shell/window/main_form.h"

#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_search.h"
#include "platform/message_dlg.h"
#include "platform/scope_exit.h"
#include "platform/thesaurus.h"
#include "platform/thesaurus_dialog.h"
#include "shell/common/editor_entry.h"
#include "shell/common/file_types.h"
#include "shell/common/tag_commands.h"
#include "shell/common/tag_text.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace orv {

namespace {

constexpr qint32 kSearchMarkTrack = 1;
constexpr qint32 kCodeQuickTrack = 2;
constexpr int kFirstPluginNumber = 5000, kLastPluginNumber = 99999;

QString downloadPage(const char *page)
{
    return QString::fromUtf8(page);
}

// Whether the caret stands inside the tag that begins at start: after its "<"
// and before its ">". The text may run over several tags; the walk keeps text
// and start together while it moves from one to the next.
bool caretInsideTag(QString text, qint64 start, qint64 caret)
{
    for (;;) {
        if (text.isEmpty() || text[0] != u'<')
            return false;
        const qsizetype close = text.indexOf(u'>');
        if (close < 0 || caret <= start + close)
            return caret > start;
        const qsizetype next = text.indexOf(u'<', close + 1);
        if (next < 0)
            return false;
        text = text.mid(next);
        start += next;
    }
}

// The word around the caret, or the one just before it, selected; nothing
// when the caret stands between blanks.
void selectWordAtCaret(TSyntaxEditor &editor)
{
    const qint64 caret = editor.Core().SelCaret();
    TTextStore &store = editor.Store();
    const qint64 from = std::max<qint64>(0, caret - 200);
    const qint64 to = std::min<qint64>(store.CharCount(), caret + 200);
    const QString text = store.Text(from, to);
    const auto isWord = [&text](qint64 i) {
        return i >= 0 && i < text.size() && TMainForm::Editorfn_CharIsInWord(text[i]);
    };
    qint64 start = caret - from, end = start;
    while (isWord(start - 1))
        --start;
    while (isWord(end))
        ++end;
    if (end > start)
        editor.SetSelection(from + start, from + end);
}

// The box for a missing dictionary: the Debian package, and the page when the
// build has one; without a page a Yes would lead nowhere, so the box only informs.
void offerDownload(TMainForm &form, const std::function<void(const QUrl &)> &open, const QString &missing,
                   const char *package, const QString &page, const QString &question, int dialogType)
{
    const QString install =
        missing + u' ' + Translate(QStringLiteral("Install the Debian package %1.")).arg(QString::fromLatin1(package));
    if (page.isEmpty()) {
        form.MessageDlg(install, mtInformation, mbOK);
        return;
    }
    if (form.MessageDlg(install + u' ' + question, dialogType, mbYesNo) == mrYes)
        open(QUrl(page));
}

} // namespace

void TMainForm::searchFromSelection(TSyntaxEditor &editor, const QString &text, quint16 flags)
{
    int found = 0;
    if (editor.SearchText(text, found, flags)) {
        ClearStatusMessage();
        // A regular expression's match is selected by the editor, with its own length.
        if (!(flags & sfRegex)) {
            editor.SetSelStart(found);
            editor.SetSelLength(text.size());
        }
        return;
    }
    ShowStatusMessage(Translate(QStringLiteral("Not found")));
    Beep();
}

void TMainForm::findAgain(TSyntaxEditor &editor)
{
    const QString find = QStringLiteral("find");
    const bool matchCase = Ini->ReadBool(find, QStringLiteral("matchcase"), false);
    const bool wholeWords = Ini->ReadBool(find, QStringLiteral("wholewords"), false);
    const bool regExp = Ini->ReadBool(find, QStringLiteral("regexp"), false);
    const bool backwards = Ini->ReadBool(find, QStringLiteral("backwards"), false);
    const QString stored = Ini->ReadString(find, QStringLiteral("lastsword1"), QStringLiteral("~~"));
    const QString text = stored.size() > 2 ? stored.mid(1, stored.size() - 2) : QString();
    if (text.isEmpty()) {
        ExecuteCommand(80);
        return;
    }
    // The steps to the hit scroll, notify and repaint once, as the find window's do.
    TSyntaxEditor::TSelectionSteps steps(editor);
    if (backwards) {
        const qint64 start = editor.SelStart();
        editor.SetSelLength(0);
        if (regExp)
            editor.SetSelStart(std::max<qint64>(0, start - 1));
    } else {
        editor.SetSelStart(editor.SelEnd());
    }
    searchFromSelection(editor, text, SearchFlags(regExp, matchCase, wholeWords, backwards));
}

void TMainForm::goToLine(TSyntaxEditor &editor)
{
    // The line counts as the position panel counts it: file lines, or display rows under wrap.
    const bool fileLines = EditorEvents.ShowUnwrappedRowCol;
    QPoint caret;
    editor.GetCaretPos(caret);
    QString answer = QString::number(fileLines ? editor.RowToLine(caret.y(), caret.x()).y() : caret.y());
    for (;;) {
        if (!inputQuery(Translate(QStringLiteral("Goto line")), Translate(QStringLiteral("Please enter a line number")),
                        answer))
            return;
        bool ok = false;
        const int line = answer.trimmed().toInt(&ok);
        if (!ok) {
            Beep();
            continue;
        }
        if (line <= 0)
            continue;
        editor.SetCaretPos(QPoint(1, fileLines ? editor.LineToRow(line, 1).y() : line));
        return;
    }
}

void TMainForm::removeSearchMarks(TSyntaxEditor &editor)
{
    editor.Lines().BeginUpdate();
    const TScopeExit unlock([&editor] { editor.Lines().EndUpdate(); });
    QList<int> marks;
    for (int track = editor.FirstTrack(); track != 0;) {
        if (editor.GetTrackData(track) == kSearchMarkTrack)
            marks << track;
        if (!editor.NextTrack(track))
            break;
    }
    for (const int track : marks)
        editor.DeleteTrack(track);
}

void TMainForm::lookUpThesaurus(TSyntaxEditor &editor)
{
    const QString datFile = ThesaurusFile;
    QString idxFile = datFile;
    if (idxFile.endsWith(QLatin1String(".dat")))
        idxFile = idxFile.left(idxFile.size() - 4) + QStringLiteral(".idx");
    if (!QFileInfo(datFile).isFile() || !QFileInfo(idxFile).isFile()) {
        offerDownload(*this, [this](const QUrl &url) { openUrl(url); },
                      Translate(QStringLiteral("The thesaurus dictionary could not be found.")), "mythes-en-us",
                      downloadPage(ORV_THESAURUS_PAGE),
                      Translate(QStringLiteral("Would you like to open the download page now?")), mtError);
        return;
    }
    TThesaurus thesaurus(idxFile, datFile);
    if (editor.SelLength() == 0)
        selectWordAtCaret(editor);
    const QString replacement =
        ShowThesaurusDialog(thesaurus, Translate(QStringLiteral("Thesaurus Lookup:")), editor.GetSelText(), this);
    if (!replacement.isEmpty())
        editor.SetSelText(replacement);
}

void TMainForm::checkSpellingDictionary()
{
    const QString general = QStringLiteral("General");
    if (Ini->ReadBool(general, QStringLiteral("spellstarted"), false) || !Addict->AvailableDictionaries().isEmpty())
        return;
    // Asked once per installation: without a dictionary the marks simply stay away.
    Ini->WriteBool(general, QStringLiteral("spellstarted"), true);
    offerDownload(*this, [this](const QUrl &url) { openUrl(url); },
                  Translate(QStringLiteral("The spell checker needs a dictionary file.")), "hunspell-en-us",
                  downloadPage(ORV_DICTIONARY_PAGE),
                  Translate(QStringLiteral("It is available as a separate download. Go there now?")), mtInformation);
}

void TMainForm::forceCodeQuick(TSyntaxEditor &editor)
{
    // A track of an earlier run goes from the editor that holds it.
    CQWrapTrack.Remove();
    if (!Aids().CQFormExists()) {
        notAvailableYet(208);
        return;
    }
    // 2. and 3.
    const qint64 caret = editor.Core().SelCaret();
    qint64 start = 0;
    const QString tag = GetTagAt(editor, caret - 1, start);
    // 4. Outside a tag the selection is kept on a track and a tag is begun before it.
    if (editor.SelLength() > 0 && !caretInsideTag(tag, start, caret)) {
        const qint64 anchor = editor.Core().SelAnchor();
        const qint64 from = std::min(anchor, caret);
        CQWrapTrack.Set(editor, editor.AddTrack(from, std::abs(caret - anchor), kCodeQuickTrack));
        editor.SetSelection(from, from);
        editor.SetSelText(u"<");
    }
    // 5.
    CQTimer->SetInterval(49);
    Aids().CQTimerTimer(CQTimer);
}

bool TMainForm::runSearchTagCommand(int n, TEditorEntry *entry)
{
    TSyntaxEditor *editor = entry ? entry->Memo.data() : nullptr;
    const auto htmlScheme = [](const TEditorEntry *e) {
        return e && e->Memo && e->Memo->ActiveParser() == FileTypeHtml;
    };
    TTagTexts tag;
    if (TagCommandTexts(n, *Ini, tag)) {
        if (editor)
            WrapSelection(*editor, tag.Before, tag.After, LastWrapBefore, LastWrapAfter);
        return true;
    }
    switch (n) {
    case 81:
        if (editor)
            findAgain(*editor);
        return true;
    case 83:
        if (editor)
            goToLine(*editor);
        return true;
    case 84:
        if (editor)
            removeSearchMarks(*editor);
        return true;
    case 201:
        if (editor)
            lookUpThesaurus(*editor);
        return true;
    case 202:
        if (!htmlScheme(entry))
            return true;
        checkSpellingDictionary();
        editor->SetLiveSpelling(!editor->LiveSpelling());
        UpdateMainCaption();
        return true;
    case 203:
        checkSpellingDictionary();
        LiveSpellAll = !LiveSpellAll;
        for (int i = 0; i < TabCount(); ++i)
            if (TEditorEntry *tab = TabEntry(i); htmlScheme(tab))
                tab->Memo->SetLiveSpelling(LiveSpellAll);
        UpdateMainCaption();
        return true;
    case 207: {
        EPopupPopup();
        // The preparation leaves the item the plug-in of the tag at the caret, if any.
        bool ok = false;
        const int plugin = Expert1->data().toInt(&ok);
        if (ok && plugin >= kFirstPluginNumber && plugin <= kLastPluginNumber)
            RunExpert(plugin, true);
        else
            ExecuteCommand(200);
        return true;
    }
    case 208:
        if (editor)
            forceCodeQuick(*editor);
        return true;
    default:
        return false;
    }
}

void TMainForm::createTagMenus(QMenuBar *bar)
{
    QMenu *tags = bar->addMenu(QStringLiteral("Ta&gs"));
    tags->setObjectName(QStringLiteral("Tags1"));
    const std::pair<int, const char *> tagItems[] = {
        {90, "&Bold"}, {91, "&Italic"}, {92, "&Underlined"}, {93, "&Paragraph"}, {94, "B&reak"},
        {95, "&Horizontal rule"}, {96, "C&omment"}, {97, "&Center"}, {98, "Font &+1"}, {99, "Font &-1"},
    };
    for (const auto &[command, caption] : tagItems)
        addCommand(tags, command, QString::fromLatin1(caption));
    QMenu *more = tags->addMenu(QStringLiteral("&More tags"));
    more->setObjectName(QStringLiteral("Moretags1"));
    const std::pair<int, const char *> moreItems[] = {
        {100, "&Table row"}, {101, "Table &data"}, {102, "&Unordered list"}, {103, "&Ordered list"},
        {104, "&List item"}, {105, "D&efinition list"}, {106, "De&finition term"}, {107, "Def&inition"},
    };
    for (const auto &[command, caption] : moreItems)
        addCommand(more, command, QString::fromLatin1(caption));
}

void TMainForm::createLiveSpellingMenu(QMenu *tools)
{
    QMenu *live = tools->addMenu(QStringLiteral("Spell check options"));
    live->setObjectName(QStringLiteral("Ontheflyspellcheck1"));
    connect(live, &QMenu::aboutToShow, this, [this, live] { Ontheflyspellcheck1Click(live); });
    addCheck(live, 202, QStringLiteral("On the fly in current document"));
    addCheck(live, 203, QStringLiteral("On the fly in all documents"));
}

} // namespace orv
