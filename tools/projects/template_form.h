// One window for two choosers: the templates a new document starts from (Tag 0)
// and the projects the project tree can switch to (Tag 1).
#pragma once

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orv {

class TShellContext;
struct TProjectChooserSetup;

// Whether an entry shows the default-template marker.
inline constexpr int kDefaultTemplateRole = Qt::UserRole + 1;

// "%d:%2.2d h" of a working time in 10-second ticks.
QString WorkingTimeText(quint32 ticks);

// What the project chooser shows of one project file.
struct TProjectListing {
    quint32 Counter = 0;  // the stored working time
    QStringList Entries;  // the file entries, each file once, sorted without regard to case
};
// Reads a project file's listing as the load reads the file; nullopt and a
// message in error when the file cannot be read.
std::optional<TProjectListing> ReadProjectListing(const QString &path, QString *error);

class Ttemplateform : public QDialog {
    Q_OBJECT
public:
    enum { TagTemplates = 0, TagProjects = 1 };
    Ttemplateform(TShellContext &mainForm, int tag, QWidget *parent);
    // The opener's texts for the project chooser; they win over the window's own.
    void ApplySetup(const TProjectChooserSetup &setup);

    // Lists the templates or the projects and selects the first, or the active, entry.
    void FormShow();
    void templatesSelectItem();
    void Button1Click();
    void Button3Click();
    void Button4Click();

    // The project's file entries: counted (clearAfter) or listed into ListBox1;
    // with wantCounter its stored working time instead. Empty optional and a
    // message in error when the file cannot be read or its counter is no number.
    // A project is read once per listing of the projects.
    std::optional<quint32> loadprojectfilestolistbox(const QString &name, bool clearAfter, bool wantCounter,
                                                     QString *error = nullptr);

    // Asks for a new project's name; nullopt when cancelled. Tests answer it.
    std::function<std::optional<QString>(const QString &typed)> OnAskName;

    int Tag;
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    QTreeWidget *templates = nullptr;
    QListWidget *ListBox1 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString templateFolder() const;
    QString projectFolder() const;
    QString selectedName() const;
    QString activeProject() const;
    void listTemplates();
    void listProjects();
    void selectEntry(QTreeWidgetItem *entry);
    void markDefault(QTreeWidgetItem *entry);
    void sortEntries();
    void switchProject();
    void newProject();
    void deleteEntry();

    const TProjectListing *projectListing(const QString &name, QString *error);

    TShellContext &MainForm;
    bool FListed = false;
    QHash<QString, TProjectListing> FListings;
};

} // namespace orv
