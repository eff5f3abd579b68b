// What the tools read of the active project: its files, its working time, a file's ESI priority.
#include "shell/common/project_tree.h"

#include "platform/file_open_error.h"
#include "platform/text_codec.h"
#include "platform/translation.h"
#include "platform/file_names.h"
#include "shell/common/tag_tree.h"
#include "platform/whole_file.h"

#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

namespace orv {

// Loads a project's text file into a tree, checks it for damage, and answers what the tools ask of
// that tree: its files, their order and a file's ESI priority. The tree has three levels: the root
// at 0, groups at 1 and file entries at 2, whose text is the file name. Loading checks all lines
// before it touches the tree, and a damaged file is copied aside before its sound part is loaded.
// Sorting by date relies on times stamped on the file nodes beforehand.
TProjectRootText SplitProjectRootText(const QString &stored)
{
    const qsizetype semi = stored.indexOf(u';');
    if (semi < 0)
        return {0, stored};
    bool ok = false;
    const qulonglong ticks = stored.left(semi).trimmed().toULongLong(&ok);
    TProjectRootText result;
    // Ticks that are no number or exceed 32 bits count as 0, and the name is kept. Only the first
    // semicolon divides: "3600;a;b" gives 3600 and "a;b".
    result.Ticks = ok && ticks <= 0xFFFFFFFFull ? quint32(ticks) : 0;
    result.Name = stored.mid(semi + 1);
    return result;
}

QString JoinProjectRootText(quint32 ticks, const QString &name)
{
    return QString::number(ticks) + u';' + name;
}

namespace {

// The n-th name of a damaged file's copies: "<name>.dat.bad", then "<name>-<n>.dat.bad".
QString damagedCopyName(const QString &path, int n)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath() + u'/';
    if (n <= 1)
        return folder + info.fileName() + QStringLiteral(".bad");
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral(".bad") : u'.' + info.suffix() + QStringLiteral(".bad");
    // Only the last extension moves behind the number: the second copy of "my.site.dat" is
    // "my.site-2.dat.bad".
    return folder + info.completeBaseName() + u'-' + QString::number(n) + suffix;
}

} // namespace

// The name is free only at the moment of the test. Another process can take it before it is used,
// which is why keepDamagedCopy tries again.
QString DamagedProjectCopyName(const QString &path)
{
    int n = 1;
    while (QFileInfo::exists(damagedCopyName(path, n)))
        ++n;
    return damagedCopyName(path, n);
}

QString ProjectNameOfFile(const QString &path)
{
    const QString name = FileNamePart(path);
    return name.endsWith(QLatin1String(".dat")) ? name.chopped(4) : name;
}

TProjectTextFault FindProjectTextFault(const QStringList &lines)
{
    if (lines.isEmpty())
        return {1, Translate(QStringLiteral("no project name"))};
    int previous = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const int lineNo = int(i + 1);
        if (line.size() == 1 && line[0] == QChar(26))
            break; // the end of the list
        for (const QChar c : line) {
            const char16_t u = c.unicode();
            // Tab is the one control character let through, because it can indent a node.
            if ((u < 0x20 && u != u'\t') || (u >= 0x7F && u <= 0x9F))
                return {lineNo, Translate(QStringLiteral("binary data"))};
        }
        // Each leading blank or tab is one level, so two tabs, or a blank and a tab, make a file
        // entry.
        int level = 0;
        while (level < line.size() && (line[level] == u' ' || line[level] == u'\t'))
            ++level;
        // The first line is the name, which may begin with blanks.
        if (i == 0)
            level = 0;
        // A line may go one level deeper than the line before it, but come back up by any number.
        // A file entry straight after the root fails, as 2 > 0 + 1.
        if (level > previous + 1)
            return {lineNo, QStringLiteral("Invalid TreeNode Level")};
        // An empty line between nodes also has level 0 and ends up here. This is why projectLines
        // takes the empty lines off the end first.
        if (i > 0 && level == 0)
            return {lineNo, Translate(QStringLiteral("a second project root"))};
        // Reached with level 3 below a file entry, which the step test above allows because 3 is
        // not more than 2 + 1.
        if (level > 2)
            return {lineNo, Translate(QStringLiteral("a node below a file entry"))};
        previous = level;
    }
    return {};
}

namespace {

QStringList projectLines(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    QStringList lines = SplitTextLines(DecodeText(bytes).text);
    // Empty lines after the project add nothing to it; the first line is its
    // name, also when that is empty.
    while (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void loadSoundLines(THETreeView &tree, const QStringList &lines, const QString &path)
{
    tree.setUpdatesEnabled(false);
    // The tree would take a name that begins with blanks for a group: the root
    // is read here, from the first line whatever it begins with.
    QStringList nodes = lines;
    const QString stored = nodes.isEmpty() ? QString() : nodes.first();
    if (!nodes.isEmpty())
        nodes.first() = QStringLiteral("root");
    tree.LoadFromStrings(nodes);
    const QString name = ProjectNameOfFile(path);
    if (QTreeWidgetItem *root = tree.topLevelItem(0)) {
        // The name comes from the file, not from its first line, so a renamed project file shows
        // its new name. Only the working time is carried over: "3600;old" read from new.dat
        // becomes "3600;new".
        root->setText(0, stored.contains(u';') ? JoinProjectRootText(SplitProjectRootText(stored).Ticks, name) : name);
    } else {
        tree.addTopLevelItem(new QTreeWidgetItem(QStringList{name}));
    }
    tree.setUpdatesEnabled(true);
}

// A copy of the damaged file under a name of its own, or the copy made earlier
// of the same bytes; empty when none could be made.
QString keepDamagedCopy(const QString &path, const QByteArray &bytes)
{
    // Loading the same damaged file again finds the earlier copy here and does not add another.
    // The search ends at the first number without a file.
    for (int n = 1; QFileInfo::exists(damagedCopyName(path, n)); ++n) {
        const QString earlier = damagedCopyName(path, n);
        const TWholeFile copy = ReadWholeFile(earlier, kOwnFileReadLimit);
        if (copy.ok() && copy.Bytes == bytes)
            return earlier;
    }
    // QFile::copy never replaces a file, so a copy made meanwhile under the name stays too.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString copy = DamagedProjectCopyName(path);
        if (QFile::copy(path, copy))
            return copy;
        if (!QFileInfo::exists(copy))
            break; // not a name taken meanwhile: the copy cannot be made
    }
    return QString();
}

} // namespace

// True only when the whole file was sound. With KeepSoundPart the result is false although the
// tree has been filled, so a caller cannot take false to mean an unchanged tree. A file that
// cannot be read leaves the tree alone.
bool LoadProjectFile(THETreeView &tree, const QString &path, const TReportMessage &report, TDamagedProject damaged)
{
    const TWholeFile file = ReadWholeFile(path, kOwnFileReadLimit);
    if (!file.ok()) {
        if (report)
            report(EFOpenError(path, file.Error).text);
        return false;
    }
    const QStringList lines = projectLines(file.Bytes);
    const TProjectTextFault fault = FindProjectTextFault(lines);
    if (fault.Line == 0) {
        loadSoundLines(tree, lines, path);
        return true;
    }
    // Made before the tree is filled and also when there is no report function, because a later
    // save of the shortened project would lose the rest.
    const QString copy = keepDamagedCopy(path, file.Bytes);
    const bool keep = damaged == TDamagedProject::KeepSoundPart;
    if (keep)
        loadSoundLines(tree, lines.mid(0, fault.Line - 1), path);
    if (!report)
        return false;
    if (!keep)
        report(copy.isEmpty()
                   ? TranslateFormat(QStringLiteral("The project file %s is damaged in line %d (%s) and was not loaded."),
                                     {path, fault.Line, fault.Reason})
                   : TranslateFormat(QStringLiteral("The project file %s is damaged in line %d (%s) and was not "
                                                    "loaded; the whole file is kept as %s."),
                                     {path, fault.Line, fault.Reason, copy}));
    else if (!copy.isEmpty())
        report(TranslateFormat(QStringLiteral("The project file %s is damaged in line %d (%s). The nodes "
                                              "above that line are loaded; the whole file is kept as %s."),
                               {path, fault.Line, fault.Reason, copy}));
    else
        report(TranslateFormat(QStringLiteral("The project file %s is damaged in line %d (%s). The nodes "
                                              "above that line are loaded, but no copy of the file could be "
                                              "made: copy it yourself before closing the program, which "
                                              "saves the project without the rest."),
                               {path, fault.Line, fault.Reason}));
    return false;
}

// Goes by level alone and looks at no file, so file entries that are missing on disk get the
// ordinary file image until RefreshProjectTree tests them.
void SetProjectTreeImages(THETreeView &tree)
{
    QTreeWidgetItemIterator it(&tree);
    for (; *it; ++it) {
        QTreeWidgetItem *node = *it;
        const int level = THETreeView::Level(node);
        const int image = level == 0 ? kProjectRootImage : level == 1 ? kProjectGroupImage : kProjectFileImage;
        node->setData(0, kNodeStateImageRole, -1);
        tree.SetImageIndex(node, image);
        node->setData(0, kNodeSelectedImageRole, image);
    }
}

namespace {

qint64 fileTimeOf(const QString &name)
{
    const QFileInfo info(name);
    // The -1 for a missing file puts it behind files with a time after 1970 when sorting by date,
    // newest first.
    return info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1;
}

// Every file node keeps the time read now, so the sort that follows compares fixed keys.
void stampFileTimes(THETreeView &tree)
{
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        if (THETreeView::Level(*it) == 2)
            (*it)->setData(0, kNodeFileTimeRole, fileTimeOf((*it)->text(0)));
}

// A sort takes the nodes out of their parent, so the level cannot tell a file
// node here: only file nodes carry a stamp, and a node without one is no file.
qint64 stampedFileTime(const QTreeWidgetItem *node)
{
    const QVariant stamp = node->data(0, kNodeFileTimeRole);
    return stamp.isValid() ? stamp.toLongLong() : -1;
}

// The extension of the file part, without the dot; empty when there is none.
QString extensionOf(const QString &name)
{
    const QString file = FileNamePart(name);
    const qsizetype dot = file.lastIndexOf(u'.');
    return dot < 0 ? QString() : file.mid(dot + 1);
}

int sign(qint64 v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

} // namespace

// Tests only the direct children of node for missing files, but stamps and sorts the whole tree.
// Given the root, it tests no file, since the children are groups.
void RefreshProjectTree(THETreeView &tree, QTreeWidgetItem *node)
{
    if (!node)
        return;
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem *child = node->child(i);
        if (THETreeView::Level(child) == 2)
            tree.SetImageIndex(child, QFileInfo::exists(child->text(0)) ? kProjectFileImage
                                                                        : kProjectMissingFileImage);
        // Groups pass through here too, so that selecting a node does not change its picture.
        child->setData(0, kNodeSelectedImageRole, THETreeView::ImageIndex(child));
    }
    // Must come before the sort: nodes without a fresh stamp would be compared by old times, or as
    // missing files.
    stampFileTimes(tree);
    tree.SortAll();
}

// Negative when node1 comes first. Equal dates or types fall back to the name without regard to
// case, and None calls every pair equal.
int ProjectTreeCompare(const QTreeWidgetItem *node1, const QTreeWidgetItem *node2, TProjectSort sort)
{
    const QString text1 = node1->text(0), text2 = node2->text(0);
    const auto byName = [&] { return sign(QString::compare(text1, text2, Qt::CaseInsensitive)); };
    switch (sort) {
    case TProjectSort::ByDate: {
        const qint64 time1 = stampedFileTime(node1), time2 = stampedFileTime(node2);
        // Turned round so that the newest comes first: stamps of 2000 and 1000 give -1.
        if (time1 != time2)
            return time1 > time2 ? -1 : 1;
        return byName();
    }
    case TProjectSort::ByName:
        return byName();
    case TProjectSort::ByType:
        // Names without an extension compare as empty text and so come before all others.
        if (const int c = sign(QString::compare(extensionOf(text1), extensionOf(text2), Qt::CaseInsensitive)))
            return c;
        return byName();
    case TProjectSort::None:
        break;
    }
    return 0;
}

// The line feed is the separator, so a path must not contain one if DecodeProjectFiles is to give
// back the same list.
QByteArray EncodeProjectFiles(const QStringList &paths)
{
    return paths.join(u'\n').toUtf8();
}

QStringList DecodeProjectFiles(const QByteArray &data)
{
    // Splitting empty data would otherwise give a list with one empty path instead of an empty
    // list.
    return QString::fromUtf8(data).split(u'\n', Qt::SkipEmptyParts);
}

// Adds to what the list already holds, so several groups can be gathered into one list without
// repeats. Entries that are no existing file are skipped.
void AddNodeFiles(const QTreeWidgetItem *group, QStringList &list, bool htmlOnly, const TIsHtmlFile &isHtml)
{
    if (!group)
        return;
    for (int i = 0; i < group->childCount(); ++i) {
        const QString name = group->child(i)->text(0);
        if (name.isEmpty() || list.contains(name, Qt::CaseInsensitive) || !QFileInfo(name).isFile())
            continue;
        // Without an isHtml function no file passes as HTML, and htmlOnly then adds nothing.
        if (htmlOnly && !(isHtml && isHtml(name)))
            continue;
        list << name;
    }
}

void CollectProjectFiles(const THETreeView &tree, QStringList &list, bool htmlOnly, const TIsHtmlFile &isHtml)
{
    const QTreeWidgetItem *selected = tree.currentItem();
    // A tree's current item can stay current after it is deselected, so both are tested; otherwise
    // files would be collected with nothing selected.
    if (!selected || !selected->isSelected())
        return;
    switch (THETreeView::Level(selected)) {
    case 0: {
        const QTreeWidgetItem *root = tree.topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i)
            AddNodeFiles(root->child(i), list, htmlOnly, isHtml);
        break;
    }
    case 1:
        AddNodeFiles(selected, list, htmlOnly, isHtml);
        break;
    // A file selected by itself is taken whatever htmlOnly says.
    case 2: {
        const QString name = selected->text(0);
        if (!list.contains(name) && QFileInfo(name).isFile())
            list << name;
        break;
    }
    default:
        break;
    }
}

QTreeWidgetItem *FindChildNode(const QTreeWidgetItem *node, const QString &name)
{
    if (!node)
        return nullptr;
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem *child = node->child(i);
        if (NodeNameIs(child->text(0), name))
            return child;
    }
    return nullptr;
}

// Looks at direct children only and returns the first match, or null when there is no parent.
QTreeWidgetItem *FindChildByText(const QString &text, const QTreeWidgetItem *parent, bool exact)
{
    if (!parent)
        return nullptr;
    const Qt::CaseSensitivity cs = exact ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int i = 0; i < parent->childCount(); ++i)
        if (QString::compare(parent->child(i)->text(0), text, cs) == 0)
            return parent->child(i);
    return nullptr;
}

QTreeWidgetItem *FindChildFile(const QTreeWidgetItem *group, const QString &path)
{
    // The exact spelling goes first. Otherwise an earlier entry that reaches the same file by
    // another path would be returned instead.
    if (QTreeWidgetItem *same = FindChildByText(path, group, true))
        return same;
    for (int i = 0; group && i < group->childCount(); ++i)
        if (SameFile(group->child(i)->text(0), path))
            return group->child(i);
    return nullptr;
}

int EsiPriorityOfText(const QString &text, int def)
{
    const QString lower = text.toLower();
    qsizetype at = lower.indexOf(QLatin1String("<esipriority "));
    if (at < 0)
        return def;
    // 13 is the length of "<esipriority " with its blank. From <ESIPRIORITY VALUE="5" x> this
    // leaves value="5" x once the closing bracket is cut off.
    QString tag = lower.mid(at + 13);
    const qsizetype close = tag.indexOf(u'>');
    if (close >= 0)
        tag.truncate(close);
    at = tag.indexOf(QLatin1String("value="));
    if (at < 0)
        return def;
    QString value = tag.mid(at + 6);
    value.remove(u'"');
    // Trimmed before the cut at the first blank: value=" 7 " would otherwise begin with a blank
    // and be cut to nothing.
    value = value.trimmed();
    const qsizetype blank = value.indexOf(QRegularExpression(QStringLiteral("\\s")));
    if (blank >= 0)
        value.truncate(blank);
    bool ok = false;
    const int n = value.toInt(&ok, 10);
    // Text that is no whole decimal number, or one too large for an int, gives the default as a
    // missing tag does.
    return ok ? n : def;
}

int GetEsiPriority(const QString &fileName, const TIniFile &ini, const TOpenDocumentText &openText)
{
    const int def = ini.ReadInteger(QStringLiteral("ESI"), QStringLiteral("DefaultPriority"), 0);
    QString text;
    // Text supplied by openText takes precedence, and the file on disk is then not read.
    if (!(openText && openText(fileName, &text))) {
        const TWholeFile file = ReadWholeFile(fileName, kDocumentReadLimit);
        // A file that cannot be read gives the default priority, with no error reported.
        if (!file.ok())
            return def;
        text = DecodeText(file.Bytes).text;
    }
    return EsiPriorityOfText(text, def);
}

} // namespace orv
