// The record each document tab holds: its editor control, file name and save state.
#include "shell/common/editor_entry.h"

#include "editor/control/syntax_editor.h"

#include <QEvent>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QWidget>

#include <sys/stat.h>

namespace orv {

namespace {

// Keeps an editor the size of its parent's client area when the parent has no layout.
class TFillParent final : public QObject {
public:
    // The filter is a child of the editor, so it goes when the editor is deleted and cannot resize
    // a freed widget.
    TFillParent(QWidget *parent, QWidget *child) : QObject(child), FChild(child)
    {
        parent->installEventFilter(this);
        child->setGeometry(parent->rect());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            FChild->setGeometry(static_cast<QWidget *>(watched)->rect());
        // The event is passed on, so the parent still handles its own resize.
        return false;
    }

private:
    QWidget *FChild;
};

} // namespace

TEditorEntry::TEditorEntry(QWidget *tabControl, const QString &fileName, TSpellChecker *checker)
{
    Memo = new TSyntaxEditor(tabControl);
    Memo->setVisible(false);
    if (tabControl) {
        if (QLayout *layout = tabControl->layout())
            layout->addWidget(Memo);
        else
            new TFillParent(tabControl, Memo);
    }
    Memo->SetHyperCursor(QCursor(Qt::PointingHandCursor));
    FileName = fileName;
    Memo->Clear();
    Memo->HideSelection = false;
    Memo->SetSpellChecker(checker);
}

TEditorEntry::~TEditorEntry()
{
    // Memo turns null when the tab control frees the editor first, and deleting null does nothing.
    delete Memo.data();
}

TFileIdentity FileIdentityOf(const QString &fileName)
{
    TFileIdentity id;
    const QByteArray path = QFile::encodeName(fileName);
    struct stat st;
    // stat follows links, so Device and Inode are those of the file a link leads to; a link to
    // nothing leaves Known false.
    if (fileName.isEmpty() || ::stat(path.constData(), &st) != 0)
        return id;
    id.Known = true;
    id.Device = quint64(st.st_dev);
    id.Inode = quint64(st.st_ino);
    struct stat link;
    id.WasLink = ::lstat(path.constData(), &link) == 0 && S_ISLNK(link.st_mode);
    return id;
}

bool NamesOtherFile(const TFileIdentity &remembered, const QString &fileName)
{
    if (!remembered.Known)
        return false;
    const QByteArray path = QFile::encodeName(fileName);
    struct stat link;
    if (::lstat(path.constData(), &link) != 0)
        return false;
    // This test comes before stat, which fails on a link pointing nowhere and would end in false.
    if (S_ISLNK(link.st_mode) && !remembered.WasLink)
        return true;
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return false;
    // Inode numbers are unique only within one device, so both are compared; a link redirected to
    // another file differs here too.
    return quint64(st.st_dev) != remembered.Device || quint64(st.st_ino) != remembered.Inode;
}

qint64 FileAgeOf(const QString &fileName)
{
    const QFileInfo info(fileName);
    // An empty name counts as no file.
    if (fileName.isEmpty() || !info.exists())
        return -1;
    return info.lastModified().toMSecsSinceEpoch();
}

} // namespace orv
