// The plain routines the wizard dialogs share.
#include "wizards/wizard_routines.h"

#include "platform/colour_text.h"
#include "platform/file_filters.h"
#include "platform/file_names.h"
#include "platform/help_map.h"
#include "platform/ini_file.h"
#include "platform/link_paths.h"
#include "platform/message_dlg.h"
#include "platform/tag_attributes.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace orv {

namespace {

const QString kColorSection = QStringLiteral("LastColors");
constexpr int kColorHistoryLimit = 50;

// The data folder's file beside the program, else the system's copy.
QString dataFile(const QString &relative)
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/data/") + relative;
    if (QFileInfo::exists(beside))
        return beside;
    const QString system = QStringLiteral("/usr/share/orvanehtml/") + relative;
    return QFileInfo::exists(system) ? system : beside;
}

bool isQuote(QChar c) { return c == u'"' || c == u'\''; }

// QString::compare ignoring case, its sign: attribute texts are ASCII as a rule,
// and Qt folds every character through its tables, which a tag of many
// attributes feels. The first character past ASCII hands the rest to Qt.
int compareIgnoringCase(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= 0x80 || y >= 0x80)
            return a.mid(i).compare(b.mid(i), Qt::CaseInsensitive);
        if (x >= u'A' && x <= u'Z')
            x += u'a' - u'A';
        if (y >= u'A' && y <= u'Z')
            y += u'a' - u'A';
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool startsWithIgnoringCase(QStringView text, QStringView prefix)
{
    return text.size() >= prefix.size() && compareIgnoringCase(text.first(prefix.size()), prefix) == 0;
}

// An entry's first eight characters folded into one number that sorts as
// they do, so that most comparisons in a long list read no text: sorting
// QStrings spread over the heap is bound by the memory, not by the compares.
struct TSortKey {
    quint64 Head = 0; // a byte per character, its folded code + 1; 0 past the end
    bool Exact = true; // the characters in Head are all ASCII: its order is theirs
    qsizetype Index = 0;
};

TSortKey sortKey(const QString &entry, qsizetype index)
{
    TSortKey key;
    key.Index = index;
    for (qsizetype i = 0; i < 8; ++i) {
        char16_t c = 0;
        if (i < entry.size()) {
            c = entry[i].unicode();
            if (c >= 0x80) {
                key.Exact = false;
                break;
            }
            if (c >= u'A' && c <= u'Z')
                c += u'a' - u'A';
            ++c;
        }
        key.Head = key.Head << 8 | c;
    }
    return key;
}

// The sign of compareIgnoringCase for the keys' entries.
int compareKeys(const TSortKey &a, const TSortKey &b, const QStringList &entries)
{
    if (a.Exact && b.Exact && a.Head != b.Head)
        return a.Head < b.Head ? -1 : 1;
    return compareIgnoringCase(entries[a.Index], entries[b.Index]);
}

} // namespace

void TAttributeList::Add(QStringList entries)
{
    // One sort for the whole tag: an insertion each would be quadratic.
    QStringList all = std::move(FItems);
    if (all.isEmpty())
        all = std::move(entries);
    else
        all.append(std::move(entries));
    all.removeAll(QString());
    std::vector<TSortKey> keys;
    keys.reserve(std::size_t(all.size()));
    for (qsizetype i = 0; i < all.size(); ++i)
        keys.push_back(sortKey(all[i], i));
    std::stable_sort(keys.begin(), keys.end(),
                     [&all](const TSortKey &a, const TSortKey &b) { return compareKeys(a, b, all) < 0; });
    // Moved, not copied: a copy would touch each text's count, spread over the heap.
    FItems.clear();
    FItems.reserve(all.size());
    const TSortKey *kept = nullptr;
    for (const TSortKey &key : keys) {
        const bool repeat = kept && !(kept->Exact && key.Exact && kept->Head != key.Head) &&
                            compareIgnoringCase(FItems.back(), all[key.Index]) == 0;
        if (!repeat) {
            FItems.append(std::move(all[key.Index]));
            kept = &key;
        }
    }
}

int TAttributeList::LowerBound(const QString &text) const
{
    return int(std::lower_bound(FItems.cbegin(), FItems.cend(), text,
                                [](const QString &entry, const QString &t) { return compareIgnoringCase(entry, t) < 0; }) -
               FItems.cbegin());
}

int TAttributeList::IndexOf(const QString &entry) const
{
    const int at = LowerBound(entry);
    return at < Count() && compareIgnoringCase(FItems[at], entry) == 0 ? at : -1;
}

int TAttributeList::IndexOfFirstStartingWith(const QString &prefix) const
{
    const int at = LowerBound(prefix);
    return at < Count() && startsWithIgnoringCase(FItems[at], prefix) ? at : -1;
}

int ReadUiLanguage(const QString &iniFileName)
{
    return TIniFile(iniFileName).ReadInteger(QStringLiteral("Options"), QStringLiteral("Language"), 1);
}

QString DictTranslate(const TTranslationDictionary &dictionary, const QString &text)
{
    return dictionary.Lookup(text);
}

QString MakeLinkPath(const QString &iniFileName, const QString &documentFileName, const QString &target)
{
    return MakeLinkPath(documentFileName, target, ReadLinkPathOptions(TIniFile(iniFileName)));
}

QString BuildOpenDialogFilter(const QString &iniFileName)
{
    return BuildFileFilter(TIniFile(iniFileName));
}

QString GetElementText(const QString &elementText)
{
    const QString &text = elementText;
    // The opening tag ends at its first ">" outside a quoted value.
    qsizetype tagEnd = -1;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == u'>') {
            tagEnd = i;
            break;
        }
    }
    // An unclosed quote: the first ">" at all ends it; without one the whole text is the content.
    if (tagEnd < 0)
        tagEnd = text.indexOf(u'>');
    if (tagEnd < 0)
        return text;
    QString content = text.mid(tagEnd + 1);

    // The element's name, as the program searched for its closing tag.
    qsizetype nameStart = text.indexOf(u'<');
    if (nameStart < 0 || nameStart > tagEnd)
        return content;
    ++nameStart;
    qsizetype nameEnd = nameStart;
    while (nameEnd < tagEnd && !IsTagWhite(text[nameEnd]) && text[nameEnd] != u'/')
        ++nameEnd;
    const QString name = text.mid(nameStart, nameEnd - nameStart);
    if (name.isEmpty())
        return content;

    // "</name", white space, ">" at the end (white space after it allowed).
    qsizetype end = content.size();
    while (end > 0 && IsTagWhite(content[end - 1]))
        --end;
    if (end == 0 || content[end - 1] != u'>')
        return content;
    qsizetype pos = end - 1;
    while (pos > 0 && IsTagWhite(content[pos - 1]))
        --pos;
    const qsizetype closingStart = pos - name.size() - 2;
    if (closingStart < 0 || QStringView(content).mid(closingStart, 2) != u"</" ||
        QStringView(content).mid(closingStart + 2, name.size()).compare(name, Qt::CaseInsensitive) != 0)
        return content;
    return content.left(closingStart);
}

void SplitTagAttributes(const QString &tagText, TAttributeList &list)
{
    const qsizetype lastClose = tagText.lastIndexOf(u'>');
    if (lastClose < 0)
        return;
    QStringList found;
    SplitTagAttributes(tagText.left(lastClose + 1), found);
    list.Add(std::move(found));
}

QString TakeAttribute(TAttributeList &list, const QString &name)
{
    const int at = list.IndexOfFirstStartingWith(name + u'=');
    if (at < 0)
        return QString();
    const QString &entry = list.Entries()[at];
    QString value = entry.mid(entry.indexOf(u'=') + 1);
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    list.Delete(at);
    return value;
}

bool TakeFlagAttribute(TAttributeList &list, const QString &name)
{
    const int at = list.IndexOf(name);
    if (at < 0)
        return false;
    list.Delete(at);
    return true;
}

QList<TColorListItem> LoadColorHistory(const QString &iniFileName)
{
    // No list holds more than the limit: a longer history is not read further,
    // so a huge one costs neither the lists' memory nor their time. Its first
    // pairs stand at the section's start, where each lookup stops.
    const TIniFile ini(iniFileName);
    const int n = ini.ReadInteger(kColorSection, QStringLiteral("num"), 0);
    QList<TColorListItem> items;
    QSet<QString> listed;
    for (int i = 1; i <= n && items.size() < kColorHistoryLimit; ++i) {
        const QString colorKey = QStringLiteral("c") + QString::number(i);
        const QString nameKey = QStringLiteral("cn") + QString::number(i);
        const QString colorText = ini.ReadString(kColorSection, colorKey, QString());
        const QString name = ini.ReadString(kColorSection, nameKey, QString());
        // A count beyond the pairs present ends where they do.
        if (colorText.isEmpty() && name.isEmpty() && !ini.ValueExists(kColorSection, colorKey) &&
            !ini.ValueExists(kColorSection, nameKey))
            break;
        qint32 color;
        // A colour text that converts to no colour is skipped; the rest still loads.
        if (!TryStringToColor(colorText, color))
            continue;
        const qsizetype before = listed.size();
        listed.insert(name.toCaseFolded());
        if (listed.size() != before)
            items.append({name, color});
    }
    return items;
}

void SaveColorHistory(const QList<TColorListItem> &items, const QString &iniFileName)
{
    QList<QPair<QString, QString>> values;
    int k = 0;
    for (qsizetype i = 0; i < std::min<qsizetype>(items.size(), kColorHistoryLimit); ++i) {
        if (items[i].name == QLatin1String("default") || items[i].name == QLatin1String("no"))
            continue;
        ++k;
        values.append({QStringLiteral("c") + QString::number(k), ColorToString(items[i].color)});
        values.append({QStringLiteral("cn") + QString::number(k), items[i].name});
    }
    values.append({QStringLiteral("num"), QString::number(k)});
    TIniFile ini(iniFileName);
    ini.WriteValues(kColorSection, values);
}

QString AsReadBack(const QString &text)
{
    // Collapsing one CR LF at a time would leave a new pair where LFs follow.
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text)
        if (c != u'\n' || !kept.endsWith(u'\r'))
            kept += c;
    return kept;
}

QString ResolveDocumentPath(const QString &path, const QString &documentFileName)
{
    if (path.isEmpty() || IsUrl(path) || IsAbsolutePath(path))
        return path;
    const QString folder = QFileInfo(documentFileName).path();
    const QString full = FullFileName(AddSlash(folder) + path);
    return full.isEmpty() ? path : full;
}

int LenientInteger(const QString &text, int minimum, int maximum)
{
    const QString t = text.trimmed();
    bool ok = false;
    qint64 value = t.toInt(&ok);
    if (!ok) {
        const double d = t.toDouble(&ok);
        if (ok && std::isfinite(d))
            value = qint64(std::clamp(std::trunc(d), double(std::numeric_limits<int>::min()),
                                      double(std::numeric_limits<int>::max())));
        else
            value = minimum;
    }
    if (maximum > minimum)
        value = std::clamp<qint64>(value, minimum, maximum);
    return int(value);
}

bool StrictInteger(const QString &text, int &value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

QString ProgramDictionaryFile()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/german.mld");
}

QString HelpMapFile()
{
    return dataFile(QStringLiteral("help/Orvanehelp.map"));
}

bool ShowHelpTopic(int command, int topic, const QString &iniFileName)
{
    Q_UNUSED(command);
    Q_UNUSED(iniFileName); // [help] HelpKind chose between two Windows viewers: every page opens in the browser.
    const QString map = HelpMapFile();
    const QString page = HelpPageName(map, topic);
    QString anchor;
    const QString file = HelpPageFile(map, page, &anchor);
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        ShowMessageDlg(TranslateFormat(QStringLiteral("The help page %s was not found."), {file.isEmpty() ? page : file}),
                       mtError, mbOK);
        return true;
    }
    QUrl url = QUrl::fromLocalFile(file);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    QDesktopServices::openUrl(url);
    return true;
}

} // namespace orv
