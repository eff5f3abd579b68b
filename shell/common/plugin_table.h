// The plug-in table [Plugins] in the settings: the wizard commands, the
// libraries and entry points that carry them, and where their menu items go.
#pragma once

#include "platform/ini_file.h"

#include <QList>
#include <QString>

namespace orv {

struct TPluginRow {
    int Row = 0; // from 1
    qint32 ID = 0;
    QString Dll, Fname;
    qint32 Ftype = 0; // 1: an edited tag is handed over up to its closing tag
    QString MenuName; // group|caption|placement
    QString Group, Caption;
    qint32 Placement = -1; // 0 Experts menu, 1 its submenu Group, 2 top-level menu Group
    bool PlacementOk = false; // false: no integer placement, the row cannot be placed
    qint32 ImgIndex = -1, ImgIndexP = -1;
    QString EditName, Tag;
};

// Rows 1 to ExpertCount; a count beyond the last row present is cut to it.
QList<TPluginRow> ReadPluginTable(const TIniFile &ini);

// Splits "group|caption|placement" at its first two "|". False when the
// placement part is missing or no integer.
bool SplitMenuName(const QString &menuName, QString &group, QString &caption, qint32 &placement);

// A row's tag text as the editor's pop-up menu compares it: lower case, with a
// blank added when it holds none ("a" matches "a href", not "a name").
QString PluginTagPrefix(const QString &tag);

} // namespace orv
