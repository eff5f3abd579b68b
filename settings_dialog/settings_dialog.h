// The general settings dialog: the preference pages of the table, and table
// editors for the file-list filters, the command definitions, the user
// functions, the tag bars and the wizard table.
#pragma once

#include "platform/ini_file.h"
#include "settings_dialog/settings_table.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QStringList>

class QComboBox;
class QListWidget;
class QStackedWidget;
class QTableWidget;
class QWidget;

namespace orv {

using TRows = QList<QStringList>;

class TSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // The command definitions file is the "function.dat" beside the settings file.
    TSettingsDialog(const QString &iniFileName, QWidget *parent = nullptr);

    // Writes what differs from what was read; true when anything was written.
    // A refused write raises EIniFileError after the writes before it.
    bool Apply();
    // The first entry that cannot be stored (a short-cut without a name, a
    // number that is none), or empty.
    QString Problem() const;

    void accept() override;

private:
    struct TEditor {
        TPreference Pref;
        QWidget *Widget = nullptr;
        QString Original;
    };

    QWidget *preferencePage(const QString &page);
    QWidget *filtersPage();
    QWidget *commandsPage();
    QWidget *userFunctionsPage();
    QWidget *tagBarsPage();
    QWidget *pluginsPage();
    void addPage(const QString &caption, QWidget *page);

    static QString editorValue(const TEditor &editor);
    QString commandCaption(int command) const;
    void showPanel(int index);
    void storeShownPanel();
    void fillPanelChooser();

    bool applyPreferences();
    bool applyFilters();
    bool applyCommands();
    bool applyUserFunctions();
    bool applyTagBars();
    bool applyPlugins();

    TIniFile FIni;
    TIniFile FFunctions;
    QListWidget *FPageList = nullptr;
    QStackedWidget *FPages = nullptr;
    QList<TEditor> FEditors;

    QTableWidget *FFilters = nullptr;
    TRows FFiltersRead;
    QTableWidget *FCommands = nullptr;
    TRows FCommandsRead;
    QTableWidget *FUserFunctions = nullptr;
    TRows FUserFunctionsRead;
    QTableWidget *FPlugins = nullptr;
    TRows FPluginsRead;

    QListWidget *FTabs = nullptr;
    QStringList FTabsRead;
    QComboBox *FPanelChooser = nullptr;
    QTableWidget *FPanelButtons = nullptr;
    int FShownPanel = -1;
    QMap<int, QList<int>> FPanelsRead, FPanelsEdited;
};

} // namespace orv
