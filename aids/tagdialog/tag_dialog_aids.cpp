// "Edit tag" and the help on tags, run on the current editor.
#include "aids/tagdialog/tag_dialog_aids.h"

#include "aids/tagdialog/tag_form.h"
#include "aids/tagdialog/tag_help.h"
#include "editor/control/syntax_editor.h"
#include "platform/file_names.h"
#include "platform/help_map.h"
#include "platform/ini_file.h"
#include "platform/message_dlg.h"
#include "platform/tag_attributes.h"
#include "platform/text_codec.h"
#include "platform/translation.h"
#include "platform/whole_file.h"
#include "shell/common/document_routines.h"
#include "shell/common/editor_entry.h"
#include "shell/common/program_paths.h"
#include "shell/common/scope_guards.h"
#include "shell/common/shell_context.h"
#include "shell/common/tag_lookup.h"
#include "shell/common/tag_text.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QUrl>

namespace orv {

namespace {

// The ini section that ShowTagHelp reads for the reference folders and the browser choice.
const QString kHelp = QStringLiteral("help");

// The tag's name: up to its first white space.
QString tagNameOf(const QString &inner)
{
    // For "img src=a.gif" the loop stops at index 3 and gives "img". Text without white space runs
    // through the loop and comes back whole.
    for (qsizetype i = 0; i < inner.size(); ++i)
        if (IsTagWhite(inner[i]))
            return inner.left(i);
    return inner;
}

} // namespace

// The lookup is kept by reference, so it must outlive this object.
TTagDialogAids::TTagDialogAids(TShellContext &mainForm, TTagLookup &tags) : TDefaultWritingAids(mainForm), FTags(tags)
{
}

// Finds the tag before the caret, selects it, looks its name up in the tag tree, lets a modal form
// edit it and writes the rebuilt tag over the selection. A missing editor, a closing tag or a name
// the tree does not know ends the command without a message.
void TTagDialogAids::EditTagAtCaret(const TTagDialogSetup &setup)
{
    TSyntaxEditor *editor = MainForm.CurrentEditor();
    TEditorEntry *entry = MainForm.CurrentEntry();
    if (!editor || !entry)
        return;
    qint64 start = 0;
    // The character before the caret decides, so a caret right behind ">" still belongs to that
    // tag.
    const QString tag = GetTagAt(*editor, editor->Core().SelCaret() - 1, start);
    // The size test drops "<>", which has no name to look up.
    if (tag.size() <= 2 || !tag.startsWith(u'<') || !tag.endsWith(u'>') || tag.startsWith(QLatin1String("</")))
        return;
    // A copy goes in because SelectTagAt takes its text by reference, while the form is later
    // filled from the whole tag with its brackets.
    QString inner = tag;
    if (!SelectTagAt(*editor, inner, start, false))
        return;
    const QString name = tagNameOf(inner);
    // The definition has to be loaded before the tree is searched.
    FTags.LoadTagDefinition(name, false);
    const TTagTree &tree = FTags.TagTree();
    if (tree.IsEmpty())
        return;
    // The search uses the lower-case name, so "IMG" is looked up as "img". The form still gets the
    // name as it stands in the document.
    const int node = tree.FindChildNode(0, name.toLower());
    if (node < 0)
        return;
    // The edits could not go back into the document: say so before they are made.
    if (editor->ReadOnly) {
        MainForm.MessageDlg(
            TranslateFormat(QStringLiteral("\"%s\" is read-only: its tag was not changed."), {entry->FileName}),
            mtError, mbOK);
        return;
    }

    TTagFormSetup formSetup;
    formSetup.Ini = &MainForm.Ini();
    // An untitled document has no folder of its own, so a file name in its virtual folder serves
    // as the base for links.
    formSetup.DocumentFile = IsUntitled(MainForm, entry->FileName)
                                 ? AddSlash(entry->VirtualFolder) + QStringLiteral("nil.htm")
                                 : entry->FileName;
    formSetup.LinkOptions = {MainForm.PathStyle(), MainForm.LowerAllFiles(), MainForm.AutoConvSlash()};
    formSetup.StyleGlyph = MainForm.ImageList1().value(30);
    // The callback holds this object, which is still there for as long as the local form runs.
    formSetup.CssEditorMissing = [this] { MainForm.CssEditorMissing(); };
    TTagForm form(formSetup, &MainForm.MainWindow());
    form.closingtag->setVisible(setup.ShowClosingTag);
    // Build gives false when the tag has no attributes to show, and then no dialog opens.
    if (!form.Build(FTags, node, name)) {
        form.SaveRecentLists();
        return;
    }
    // Fill writes into the controls that Build made, so it has to come second.
    form.Fill(tag);
    // The form is centred in the screen area left free by task bars. A form 600 wide in an area
    // 1920 wide starts 660 from its left edge.
    if (const QScreen *screen = MainForm.MainWindow().screen()) {
        const QRect area = screen->availableGeometry();
        form.move(area.left() + (area.width() - form.width()) / 2, area.top() + (area.height() - form.height()) / 2);
    }
    // The dialog runs its own event loop, in which the editor could be destroyed. The guard turns
    // null then, and nothing is written.
    const QPointer<TSyntaxEditor> guard(editor);
    const int result = form.exec();
    // The lists are saved after Cancel as well as after Ok.
    form.SaveRecentLists();
    // The old tag is still the selection: the dialog was modal.
    if (result == QDialog::Accepted && guard && !guard->ReadOnly)
        guard->SetSelText(form.RebuiltTag());
}

// Works out the map file and the reference's folder, makes a key from the tag at the caret, has
// the map turn that key into a page, and opens the page in a browser. Each failed check shows its
// message and returns. Without an editor the key stays empty and the lookup still runs.
void TTagDialogAids::ShowTagHelp(int reference)
{
    TIniFile &ini = MainForm.Ini();
    TSyntaxEditor *editor = MainForm.CurrentEditor();
    const qint64 anchor = editor ? editor->Core().SelAnchor() : 0, caret = editor ? editor->Core().SelCaret() : 0;
    if (editor)
        editor->Lines().BeginUpdate();
    const QPointer<TSyntaxEditor> guard(editor);
    // This runs on every way out of the function. SelectTagAt below changes the selection, so the
    // user's own is put back before the EndUpdate that matches BeginUpdate. If the editor is gone,
    // both are skipped.
    const TScopeExit restore([guard, anchor, caret] {
        if (!guard)
            return;
        guard->SetSelectionQuiet(anchor, caret);
        guard->Lines().EndUpdate();
    });

    const QString relative = reference == 1 ? QStringLiteral("help/wdg.map") : QStringLiteral("help/selfhtml.map");
    // A map in the configuration folder wins over the one in the program's data folder.
    const QString ownMap = MainForm.ConfigDir() + relative;
    QString mapFile = ownMap;
    if (!QFileInfo(mapFile).isFile())
        mapFile = DataFilePath(ProgramDir(), relative);
    QString folder;
    if (reference == 1) {
        // This reference has a fallback, the folder "wdg" beside the map in use. The other one has
        // none and needs the setting.
        folder = ini.ReadString(kHelp, QStringLiteral("wdgLoc"), QString());
        if (folder.isEmpty())
            folder = QFileInfo(mapFile).absolutePath() + QStringLiteral("/wdg");
    } else {
        folder = ini.ReadString(kHelp, QStringLiteral("SelfhtmlLoc"), QString());
        if (folder.isEmpty()) {
            MainForm.MessageDlg(Translate(QStringLiteral("You need to set the path to the selfhtml documentation in "
                                                         "the Orvane HTML settings first.")),
                                mtError, mbOK);
            return;
        }
    }

    // The tag around the character before the caret, counted as the editor counts.
    QString key;
    if (editor) {
        qint64 start = 0;
        QString tag = GetTagAt(*editor, caret - 1, start);
        QString selected = tag;
        if (tag.size() > 2 && tag.startsWith(u'<') && tag.endsWith(u'>') && SelectTagAt(*editor, selected, start, true)) {
            // The editor counts a line break as one character, so CR LF becomes a single CR before
            // offsets are used. The key's offset leaves out the "<": with the tag "<img src=x>" at
            // 10 and the caret at 16, it is 16 - 10 - 1 = 5, between "s" and "r" of "src".
            tag.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
            key = TagHelpKey(tag.mid(1, tag.size() - 2), caret - start - 1);
        }
    }

    if (!QFileInfo::exists(mapFile)) {
        // No reference comes with the program: point to where its map goes.
        MainForm.MessageDlg(
            TranslateFormat(QStringLiteral("There is no help map \"%s\". No HTML reference comes with the program: "
                                           "a help map is a text file that leads from a tag to a page of a reference "
                                           "you have. Its first line names the default page; every other line is a "
                                           "key (\"tag\", \"tag attribute\" or \"* attribute\", lower case), "
                                           "\"~\" and the page, relative to the reference's folder "
                                           "(\"p.html#align\"). Put it there, or in the program's data folder "
                                           "\"%s\"."),
                            {ownMap, DataFilePath(ProgramDir(), relative)}),
            mtError, mbOK);
        return;
    }
    // Reading stops at the limit for the program's own files, and a failed read shows the reader's
    // error text.
    const TWholeFile file = ReadWholeFile(mapFile, kOwnFileReadLimit);
    if (!file.ok()) {
        MainForm.MessageDlg(file.Error, mtError, mbOK);
        return;
    }
    const TTagHelpMap map = ParseTagHelpMap(DecodeText(file.Bytes).text);
    const QString page = FindTagHelpPage(map, key);
    if (page.isEmpty()) {
        MainForm.MessageDlg(TranslateFormat(QStringLiteral("The help map \"%s\" names no page."), {mapFile}), mtError,
                            mbOK);
        return;
    }
    QString fragment;
    // The part behind "#" is split off here, because the checks below need a plain file path.
    const QString pageFile = PageFileInFolder(folder, page, &fragment);
    if (pageFile.isEmpty()) {
        MainForm.MessageDlg(
            TranslateFormat(QStringLiteral("The help map \"%s\" names the page \"%s\" outside the folder \"%s\"."),
                            {mapFile, page, folder}),
            mtError, mbOK);
        return;
    }
    // A damaged map names pages that are not there; the browser gets only a page that is.
    if (const QFileInfo pageInfo(pageFile); pageInfo.exists() && !pageInfo.isFile()) {
        MainForm.MessageDlg(
            TranslateFormat(QStringLiteral("The help map \"%s\" names the page \"%s\", which is not a file."),
                            {mapFile, pageFile}),
            mtError, mbOK);
        return;
    }
    if (!QFileInfo(pageFile).isFile()) {
        MainForm.MessageDlg(
            TranslateFormat(QStringLiteral("The help map \"%s\" names the page \"%s\", which is not in the folder \"%s\"."),
                            {mapFile, page, folder}),
            mtError, mbOK);
        return;
    }
    // The fragment is set separately because a "#" inside a local path would be encoded as part of
    // the file name.
    QUrl address = QUrl::fromLocalFile(pageFile);
    if (!fragment.isEmpty())
        address.setFragment(fragment);
    const QString shown = address.toString(QUrl::FullyEncoded);

    // A missing entry reads as -1, and any value outside 1 to 3 leads to the choice of a browser.
    int browser = ini.ReadInteger(kHelp, QStringLiteral("browser"), -1);
    if (browser < 1 || browser > 3)
        browser = ChooseHelpBrowser();
    switch (browser) {
    case 1: MainForm.ShowInDdeBrowser(shown, QStringLiteral("Netscape"), true); break;
    case 2: MainForm.ShowInInternetExplorer(shown, true); break;
    default: MainForm.ShowInDdeBrowser(shown, QStringLiteral("Opera"), true); break;
    }
}

} // namespace orv
