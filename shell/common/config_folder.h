// The configuration folder and the defaults a first run writes into it.
#pragma once

#include "platform/ini_file.h"

#include <QList>
#include <QString>

namespace orv {

struct TConfigFolder {
    QString ConfigDir;   // ends with "/"
    QString IniFileName; // ConfigDir + "settings/ORVHTML.ini"
    QString CurrentDir;  // the folder tree's start folder (StartFolder)
    QString Notice;      // to be shown once: what happened to a damaged settings file
};

// Fixes the configuration folder for the program in programDir, creates the
// folders below it that the program writes into, and runs WriteDefaultSettings.
// Raises EIniFileError when the settings file cannot be written.
TConfigFolder InitSettings(const QString &programDir,
                           const QString &systemDataDir = QStringLiteral("/usr/share/orvanehtml"));

// Copies missing data files in from the program's data folder, carries user
// functions over from an older command file, and on a first run (while
// [General] firstversion is not "0.8") writes the default settings. A settings
// file with content but no firstversion at all is damaged (binary, cut short):
// it is first kept as "<name>.bad", replacing an older copy, and the returned
// notice says so; otherwise the notice is empty.
QString WriteDefaultSettings(const QString &iniFileName, const QString &configDir, const QString &programDir,
                          const QString &systemDataDir);

// The thirteen default tag bars: panel number and the commands in button order.
struct TDefaultPanel {
    int panel;
    QList<int> commands;
};
QList<TDefaultPanel> DefaultButtonPanels();
void WriteDefaultButtonPanels(TIniFile &ini);

// The folders below the configuration folder that the program writes into.
QStringList ConfigSubfolders();

} // namespace orv
