#include "tools/textconv/reassign_form.h"

#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_search.h"
#include "editor/text/text_file_io.h"
#include "platform/file_filters.h"
#include "platform/file_names.h"
#include "platform/picture_loader.h"
#include "platform/scope_exit.h"
#include "platform/translation.h"
#include "platform/wait_cursor.h"
#include "shell/common/document_routines.h"
#include "shell/common/editor_edits.h"
#include "shell/common/editor_entry.h"
#include "shell/common/file_types.h"
#include "shell/common/link_collection.h"
#include "shell/common/picture_size.h"
#include "shell/common/project_tree.h"
#include "shell/common/project_tree_view.h"
#include "shell/common/shell_context.h"
#include "shell/common/site_tools_services.h"
#include "shell/common/tag_strings.h"
#include "shell/common/tag_text.h"
#include "shell/common/timer_list.h"
#include "tools/textconv/image_tags.h"
#include "tools/textconv/scratch_files.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <functional>

namespace orv {

namespace {

// The kind the HTML scheme gives the characters of an image tag.
constexpr quint8 kImageTagKind = 71;
constexpr int kPictureSide = 273;

// The 1-based line of the offset, counting CR LF, LF and CR as one line end each.
int lineOfOffset(TSyntaxEditor &editor, qint64 offset)
{
    const QString before = editor.Store().Text(0, offset);
    int line = 1;
    for (qsizetype i = 0; i < before.size(); ++i)
        if (before[i] == u'\n' || (before[i] == u'\r' && (i + 1 >= before.size() || before[i + 1] != u'\n')))
            ++line;
    return line;
}

} // namespace

TReassignForm::TReassignForm(TShellContext &mainForm, int tag, QWidget *parent)
    : QDialog(parent), Tag(tag), MainForm(mainForm)
{
    setObjectName(QStringLiteral("ReassignForm"));
    setWindowTitle(Translate(QStringLiteral("Reassign image dimensions")));
    setProperty("helpContext", 59);

    files = new QListWidget(this);
    files->setObjectName(QStringLiteral("files"));
    filesno = new QListWidget(this);
    filesno->setObjectName(QStringLiteral("filesno"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(kPictureSide, kPictureSide);
    Image1->setScaledContents(true);
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(2, 2, 2, 2);
    frameLayout->addWidget(Image1);

    Label3 = new QLabel(Translate(QStringLiteral("Select the images that image dimensions should be reassigned and "
                                                 "click Ok.")),
                        this);
    Label3->setWordWrap(true);
    Label4 = new QLabel(Translate(QStringLiteral("Searching for image tags.")) + u'\n' +
                            Translate(QStringLiteral("Please wait...")),
                        this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setAlignment(Qt::AlignCenter);
    QFont large = Label4->font();
    large.setPointSizeF(large.pointSizeF() * 1.5);
    large.setBold(true);
    Label4->setFont(large);

    Button1 = new QPushButton(Translate(QStringLiteral("Select all")), this);
    Button2 = new QPushButton(Translate(QStringLiteral("Select none")), this);
    Button3 = new QPushButton(Translate(QStringLiteral("Ok")), this);
    Button3->setDefault(true);
    Button4 = new QPushButton(Translate(QStringLiteral("Cancel")), this);

    auto *lists = new QVBoxLayout;
    lists->addWidget(new QLabel(Translate(QStringLiteral("Located images:")), this));
    lists->addWidget(files, 2);
    lists->addWidget(new QLabel(Translate(QStringLiteral("Images not found:")), this));
    lists->addWidget(filesno, 1);
    auto *picture = new QVBoxLayout;
    picture->addWidget(new QLabel(Translate(QStringLiteral("Selected image:")), this));
    picture->addWidget(frame);
    picture->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addLayout(lists, 1);
    top->addLayout(picture);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label3);
    layout->addWidget(Label4);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    resize(620, 420);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button1Click(Button2); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(Button3); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(files, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *item, QListWidgetItem *) { filesClick(item); });
}

void TReassignForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TReassignForm::FormShow()
{
    // The scan runs once the dialog has painted.
    MainForm.OneTimer().Tag = tjScanImages;
    MainForm.OneTimer().SetEnabled(true);
    MainForm.Timerlist().SetActive(true);
}

void TReassignForm::ScanImages()
{
    Button3Click(nullptr);
    if (files->count() == 0 && filesno->count() == 0)
        reject();
}

void TReassignForm::Button1Click(QObject *sender)
{
    const Qt::CheckState state = sender == Button1 ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < files->count(); ++i)
        files->item(i)->setCheckState(state);
}

void TReassignForm::Button4Click()
{
    if (MainForm.OneTimer().Tag == tjScanImages)
        MainForm.OneTimer().SetEnabled(false);
    reject();
}

void TReassignForm::filesClick(QListWidgetItem *item)
{
    Image1->clear();
    if (!item)
        return;
    const TLoadedPicture loaded = LoadPicture(item->text(), QSize(kPictureSide, kPictureSide));
    if (!loaded.Picture.isNull())
        Image1->setPixmap(QPixmap::fromImage(loaded.Picture));
}

QStringList TReassignForm::getfiles() const
{
    QStringList names;
    const TFileTypeLists types(MainForm.Ini());
    if (Tag == 1) {
        if (const TEditorEntry *entry = MainForm.CurrentEntry())
            names << entry->FileName;
    } else if (Tag == 2) {
        for (int i = 0; i < MainForm.TabCount(); ++i)
            if (const TEditorEntry *entry = MainForm.TabEntry(i); entry && types.IsHtmlFile(entry->FileName))
                names << entry->FileName;
    } else if (Tag == 3) {
        const auto isHtml = [&types](const QString &name) { return types.IsHtmlFile(name); };
        QStringList collected;
        CollectProjectFiles(MainForm.projecttree(), collected, true, isHtml);
        // A lone selected file comes whatever its type; only pages are read.
        for (const QString &name : collected)
            if (isHtml(name))
                names << name;
    }
    return names;
}

QString TReassignForm::imagePath(const QString &document, const QString &src) const
{
    QString path = TLinkCollector::LinkTarget(document, src, QString());
    // A name without an extension is a file too, not a folder.
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QListWidgetItem *TReassignForm::locatedItem(const QString &path) const
{
    for (int i = 0; i < files->count(); ++i)
        if (files->item(i)->text() == path)
            return files->item(i);
    return nullptr;
}

bool TReassignForm::readSize(const QString &path, int &width, int &height)
{
    quint32 w = 0, h = 0;
    try {
        if (IsGifFile(path))
            GetGifSize(path, w, h);
        else if (IsJpegFile(path))
            GetJpegSize(path, w, h);
        else
            GetPngSize(path, w, h);
    } catch (const ESyntaxEditor &) {
        w = h = 0;
    } catch (const std::exception &) {
        // A file that cannot be opened (no read permission, a pipe, a folder) has no size.
        w = h = 0;
    }
    width = int(w);
    height = int(h);
    return w != 0 && h != 0;
}

void TReassignForm::walkDocument(TSyntaxEditor &editor, const QString &document, bool write)
{
    const qint64 anchor = editor.Core().SelAnchor();
    const qint64 caret = editor.Core().SelCaret();
    TIniFile &ini = MainForm.Ini();
    const bool wasModified = editor.Modified();
    bool changed = false;
    // The undo group alone marks the text modified; a scan opens none.
    const TScopeExit unchanged([&] {
        if (!changed)
            editor.SetModified(wasModified);
    });
    const auto grouped = [&](const std::function<void()> &body) {
        if (write)
            inShellUndoGroup(editor.Core(), body);
        else
            body();
    };
    withLinesLocked(editor, [&] {
        grouped([&] {
            const TScopeExit restore([&] { editor.SetSelection(anchor, caret); });
            qint64 from = 0;
            for (;;) {
                editor.SetSelection(from, from);
                int found = -1;
                if (!editor.SearchText(QStringLiteral("<img"), found, sfSilent) || found < 0 || found < from)
                    break;
                from = found + 1;
                editor.SetSelection(found, found);
                if (editor.GetStyleAt(found + 1) != kImageTagKind)
                    continue;
                qint64 tagStart = 0;
                QString tagText = GetTagAt(editor, found, tagStart);
                const QString whole = tagText;
                // A quoted value runs to its closing quote across lines, so a
                // missing quote can leave an image tag with no end: it is named
                // and left, and a "<img" inside its values is no tag.
                if (!tagText.isEmpty() && !tagText.endsWith(u'>')) {
                    if (write && tagStart == found)
                        FNotWhole << TranslateFormat(QStringLiteral("%s, line %d"), {document, lineOfOffset(editor, found)});
                    continue;
                }
                if (tagText.isEmpty() || !SelectTagAt(editor, tagText, tagStart, true))
                    continue;
                const TImageTag tag = ReadImageTag(whole);
                if (tag.Src < 0)
                    continue;
                const QString path = imagePath(document, ImageSourceValue(tag.Parts.Attributes[tag.Src]));
                if (path.isEmpty())
                    continue;
                if (!write) {
                    if (!locatedItem(path) && filesno->findItems(path, Qt::MatchExactly).isEmpty()) {
                        // Something of that name that is no picture file (a pipe, a folder)
                        // is there all the same: its size cannot be read, and the write says so.
                        if (QFileInfo::exists(path)) {
                            auto *item = new QListWidgetItem(path, files);
                            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                            item->setCheckState(Qt::Unchecked);
                        } else {
                            filesno->addItem(path);
                        }
                    }
                    continue;
                }
                const QListWidgetItem *item = locatedItem(path);
                if (!item || item->checkState() != Qt::Checked)
                    continue;
                // Rebuilt from entries that miss part of it, the tag would lose text.
                if (!tag.Rebuildable) {
                    FNotWhole << TranslateFormat(QStringLiteral("%s, line %d"), {document, lineOfOffset(editor, found)});
                    continue;
                }
                int width = 0, height = 0;
                if (!readSize(path, width, height)) {
                    if (!FUnreadable.contains(path))
                        FUnreadable << path;
                    continue;
                }
                const QString sized = ApplyTagCase(ini, SizedImageTag(tag, width, height));
                if (sized != whole) {
                    editor.SetSelText(sized);
                    changed = true;
                }
            }
        });
    });
}

void TReassignForm::Button3Click(QObject *sender)
{
    const bool write = sender == Button3;
    const QPointer<TReassignForm> self(this);
    if (write) {
        Image1->hide();
        Label4->setText(Translate(QStringLiteral("Working...")));
        Label4->show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!self)
            return;
    }
    FReadOnly.clear();
    FUnreadable.clear();
    FNotWhole.clear();
    {
        const TWaitCursor wait;
        TScratchFileRun scratch(MainForm);
        for (const QString &document : getfiles()) {
            const int tab = FindOpenDocument(MainForm, document);
            TEditorEntry *entry = tab >= 0 ? MainForm.TabEntry(tab) : nullptr;
            if (entry && entry->Memo) {
                if (write && entry->Memo->ReadOnly) {
                    FReadOnly << entry->FileName;
                    continue;
                }
                const QString base = IsUntitled(MainForm, entry->FileName)
                                         ? AddSlash(entry->VirtualFolder) + QStringLiteral("noname.htm")
                                         : entry->FileName;
                walkDocument(*entry->Memo, base, write);
                entry->Modified = entry->Memo->Modified();
                continue;
            }
            if (!scratch.Load(document))
                continue;
            walkDocument(MainForm.Editor(), document, write);
            if (write)
                scratch.Save(document);
        }
        if (write) {
            ReportSkippedDocuments(MainForm, Translate(QStringLiteral("These images have a size that cannot be read; "
                                                                      "their tags were not changed:")),
                                   FUnreadable);
            ReportSkippedDocuments(MainForm,
                                   Translate(QStringLiteral("These image tags have a quote that runs past the tag's "
                                                            "end; they were not changed:")),
                                   FNotWhole);
            ReportSkippedDocuments(MainForm,
                                   Translate(QStringLiteral("These documents are read-only and were not changed:")),
                                   FReadOnly);
        }
    }
    Label4->hide();
    if (write) {
        MainForm.RepaintTabs();
        MainForm.UpdateMainCaption();
        accept();
    }
}

} // namespace orv
