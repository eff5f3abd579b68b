// Where the program finds itself, its data files, its configuration folder and its crash log.
#pragma once

#include "platform/user_config.h"

#include <QDir>
#include <QString>

namespace orv {

// The folder of the program file, without a trailing slash. Works before the
// application object exists.
QString ProgramDir();

// Where the folder tree, the file list and the file dialogs start while no
// folder is stored: the folder the program was started from, or the home folder
// when that is the program's own folder (or gone).
QString StartFolder(const QString &programDir, const QString &startedFrom = QDir::currentPath());

// The configuration folder, ending with "/": "configs/config1/" beside the
// program when it can be written there (the build tree, a portable copy), else
// the same below UserConfigBase().
QString ConfigDirFor(const QString &programDir);

// "exceptns.log", placed by the same rule: beside the program when its folder
// is writable, else in UserConfigBase().
QString CrashLogFileFor(const QString &programDir);

// The shared snippet folder, ending with "/", placed by the same rule: "snippets/"
// beside the program when it can be written there, else below UserConfigBase().
QString SnippetFolderFor(const QString &programDir);
// A file of the program's data folder: "data/<relative>" beside the program,
// else "<systemDataDir>/<relative>". The first that exists; the one beside the
// program when neither does.
QString DataFilePath(const QString &programDir, const QString &relative,
                     const QString &systemDataDir = QStringLiteral("/usr/share/orvanehtml"));

} // namespace orv
