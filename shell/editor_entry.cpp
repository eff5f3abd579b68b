// The record each document tab holds: its editor control, file name and save state.
#include "shell/editor_entry.h"

#include "editor/control/syntax_editor.h"

#include <QEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QLayout>
#include <QWidget>

namespace orv {

namespace {

// Keeps an editor the size of its parent's client area when the parent has no layout.
class TFillParent final : public QObject {
public:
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
        return false;
    }

private:
    QWidget *FChild;
};

} // namespace

TEditorEntry::TEditorEntry(QWidget *tabControl, const QString &fileName)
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
}

TEditorEntry::~TEditorEntry()
{
    delete Memo.data();
}

qint64 FileAgeOf(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.exists())
        return -1;
    return info.lastModified().toMSecsSinceEpoch();
}

} // namespace orv
