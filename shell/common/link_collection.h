// The collector that finds which files and addresses a page refers to (links,
// pictures, frames, scripts, style sheets), one pattern per tag/attribute pair of
// [General] LinkedFiles, and, some levels deep, what the pages it reaches refer to.
// Nothing here needs a window: the open documents and the message list are
// reached through the host.
#pragma once

#include "platform/grep.h"
#include "platform/ini_file.h"
#include "shell/common/file_types.h"
#include "shell/common/link_list.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace orv {

inline constexpr const char *kDefaultLinkedFiles =
    "a,href;body,background;img,src;img,lowsrc;frame,src;applet,src;area,href;bgsound,src;embed,src;"
    "iframe,src;layer,background;ilayer,background;layer,src;link,href;script,src;table,background;"
    "td,background;th,background";

// What a run collects, and the name a folder link stands for.
struct TLinkCollectOptions {
    bool Addresses = false;
    bool Pictures = true;
    bool Other = true;
    QString DefaultName = QStringLiteral("index.htm");
};

// The choices of the dialog: [linkcheck] or [dependencies] external, images,
// other, unused, reclevel and defname.
struct TLinkCheckOptions {
    bool External = false;
    bool Images = true;
    bool Other = true;
    bool Unused = false;
    int RecLevel = 0;
    QString DefaultName = QStringLiteral("index.htm");

    TLinkCollectOptions CollectOptions() const { return {External, Images, Other, DefaultName}; }
};

struct TLinkCollectorHost {
    // The editor text of the file when it is open in a tab; false when it is not.
    std::function<bool(const QString &fileName, QString &text)> OpenDocumentText;
    // A line for the link-check list.
    std::function<void(const QString &line)> AddMarker;
    // A LinkedFiles pair that cannot serve; once per pair and collector.
    std::function<void(const QString &message)> ReportError;
};

class TLinkCollector {
public:
    // The pairs and file-type lists are read here, once for the collector's runs.
    TLinkCollector(const TIniFile &ini, TLinkCollectorHost host);
    ~TLinkCollector();
    TLinkCollector(const TLinkCollector &) = delete;
    TLinkCollector &operator=(const TLinkCollector &) = delete;

    // The start entry, then the links of the start file and of the HTML files
    // reached, in levels + 1 passes. A target in result or known is not added again.
    void CollectLinksRecursive(const QString &start, int levels, TLinkList &result, const TLinkList &known,
                               const TLinkCollectOptions &options);
    // The links of one file for every pair; a file that cannot be read gets a
    // list line with the reason.
    void CollectLinksOfFile(const QString &file, TLinkList &result, const TLinkList &known,
                            const TLinkCollectOptions &options);
    // The links one pattern finds in the text of document.
    void CollectLinksByPattern(const QString &document, const QString &text, TLinkList &result,
                               const TLinkList &known, const TLinkCollectOptions &options, const QString &pattern);

    // Groups 2, 4 and 6 hold a double-quoted, single-quoted or unquoted value.
    static QString LinkPattern(const QString &tag, const QString &attribute);
    // The file or address a link found in document names: fragment and query cut,
    // a local link percent-decoded and resolved, a folder given the default name.
    // Empty when nothing is left.
    static QString LinkTarget(const QString &document, const QString &link, const QString &defaultName);

private:
    struct TPairGrep;
    void collectWith(TGrep &grep, const QString &document, const QString &text,
                     const std::vector<qsizetype> &lineStarts, TLinkList &result, const TLinkList &known,
                     const TLinkCollectOptions &options);
    bool accepted(const QString &target, const TLinkCollectOptions &options) const;

    TLinkCollectorHost FHost;
    TFileTypeLists FTypes;
    std::vector<std::unique_ptr<TPairGrep>> FPairs;
};

// The offsets at which the text's lines start; CR LF, LF CR, CR and LF each end one line.
std::vector<qsizetype> LineStarts(const QString &text);
// The 1-based line of a 0-based offset.
int LineOfOffset(const std::vector<qsizetype> &lineStarts, qsizetype offset);

} // namespace orv
