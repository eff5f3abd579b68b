// The link check without its window: each collected link checked in turn (a web
// address by a HEAD request, a local one by the file it names), its result lines,
// and the files of the touched folders that no link reaches.
#pragma once

#include "platform/http_get.h"
#include "shell/common/link_collection.h"
#include "shell/common/link_list.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace orv {

class TIniFile;
class TTempFileList;

// What the run asks of the window that holds it.
struct TLinkCheckHost {
    // Before each link: its 0-based index, the count, where it was found, the link.
    std::function<void(int index, int count, const TMsgInfo &info, const QString &link)> Progress;
    // Lets the window's events through (Cancel, Skip, the time-out).
    std::function<void()> Pump;
    std::function<bool()> Cancelled;
    // Sends a HEAD request for the address and returns once it has ended.
    std::function<THttpResult(const QString &url)> Head;
    // Sends a GET for the address, reads its status and headers only, and
    // returns once it has ended: asked once where the server refuses HEAD.
    std::function<THttpResult(const QString &url)> StatusGet;
    // A link that leads nowhere: its line for the list, and where it was found.
    std::function<void(const TMsgInfo &info, const QString &line)> Report;
};

struct TLinkCheckOutcome {
    int Reached = -1; // the index of the last link checked or being checked
    bool Cancelled = false;
};

// The links of each start file, levels deep, into links: a start that another
// start links to already keeps its first line, and no target comes twice.
void CollectLinksOfStarts(TLinkCollector &collector, const QStringList &starts, int levels,
                          const TLinkCollectOptions &options, TLinkList &links);

// Checks the links in list order until the host says it is cancelled.
TLinkCheckOutcome CheckLinks(const TLinkList &links, const TLinkCheckHost &host);
// One link; false when it leads nowhere (and was reported). Only http and https
// addresses are asked for; any other address passes without a line. A HEAD
// refused as a method (405, 501) is asked again once with a status-only GET,
// whose status decides. A link written without a scheme and given https: is
// asked again with http: when the TLS handshake fails; when that fails too,
// the https: line stays.

bool CheckLink(const TMsgInfo &info, const QString &link, const TLinkCheckHost &host);

// "3~" source "(" line "): " status " - " link " - (" reason ")", the link and the
// reason each cut at 200 characters, a cut link ending in "…".
QString WebLinkLine(const TMsgInfo &info, long status, const QString &link, const QString &reason);
// "3~" source "(" line "): 404 - " path " - (File Not Found)", the path cut as a link is.
QString LocalLinkLine(const TMsgInfo &info, const QString &path);
// "3~" source ": * LINK CHECK ABORTED *".
QString AbortedLine(const QString &source);
// Why a request without an answer failed, as its 404 line says it.
QString HeadFailureReason(const THttpResult &result);

// The settings' proxy, read at the start of each check; an empty host for none.
// False with the message when proxyport is no port number.
bool ReadLinkCheckProxy(const TIniFile &ini, THttpProxy &proxy, QString &message);

// The files of the folders that the links and their documents lie in that
// neither a link nor a document names, folder by folder. Names compare without
// regard to letter case, so a link in another case keeps a file off the list.
// The temporary copies the program holds (ours) are never listed.
QStringList FindUnusedFiles(const TLinkList &links, const TTempFileList *ours = nullptr);

} // namespace orv
