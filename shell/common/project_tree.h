// What the tools read of the active project: its files, its working time, a file's ESI priority.
//
// Level 0 of the project tree is the project root, level 1 the groups, level 2
// the files (full paths).
#pragma once

#include "platform/ini_file.h"
#include "shell/common/indented_tree_view.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace orv {

// Images of the project tree's nodes in the menu image strip.
inline constexpr int kProjectRootImage = 28;
inline constexpr int kProjectGroupImage = 3;
inline constexpr int kProjectFileImage = 4;
inline constexpr int kProjectMissingFileImage = 5;

struct TProjectRootText {
    quint32 Ticks = 0; // working time in 10-second ticks
    QString Name;
};
// "<ticks>;<name>". Without a ";" the text is the name and the count 0; a
// count that is no decimal number (or too large) counts as 0, the name kept.
TProjectRootText SplitProjectRootText(const QString &stored);
QString JoinProjectRootText(quint32 ticks, const QString &name);

// The first line of a project file's lines that is not of a project's text
// form: no line at all, binary bytes, a second root, a node below a file
// entry, or a jump of more than one level. The first line is the root whatever
// it begins with, since a project's name may begin with blanks.
struct TProjectTextFault {
    int Line = 0; // 1-based; 0 when the lines are sound
    QString Reason;
};
TProjectTextFault FindProjectTextFault(const QStringList &lines);

// What a load does with a damaged file: keep the sound lines before the fault
// (a start, which has no project to fall back on), or leave the tree as it was
// (a switch, which keeps the current project).
enum class TDamagedProject { KeepSoundPart, LeaveTree };

// Loads a project file into the tree; false when it did not load whole. The
// root then shows the file's name (a copied file shares its original's root
// text), since the project is saved to the file it was loaded from. On a
// damaged file, since the next save of the project would cut off what
// followed, the file is first copied byte for byte to a new "<name>.dat.bad"
// beside it (an older copy stays; one of the same bytes serves again, so
// loading the same file again adds none); when nothing sound remains, KeepSoundPart
// gives the tree a root of the file's name. report hears of it, with the line,
// and of a file that cannot be read.
using TReportMessage = std::function<void(const QString &message)>;
bool LoadProjectFile(THETreeView &tree, const QString &path, const TReportMessage &report,
                     TDamagedProject damaged = TDamagedProject::KeepSoundPart);
// The project name a project file stands for: its name without ".dat".
QString ProjectNameOfFile(const QString &path);
// The first name of the form "<name>.dat.bad", "<name>-2.dat.bad", ... that is not taken.
QString DamagedProjectCopyName(const QString &path);

// Every node gets the image of its level (also as its selected image) and no state image.
void SetProjectTreeImages(THETreeView &tree);

// Files below the node get the image of a present or missing file; then the
// whole tree is sorted.
void RefreshProjectTree(THETreeView &tree, QTreeWidgetItem *node);

using TIsHtmlFile = std::function<bool(const QString &fileName)>;

// The existing files of one group, added in order when not listed yet (names
// compared without regard to case); with htmlOnly only the HTML files.
void AddNodeFiles(const QTreeWidgetItem *group, QStringList &list, bool htmlOnly, const TIsHtmlFile &isHtml);

// The files of the selected part of the project: one selected file (whatever
// its type), a group's files, or for the root the files of every group.
void CollectProjectFiles(const THETreeView &tree, QStringList &list, bool htmlOnly, const TIsHtmlFile &isHtml);

// The first child whose text up to its first "~" equals the name without regard to case.
QTreeWidgetItem *FindChildNode(const QTreeWidgetItem *node, const QString &name);
// The first child of parent whose whole text equals text: exactly when exact,
// else without regard to case; null when there is none.
QTreeWidgetItem *FindChildByText(const QString &text, const QTreeWidgetItem *parent, bool exact);
// The child of a group that names the same file as path (SameFile), or null.
QTreeWidgetItem *FindChildFile(const QTreeWidgetItem *group, const QString &path);

// The project tree's orders, as the project menu's sort items choose them.
enum class TProjectSort { None, ByDate, ByName, ByType };
// The modification time a refresh found for a file node (ms since the epoch, -1 for no file).
inline constexpr int kNodeFileTimeRole = Qt::UserRole + 4;
// <0, 0 or >0 as node1 sorts before, with or after node2. A strict weak order:
// by date newest first (no file counts as -1), equal times by name; by name
// the texts without case; by type the extensions without case, then the names.
// File times are the ones the last refresh stamped, so one sort sees fixed keys;
// a node without a stamp counts as no file.
int ProjectTreeCompare(const QTreeWidgetItem *node1, const QTreeWidgetItem *node2, TProjectSort sort);

// The project tree's own drag: the paths of the dragged file nodes under a type
// of ours, so that no text pane inserts them. The publish window takes it too.
inline constexpr char kProjectFilesMimeType[] = "application/x-orvanehtml-project-files";
QByteArray EncodeProjectFiles(const QStringList &paths);
QStringList DecodeProjectFiles(const QByteArray &data);

// A document's <esipriority value=n>, from the open document's text when
// openText gives one, else from the file; [ESI] DefaultPriority for anything else.
using TOpenDocumentText = std::function<bool(const QString &fileName, QString *text)>;
int GetEsiPriority(const QString &fileName, const TIniFile &ini, const TOpenDocumentText &openText);
// The priority a text names, or def.
int EsiPriorityOfText(const QString &text, int def);

} // namespace orv
