/*
 * Asks which text conversions to make and on which documents, then carries them out when Ok is
 * clicked. The tag given to the constructor decides whether the user may choose the scope or finds
 * it fixed. OkClick walks the chosen documents: one with an editor goes through convertOpen and is
 * changed there, a closed project file through convertClosed, which loads, converts and saves it.
 * Both add to FRun, from which the closing summary is made, and documents that had to be passed
 * over are gathered by name and reported at the end.
 */
#include "tools/textconv/convert_form.h"

#include "editor/control/syntax_editor.h"
#include "platform/wait_cursor.h"
#include "platform/translation.h"
#include "shell/common/document_routines.h"
#include "shell/common/editor_entry.h"
#include "shell/common/file_types.h"
#include "shell/common/project_tree.h"
#include "shell/common/project_tree_view.h"
#include "shell/common/shell_context.h"
#include "tools/textconv/radio_group.h"
#include "tools/textconv/scratch_files.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orv {

namespace {

QStringList translated(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << Translate(QString::fromLatin1(text));
    return list;
}

} // namespace

Tconvertform::Tconvertform(TShellContext &mainForm, int tag, QWidget *parent)
    : QDialog(parent), Tag(tag), MainForm(mainForm)
{
    setObjectName(QStringLiteral("convertform"));
    setWindowTitle(Translate(QStringLiteral("Text conversion")));
    setProperty("helpContext", 11);

    Label1 = new QLabel(Translate(QStringLiteral("What kind of Text conversion would you like to do?")), this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    // The order of these texts matters, since options() hands on the index of the chosen one: 0 is
    // the first text and 2 is "No change". In striptags, with two texts, "No change" is 1.
    Latin1encoding = new TRadioGroup(Translate(QStringLiteral("Latin 1 encoding")),
                                     translated({"Extended chars. to HTML", "HTML to extended chars.", "No change"}),
                                     2, this);
    TagCase = new TRadioGroup(Translate(QStringLiteral("Tag case")),
                              translated({"Convert to lowercase", "Convert to uppercase", "No change"}), 2, this);
    SlashInTag = new TRadioGroup(Translate(QStringLiteral("Slashes in tags")),
                                 translated({"Convert \\ to /", "Convert / to \\", "No change"}), 2, this);
    striptags = new TRadioGroup(Translate(QStringLiteral("Strip tags")), translated({"Strip tags", "No change"}), 1,
                                this);
    Latin1encoding->setObjectName(QStringLiteral("Latin1encoding"));
    TagCase->setObjectName(QStringLiteral("TagCase"));
    SlashInTag->setObjectName(QStringLiteral("SlashInTag"));
    striptags->setObjectName(QStringLiteral("striptags"));

    ConvertwhatGB = new QGroupBox(Translate(QStringLiteral("Convert...")), this);
    RadioButton7 = new QRadioButton(Translate(QStringLiteral("current document")), ConvertwhatGB);
    RadioButton8 = new QRadioButton(Translate(QStringLiteral("all open documents")), ConvertwhatGB);
    RadioButton9 = new QRadioButton(Translate(QStringLiteral("selected text in current document")), ConvertwhatGB);
    auto *scope = new QVBoxLayout(ConvertwhatGB);
    scope->addWidget(RadioButton7);
    scope->addWidget(RadioButton8);
    scope->addWidget(RadioButton9);

    Ok = new QPushButton(Translate(QStringLiteral("Ok")), this);
    Ok->setDefault(true);
    Cancel = new QPushButton(Translate(QStringLiteral("Cancel")), this);

    auto *grid = new QGridLayout;
    grid->addWidget(Latin1encoding, 0, 0);
    grid->addWidget(TagCase, 0, 1);
    grid->addWidget(SlashInTag, 1, 0);
    grid->addWidget(striptags, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Ok);
    buttons->addWidget(Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(grid);
    layout->addWidget(ConvertwhatGB);
    layout->addLayout(buttons);

    connect(Ok, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // FormCreate must come first: it sets the scope buttons from the selection, and FormShow then
    // overrides them for tags 2 and 3. The other way round, the disabled selection button could
    // come back to life and take the check mark.
    FormCreate();
    FormShow();
}

void Tconvertform::FormCreate()
{
    if (!MainForm.BatchMode()) {
        MainForm.MarkersChanged() = false;
        MainForm.ShowStatusMessage(QString());
    }
    const TSyntaxEditor *editor = MainForm.CurrentEditor();
    // Without an editor, or with start and end of the selection equal, there is nothing selected:
    // the selection button is disabled and the current document becomes the preset choice.
    const bool selection = editor && editor->SelStart() != editor->SelEnd();
    RadioButton9->setEnabled(selection);
    (selection ? RadioButton9 : RadioButton7)->setChecked(true);
}

void Tconvertform::FormShow()
{
    // Tags 2 and 3 fix the scope. The middle button is checked and the two others are disabled, so
    // only the kinds of conversion are left to choose; for 3 the button is also renamed, as
    // OkClick then takes its files from the project tree.
    if (Tag != 2 && Tag != 3)
        return;
    RadioButton8->setChecked(true);
    if (Tag == 3)
        RadioButton8->setText(Translate(QStringLiteral("Selected files in project tree")));
    RadioButton7->setEnabled(false);
    RadioButton9->setEnabled(false);
}

TConversionOptions Tconvertform::options() const
{
    TConversionOptions options;
    options.Latin1 = Latin1encoding->ItemIndex();
    options.TagCase = TagCase->ItemIndex();
    options.Slashes = SlashInTag->ItemIndex();
    // The first text is the one that strips, so any other index leaves the tags in.
    options.StripTags = striptags->ItemIndex() == 0;
    options.SelectionOnly = RadioButton9->isChecked();
    return options;
}

void Tconvertform::convertOpen(TSyntaxEditor &editor, const QString &name, const TConversionOptions &options)
{
    // The control refuses edits there: nothing would change, so nothing counts.
    if (editor.ReadOnly) {
        FReadOnly << name;
        return;
    }
    ConvertDocument(editor, MainForm, options, FRun);
}

// Works only while OkClick runs, because FScratch points to a local object there and is null
// afterwards. False, from a load or a save that failed, makes OkClick leave its loop over the
// files.
bool Tconvertform::convertClosed(const QString &fileName, const TConversionOptions &options)
{
    TScratchFileRun &files = *FScratch;
    if (!files.Load(fileName))
        return false;
    TSyntaxEditor &editor = MainForm.Editor();
    // Starts with an empty selection at the top, so that none left in this editor from before
    // plays a part.
    editor.SetSelection(0, 0);
    ConvertDocument(editor, MainForm, options, FRun);
    return files.Save(fileName);
}

void Tconvertform::OkClick()
{
    // The counts and the read-only names add up over all documents of one run, so a new run must
    // start with both empty.
    FRun = {};
    FReadOnly.clear();
    // Declared outside the block below because its NotSaved list is still read for the last
    // report.
    TScratchFileRun scratch(MainForm);
    FScratch = &scratch;
    {
        // Lives only for the inner block, so the normal cursor is back before the reports are
        // shown.
        const TWaitCursor wait;
        if (Tag == 3) {
            QStringList files;
            const TFileTypeLists types(MainForm.Ini());
            const auto isHtml = [&types](const QString &name) { return types.IsHtmlFile(name); };
            CollectProjectFiles(MainForm.projecttree(), files, true, isHtml);
            for (const QString &fileName : files) {
                // A lone selected file comes whatever its type; only pages are rewritten.
                if (!isHtml(fileName))
                    continue;
                // A file that is open is converted in its editor, so edits not yet saved are part
                // of it and the shown text does not fall behind. Only a file without an editor is
                // loaded from disk and saved again.
                const int tab = FindOpenDocument(MainForm, fileName);
                TEditorEntry *entry = tab >= 0 ? MainForm.TabEntry(tab) : nullptr;
                if (entry && entry->Memo) {
                    TConversionOptions whole = options();
                    whole.SelectionOnly = false;
                    convertOpen(*entry->Memo, entry->FileName, whole);
                } else if (!convertClosed(fileName, options())) {
                    // One failed load or save ends the loop, and the files after it are not tried.
                    // Those converted before stay converted, and the summary and reports still
                    // follow.
                    break;
                }
            }
        } else if (RadioButton8->isChecked()) {
            RadioButton7->setChecked(true);
            const TConversionOptions each = options();
            const TFileTypeLists types(MainForm.Ini());
            for (int i = 0; i < MainForm.TabCount(); ++i) {
                // Tabs without an editor and documents that are not HTML by their name are passed
                // over silently, unlike read-only ones, which convertOpen notes for the report.
                TEditorEntry *entry = MainForm.TabEntry(i);
                if (entry && entry->Memo && types.IsHtmlFile(entry->FileName))
                    convertOpen(*entry->Memo, entry->FileName, each);
            }
        } else if (TEditorEntry *entry = MainForm.CurrentEntry(); entry && entry->Memo) {
            // The file type is not asked here: the current document is converted whatever it is,
            // and only its selection when the third button is checked.
            convertOpen(*entry->Memo, entry->FileName, options());
        }
    }
    FScratch = nullptr;
    MainForm.ShowStatusMessage(ConversionSummary(FRun));
    // The conversions changed the editors directly, so each tab's own flag is brought in line with
    // its editor before the tabs and the caption are redrawn.
    for (int i = 0; i < MainForm.TabCount(); ++i)
        if (TEditorEntry *entry = MainForm.TabEntry(i); entry && entry->Memo)
            entry->Modified = entry->Memo->Modified();
    MainForm.RepaintTabs();
    MainForm.UpdateMainCaption();
    ReportSkippedDocuments(MainForm, Translate(QStringLiteral("These documents are read-only and were not converted:")),
                           FReadOnly);
    ReportSkippedDocuments(MainForm,
                           Translate(QStringLiteral("These files were not saved, since their encoding cannot hold "
                                                    "the converted text:")),
                           scratch.NotSaved);
    // The dialog closes as accepted even when documents were skipped or the loop ended early; the
    // reports above have told the user by then.
    accept();
}

} // namespace orv
