// Web addresses, and the link text between a document and the file it points to.
#include "platform/link_paths.h"

#include "platform/file_names.h"

#include <QDir>
#include <QStringList>

namespace orv {

namespace {

// Tells web addresses from file paths and converts link text in both directions. MakeLinkPath
// turns a target file into the link a document stores, in the style the options select, and
// ResolveLinkPath turns such a link back into an address or a full path. Both leave addresses with
// a scheme untouched and take relative names from the document's folder. Folders are split at "/",
// so backslashes are converted before a link is resolved.
bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isSchemeChar(QChar c)
{
    return isAsciiLetter(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+')
        || c == QLatin1Char('-') || c == QLatin1Char('.');
}

// The folder part with its trailing "/" ("/" for a file in the root).
QString folderOf(const QString &fullName)
{
    // Without a "/" the index is -1, the length becomes 0 and the folder is empty.
    return fullName.left(fullName.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

// Only characters allowed in a scheme may stand before the first ":", so "mailto:x" passes, while
// "img/a:b" stops at the "/" and fails.
bool IsUrl(const QString &text)
{
    if (text.isEmpty() || !isAsciiLetter(text[0]))
        return false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] == QLatin1Char(':'))
            return true;
        if (!isSchemeChar(text[i]))
            return false;
    }
    return false;
}

bool IsHttpUrl(const QString &text)
{
    return text.startsWith(QLatin1String("http:"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
}

TLinkPathOptions ReadLinkPathOptions(const TIniFile &ini)
{
    const QString general = QStringLiteral("General");
    TLinkPathOptions o;
    // The number is taken as stored; MakeLinkPath handles values other than 0, 1 and 2 in its
    // default case.
    o.PathStyle = ini.ReadInteger(general, QStringLiteral("Pathstyle"), kDefaultPathStyle);
    o.LowerAllFiles = ini.ReadBool(general, QStringLiteral("LowerAllFiles"), kDefaultLowerAllFiles);
    o.AutoConvSlash = ini.ReadBool(general, QStringLiteral("AutoConvSlash"), kDefaultAutoConvSlash);
    return o;
}

// Both names should be full paths, and folders are compared with case. From /a/b/x.html to
// /a/c/y.png one folder is common, so one "../" leaves b and the result is "../c/y.png".
QString RelativePath(const QString &document, const QString &target)
{
    const QStringList from = folderOf(document).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList to = folderOf(target).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    qsizetype common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common])
        ++common;
    QString result;
    for (qsizetype i = common; i < from.size(); ++i)
        result += QLatin1String("../");
    for (qsizetype i = common; i < to.size(); ++i)
        result += to[i] + QLatin1Char('/');
    return result + FileNamePart(target);
}

QString MakeLinkPath(const QString &document, const QString &target, const TLinkPathOptions &options)
{
    // Addresses return before the options apply, so their letter case is never changed.
    if (IsUrl(target) || target.isEmpty())
        return target;
    const QString doc = FullFileName(document);
    // A relative target counts from the document's folder, not from the program's current
    // directory.
    const QString full = FullFileName(QDir::isAbsolutePath(target) ? target : folderOf(doc) + target);
    QString link;
    switch (options.PathStyle) {
    case 0:
        link = FileNamePart(full);
        break;
    case 1:
        link = RelativePath(doc, full);
        break;
    case 2:
        link = full;
        break;
    default:
        // Any other style keeps the target as it was given, though the two options below still
        // apply.
        link = target;
        break;
    }
    if (options.LowerAllFiles)
        link = link.toLower();
    if (options.AutoConvSlash)
        link.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return link;
}

bool IsProtocolRelativeLink(const QString &link)
{
    // "///x" is a path on some systems' browsers, not a host: left to the file check.
    return link.startsWith(QLatin1String("//")) && !link.startsWith(QLatin1String("///"));
}

QString WithLinkScheme(const QString &link)
{
    return IsProtocolRelativeLink(link) ? QStringLiteral("https:") + link : link;
}

QString ResolveLinkPath(const QString &document, const QString &link)
{
    if (IsUrl(link))
        return link;
    // A changed text means the link began with exactly two slashes. This must come before the test
    // for a single "/", which would take it for a rooted path.
    if (const QString address = WithLinkScheme(link); address != link)
        return address;
    QString path = link;
    // Converting first lets a link that begins with a backslash count as rooted below.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/')))
        return path;
    const QString resolved = FullFileName(folderOf(FullFileName(document)) + path);
    // If no full name results, the link is returned with its slashes converted rather than as
    // empty text.
    return resolved.isEmpty() ? path : resolved;
}

} // namespace orv
