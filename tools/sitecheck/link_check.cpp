/*
 * Decides for each collected link whether its target can be reached and words the line that
 * reports a failure. CheckLinks walks the list and leaves each entry to CheckLink, which asks web
 * addresses over HTTP and looks for other entries on disk. Requests, progress, cancelling and
 * reporting go through the callbacks of TLinkCheckHost, so nothing here depends on a window.
 * Around that loop, other functions merge the links of several start files, read the proxy
 * settings and list files that no link names. No state is kept between calls.
 */
#include "tools/sitecheck/link_check.h"

#include "platform/folder_lister.h"
#include "platform/ini_file.h"
#include "platform/link_paths.h"
#include "platform/secret_store.h"
#include "platform/translation.h"
#include "shell/common/temp_files.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace orv {

namespace {

QString location(const TMsgInfo &info)
{
    return QStringLiteral("3~") + info.Source + u'(' + QString::number(info.Line) + QStringLiteral("): ");
}

QString folderOf(const QString &path)
{
    // "/w/a.htm" gives "/w". A file in the root, and a name without a slash, give "/".
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// A page or a server chooses these: a long one would fill the list with one line.
constexpr qsizetype MaxShown = 200;

// The link as its line shows it: its first 200 characters and "…" when longer,
// a pair of surrogates kept whole.
QString shownLink(const QString &link)
{
    if (link.size() <= MaxShown)
        return link;
    // Index 199 is the last one kept. If it holds the first half of a pair, the cut moves down to
    // 199 and the half goes along with its partner.
    const qsizetype cut = link.at(MaxShown - 1).isHighSurrogate() ? MaxShown - 1 : MaxShown;
    return link.left(cut) + QChar(0x2026);
}

// The answer to a HEAD, or to the one GET that follows a HEAD the server
// refused as a method: a refused method says nothing of the link.
THttpResult askFor(const QString &url, const TLinkCheckHost &host)
{
    THttpResult result = host.Head(url);
    // Without a StatusGet callback the refusal itself stands as the answer.
    if (result.Done && (result.Status == 405 || result.Status == 501) && host.StatusGet)
        result = host.StatusGet(url);
    return result;
}

// Nothing but 200 counts: other success codes such as 204 are reported as well.
bool reached(const THttpResult &result)
{
    return result.Done && result.Status == 200;
}

} // namespace

QString WebLinkLine(const TMsgInfo &info, long status, const QString &link, const QString &reason)
{
    return location(info) + QString::number(status) + QStringLiteral(" - ") + shownLink(link) +
           QStringLiteral(" - (") + reason.left(MaxShown) + u')';
}

QString LocalLinkLine(const TMsgInfo &info, const QString &path)
{
    return location(info) + QStringLiteral("404 - ") + shownLink(path) +
           Translate(QStringLiteral(" - (File Not Found)"));
}

QString AbortedLine(const QString &source)
{
    return QStringLiteral("3~") + source + Translate(QStringLiteral(": * LINK CHECK ABORTED *"));
}

// Meant for a result that is not Done. The first match wins, so a request the user or the time-out
// ended is named as aborted before its error is looked at.
QString HeadFailureReason(const THttpResult &result)
{
    if (result.Aborted)
        return QStringLiteral("Connection aborted on request");
    if (IsResolveFailure(result))
        return QStringLiteral("can't resolve hostname to IP address");
    if (IsNotHttpAnswer(result))
        return Translate(QStringLiteral("The server did not answer in HTTP"));
    if (IsAnswerTooLarge(result))
        return Translate(QStringLiteral("The server's answer was too large"));
    return result.Error.isEmpty() ? QStringLiteral("No answer") : result.Error;
}

// True means that there is nothing to report, which includes links that are not checked: URLs that
// IsHttpUrl turns down, and web links when the host has no Head.
bool CheckLink(const TMsgInfo &info, const QString &link, const TLinkCheckHost &host)
{
    if (IsUrl(link)) {
        if (!IsHttpUrl(link) || !host.Head)
            return true;
        // The http: retry further down swaps the scheme by length: "https:" has six characters, so
        // mid(6) keeps everything from the two slashes on. A failed retry leaves no trace, as the
        // line is built from this first result and the link as collected.
        const THttpResult result = askFor(link, host);
        if (reached(result))
            return true;
        // A guessed https: that the server does not speak: the page's own
        // scheme may well be http:.
        if (info.SchemeGuessed && IsTlsHandshakeFailure(result)
            && link.startsWith(QLatin1String("https:"), Qt::CaseInsensitive)
            && reached(askFor(QStringLiteral("http:") + link.mid(6), host)))
            return true;
        // Without an HTTP answer there is no status to show, so the line carries 404 and the
        // reason tells what happened.
        const QString line = result.Done ? WebLinkLine(info, result.Status, link, result.Reason)
                                         : WebLinkLine(info, 404, link, HeadFailureReason(result));
        if (host.Report)
            host.Report(info, line);
        return false;
    }
    // Folders pass too, as exists() does not ask for a plain file.
    if (QFileInfo::exists(link))
        return true;
    if (host.Report)
        host.Report(info, LocalLinkLine(info, link));
    return false;
}

// A link found from several starts is kept once, with the source and line of the first start that
// had it, so the order of starts decides which place is reported.
void CollectLinksOfStarts(TLinkCollector &collector, const QStringList &starts, int levels,
                          const TLinkCollectOptions &options, TLinkList &links)
{
    for (const QString &start : starts) {
        TLinkList one;
        collector.CollectLinksRecursive(start, levels, one, links, options);
        for (int i = 0; i < one.Count(); ++i)
            if (!links.Contains(one.Lines()[i]))
                links.Add(one.Lines()[i], one.Objects(i));
    }
}

TLinkCheckOutcome CheckLinks(const TLinkList &links, const TLinkCheckHost &host)
{
    TLinkCheckOutcome outcome;
    for (int i = 0; i < links.Count(); ++i) {
        // Set before the cancel tests, so that a cancelled run names the link it stopped at.
        outcome.Reached = i;
        const TMsgInfo &info = links.Objects(i);
        if (host.Progress)
            host.Progress(i, links.Count(), info, links.Lines()[i]);
        // Lets the window paint the new progress and take a click on Cancel, which the test below
        // then sees.
        if (host.Pump)
            host.Pump();
        if (host.Cancelled && host.Cancelled()) {
            outcome.Cancelled = true;
            break;
        }
        CheckLink(info, links.Lines()[i], host);
        // Catches a cancel made during the request. Without this test Reached would move on to the
        // next link, and a cancel during the last one would go unnoticed.
        if (host.Cancelled && host.Cancelled()) {
            outcome.Cancelled = true;
            break;
        }
    }
    return outcome;
}

// On false, message is set and proxy may be half filled, so the caller must not use it.
bool ReadLinkCheckProxy(const TIniFile &ini, THttpProxy &proxy, QString &message)
{
    const QString section = QStringLiteral("proxy");
    proxy = THttpProxy{};
    proxy.Host = ini.ReadString(section, QStringLiteral("proxyhost"), QString()).trimmed();
    // No host means no proxy: the port and the password are not even read, so bad values there do
    // no harm.
    if (proxy.Host.isEmpty())
        return true;
    const QString port = ini.ReadString(section, QStringLiteral("proxyport"), QStringLiteral("80")).trimmed();
    bool ok = false;
    proxy.Port = port.toInt(&ok);
    // Refuses "80a" because it does not convert, and "0" and "65536" because they lie outside the
    // range.
    if (!ok || proxy.Port < 1 || proxy.Port > 65535) {
        message = TranslateFormat(QStringLiteral("The proxy port \"%s\" in the settings is no port number."), {port});
        return false;
    }
    proxy.UserName = ini.ReadString(section, QStringLiteral("proxyusername"), QString());
    bool failed = false;
    proxy.Password = UnprotectSecret(ini.ReadString(section, QStringLiteral("proxypw"), QString()), &failed);
    if (failed) {
        message = Translate(QStringLiteral("The proxy password in the settings cannot be read. Please enter it again."));
        return false;
    }
    return true;
}

// Looks only in folders that hold a linked file or a linking page; a subfolder that nothing points
// into is not searched. Names are compared without case, so a link to Logo.PNG also covers
// logo.png.
QStringList FindUnusedFiles(const TLinkList &links, const TTempFileList *ours)
{
    QSet<QString> referenced;
    QStringList folders;
    QSet<QString> folderKeys;
    const auto touch = [&](const QString &file) {
        referenced.insert(file.toCaseFolded());
        const QString folder = folderOf(file);
        if (!folderKeys.contains(folder.toCaseFolded())) {
            folderKeys.insert(folder.toCaseFolded());
            folders << folder;
        }
    };
    for (int i = 0; i < links.Count(); ++i) {
        const QString &link = links.Lines()[i];
        if (!IsUrl(link))
            touch(link);
        // The page that holds the link counts as used, even if nothing links to it.
        const QString &source = links.Objects(i).Source;
        if (!source.isEmpty())
            touch(source);
    }
    std::sort(folders.begin(), folders.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });

    QStringList unused;
    for (const QString &folder : std::as_const(folders)) {
        QStringList names;
        ListFolder(folder, [&names](const TFolderEntry &entry) {
            if (!entry.IsDir)
                names << entry.Name;
        }, [](const QString &name) { return !name.startsWith(u'.'); });
        std::sort(names.begin(), names.end(),
                  [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
        // The root already ends in a slash; a second one would give "//a.htm", which matches no
        // referenced path.
        const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
        for (const QString &name : std::as_const(names)) {
            const QString lower = name.toLower();
            // Browsers and crawlers fetch these two by name, so a missing link does not make them
            // unused.
            if (lower == QLatin1String("robots.txt") || lower == QLatin1String("favicon.ico"))
                continue;
            const QString path = prefix + name;
            // Exact names: a file of the user's named like one of our copies is still listed.
            if (!referenced.contains(path.toCaseFolded()) && !(ours && ours->Contains(path)))
                unused << path;
        }
    }
    return unused;
}

} // namespace orv
