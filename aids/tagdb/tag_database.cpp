// The tag database and its lookups.
#include "aids/tagdb/tag_database.h"

#include "platform/ini_file.h"
#include "platform/map_stream.h"
#include "platform/message_dlg.h"
#include "platform/tag_file_codec.h"
#include "platform/text_codec.h"
#include "platform/whole_file.h"
#include "shell/common/indented_lines.h"
#include "shell/common/shell_context.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace orv {

namespace {

const QString kAllTags = QStringLiteral("!!!alltags!!!");
// No tag is called this, so the next lookup builds the tree.
const QString kNoKey = QStringLiteral("~no tag~");

int leadingTabs(const QString &line)
{
    int n = 0;
    while (n < line.size() && line[n] == u'\t')
        ++n;
    return n;
}

// The map's own message, after the file's name and what is wrong with it when
// the message does not say.
QString mapFailure(const QString &fileName, const QString &message)
{
    if (message.contains(fileName))
        return message;
    const QFileInfo info(fileName);
    QString cause;
    if (info.isDir())
        cause = QStringLiteral("\"%1\" is a folder, not a file.").arg(fileName);
    else if (info.exists() && info.size() == 0)
        cause = QStringLiteral("\"%1\" is empty.").arg(fileName);
    else
        cause = QStringLiteral("\"%1\" cannot be read.").arg(fileName);
    return cause + u'\n' + message;
}

} // namespace

TTagDatabase::TTagDatabase(TShellContext &mainForm) : MainForm(mainForm), FTagTreeKey(kNoKey) {}

QString TTagDatabase::tagsFolder() const
{
    return MainForm.ConfigDir() + QStringLiteral("tags/");
}

void TTagDatabase::Load()
{
    if (OnLoad)
        OnLoad();
    Clear();
    const QString fileName = tagsFolder() + QStringLiteral("tag.dat");
    // Within the limit of the program's own files; a missing one is the map's to tell.
    if (const QFileInfo info(fileName); info.exists() || info.isSymLink()) {
        if (const QString problem = WholeFileProblem(fileName, kOwnFileReadLimit); !problem.isEmpty()) {
            MainForm.MessageDlg(problem, mtError, mbOK);
            return;
        }
    }
    try {
        TTextMap map(fileName);
        map.ReadOnly = true;
        map.Inverted = true;
        map.SetActive(true);
        QByteArray plain(qsizetype(map.Size()), Qt::Uninitialized);
        map.Read(plain.data(), map.Size());
        FLines = DecodeTagText(std::move(plain));
    } catch (const EMemoryMappedFile &e) {
        // Code Quick still lists the tag names from tagonly.dat, with no attributes.
        MainForm.MessageDlg(mapFailure(fileName, e.text), mtError, mbOK);
    }
    for (qsizetype i = 0; i < FLines.size(); ++i)
        if (leadingTabs(FLines[i]) == 1) {
            const QString key = FLines[i].toLower();
            if (!FTagLineAt.contains(key))
                FTagLineAt.insert(key, i);
        }
}

void TTagDatabase::Clear()
{
    FIndexRead = false;
    FIndex.Clear();
    FLines.clear();
    FTagLineAt.clear();
    FTree.Clear();
    FTagTreeKey = kNoKey;
}

QString TTagDatabase::GetTagInfo(const QString &line, const QString &field) const
{
    static const QHash<QString, int> indexes = {
        {QStringLiteral("name"), 0}, {QStringLiteral("support"), 1}, {QStringLiteral("hint"), 3},
        {QStringLiteral("long"), 4}, {QStringLiteral("spacer"), 5},  {QStringLiteral("closingtag"), 6},
    };
    const auto it = indexes.constFind(field);
    if (it == indexes.constEnd())
        return QStringLiteral("XXXX");
    if (*it == 6) {
        const QString general = QStringLiteral("General");
        if (line.startsWith(QLatin1String("p~")) && MainForm.Ini().ReadBool(general, QStringLiteral("closingP"), false))
            return QStringLiteral("1");
        if (line.startsWith(QLatin1String("br~")))
            return MainForm.Ini().ReadBool(general, QStringLiteral("closingBR"), false) ? QStringLiteral("1")
                                                                                        : QStringLiteral("0");
    }
    QStringView rest(line);
    for (int i = 0; i < *it; ++i) {
        const qsizetype tilde = rest.indexOf(u'~');
        if (tilde < 0)
            return QString();
        rest = rest.mid(tilde + 1);
    }
    const qsizetype tilde = rest.indexOf(u'~');
    return (tilde < 0 ? rest : rest.left(tilde)).toString();
}

int TTagDatabase::tagMask() const
{
    return MainForm.Ini().ReadInteger(QStringLiteral("General"), QStringLiteral("TagMask"), 0);
}

bool TTagDatabase::passes(const QString &line, int mask) const
{
    if (mask == 0)
        return true;
    // The support field, the second; one that is no number counts as 0.
    QStringView support(line);
    const qsizetype first = support.indexOf(u'~');
    support = first < 0 ? QStringView() : support.mid(first + 1);
    const qsizetype end = support.indexOf(u'~');
    const int bits = (end < 0 ? support : support.left(end)).toInt();
    return (mask & bits) == mask;
}

void TTagDatabase::readIndex()
{
    // Read at the first lookup after a load, and kept until the next one: lookups
    // run from the Code Quick timer at every pause.
    if (FIndexRead)
        return;
    FIndexRead = true;
    // Only a regular file within the limit: a FIFO or a device in its place
    // must not stall or fill the program.
    TWholeFile file = ReadWholeFile(tagsFolder() + QStringLiteral("tagonly.dat"), kOwnFileReadLimit);
    if (!file.ok()) {
        // One message per run is enough.
        if (!FIndexFailureShown) {
            FIndexFailureShown = true;
            MainForm.MessageDlg(file.Error, mtError, mbOK);
        }
        // Asked again at the next lookup, as before: a file put in place is found.
        FIndexRead = false;
        return;
    }
    FIndex.Assign(std::move(file.Bytes));
}

bool TTagDatabase::LoadTagDefinition(const QString &tag, bool checkOnly)
{
    if (!checkOnly) {
        if (FTagTreeKey == tag)
            return false;
        FTagTreeKey = tag;
        FTree.Clear();
    }
    const QString key = QLatin1Char('\t') + tag.toLower() + QLatin1Char('~');
    readIndex();
    const QString found = FIndex.LowerBound(key);
    if (found.isNull())
        return false;
    const auto at = FTagLineAt.constFind(found.toLower());
    if (at == FTagLineAt.constEnd())
        return false;
    const qsizetype tagLine = *at;
    const int mask = tagMask();
    // The index line found may belong to a longer name that begins with this one.
    if (!passes(FLines[tagLine], mask) || !FLines[tagLine].startsWith(key))
        return false;

    QStringList definition{QStringLiteral("Root"), FLines[tagLine]};
    bool offered = false;
    for (qsizetype i = tagLine + 1; i < FLines.size(); ++i) {
        const QString &line = FLines[i];
        if (line.isEmpty() || !line.startsWith(QLatin1String("\t\t")))
            break;
        if (passes(line, mask)) {
            offered = true;
            definition << line;
        } else if (leadingTabs(line) == 2) {
            // An attribute that fails goes with its values.
            while (i + 1 < FLines.size() && FLines[i + 1].startsWith(QLatin1String("\t\t\t")))
                ++i;
        }
    }
    try {
        // A definition with a level jump is not found, whether the tree is built or not.
        if (checkOnly)
            ReadIndentedLines(definition, [](qsizetype, qsizetype, const QString &) {});
        else
            FTree.LoadFromStrings(definition);
    } catch (const ETreeViewError &) {
        FTree.Clear();
        return false;
    }
    return offered;
}

void TTagDatabase::LoadAllTagNames()
{
    if (FTagTreeKey == kAllTags)
        return;
    FTagTreeKey = kAllTags;
    const int mask = tagMask();
    readIndex();
    QStringList names;
    FIndex.ForEachLine([&](const QString &line) {
        if (!line.contains(u'\t') || passes(line, mask))
            names.append(line);
    });
    try {
        FTree.LoadFromStrings(names);
    } catch (const ETreeViewError &) {
        // The names before the bad line stay listed.
    }
}

} // namespace orv
