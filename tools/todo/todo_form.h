// The to-do list window and the module that owns it: the items of the to-do
// comments in documents and of the project to-do files, ticked, edited, added,
// deleted and opened from one list, every change written back at once.
#pragma once

#include "shell/common/service_defaults.h"
#include "shell/common/sortable_list.h"
#include "tools/todo/todo_item.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class TSyntaxEditor;

namespace orv {

class TEditorEntry;
class TShellContext;
class TStatusBar;
class TTodoPageReader;

// The list view, which says when it is about to paint.
class TTodoListView : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;
    std::function<void()> OnBeforePaint;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Done items paint struck out; a comment item whose document is not open in
// the disabled text colour.
class TTodoEntryLook : public QStyledItemDelegate {
    Q_OBJECT
public:
    using TOpen = std::function<bool(const QString &origin)>;
    TTodoEntryLook(TOpen originOpen, QObject *parent) : QStyledItemDelegate(parent), FOriginOpen(std::move(originOpen)) {}
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    TOpen FOriginOpen;
};

class Ttodoform : public QDialog {
    Q_OBJECT
public:
    Ttodoform(TShellContext &mainForm, QWidget *parent);
    ~Ttodoform() override;

    // "Update list".
    void Button1Click();
    void FillList();
    bool WriteTodoItem(Item &item, bool deleting);
    void UpdateListEntry(QTreeWidgetItem *entry, const Item &item);
    // From the counts of a rebuild, or from the list's entries.
    void UpdateStatus(int records, int pending);
    void UpdateStatus();
    void SortList();
    void vlistColumnClick(int column);
    // Every entry whose box differs from its item is written back, the last first.
    void vlistClick();
    void vlistDblClick();
    void PopupMenu1Popup();
    void Open1Click();
    void Add1Click();
    void Edit1Click();
    void delete1Click();
    void Hidedone1Click();

    // The item an entry shows.
    Item *ItemOf(const QTreeWidgetItem *entry) const;
    // Whether the list has been filled since the window opened.
    bool Filled = false;

    TTodoListView *vlist = nullptr;
    TStatusBar *StatusBar1 = nullptr;
    QGroupBox *RadioGroup1 = nullptr, *RadioGroup2 = nullptr;
    QButtonGroup *RadioGroup1Items = nullptr, *RadioGroup2Items = nullptr;
    QWidget *Panel2 = nullptr;
    QLineEdit *DirectoryEdit1 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;
    TSyntaxEditor *sm = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Open1 = nullptr, *Add1 = nullptr, *Edit1 = nullptr, *delete1 = nullptr, *Hidedone1 = nullptr;

    std::vector<std::unique_ptr<Item>> TodoItems;
    TSortableList Sorting{1};

protected:
    void closeEvent(QCloseEvent *event) override;
    // Escape closes the window as its close box does, so its place is kept.
    void reject() override;
    void changeEvent(QEvent *event) override;

private:
    enum class TWrite { Written, NotFound, Refused };
    TWrite writeFileItem(Item &item, const QString &newText);
    TWrite writeClosedComment(Item &item, const QString &newText);
    TWrite writeOpenComment(TEditorEntry &entry, Item &item, const QString &newText);
    void locateFailed();
    // A document's comments: an open one's from its editor, a closed one's from
    // the reader's answer for page index, or without a reader from the file.
    void scanDocument(const QString &name, const TTodoPageReader *reader, qsizetype index, QStringList &skipped);
    void readTdoFile(const QString &fileName, QStringList &skipped);
    bool loadIntoSm(const QString &fileName);
    QString currentProjectName() const;
    QString tdoFileName(const QString &project) const;
    void removeTodoTracks();
    bool originOpen(const QString &origin);
    QTreeWidgetItem *addEntry(Item &item);
    QTreeWidgetItem *selectedEntry() const;
    void enableUpdate();
    // A message of the list's own, after which the list has the keys again.
    int message(const QString &text, int dialogType, int buttons);
    void chooseDirectory();
    void readPlacement();
    void writePlacement();

    TShellContext &MainForm;
    // Rebuilt before each paint: which origins are open documents.
    QHash<QString, bool> OpenDocumentNames;
};

class TTodoTools : public TDefaultSiteTools {
public:
    explicit TTodoTools(TShellContext &mainForm);
    ~TTodoTools() override;
    bool EditTodoItem(const QString &caption, TTodoItem &item) override;
    QWidget *CreateTodoList() override;
    // The first call after the window is made fills it; later ones repaint it.
    void RefreshTodoList() override;
    // The window while it exists, for the tests.
    Ttodoform *Window() const { return FWindow; }

private:
    TShellContext &FMainForm;
    QPointer<Ttodoform> FWindow;
};

} // namespace orv
