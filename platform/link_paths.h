// Web addresses, and the link text between a document and the file it points to.
#pragma once

#include "platform/ini_file.h"

#include <QString>

namespace orv {

// A scheme and its colon: a letter, then letters, digits, "+", "-" or ".", then ":"
// ("http:", "mailto:", "javascript:", "data:", "git+ssh:").
bool IsUrl(const QString &text);
// Begins with "http:" or "https:" in any letter case.
bool IsHttpUrl(const QString &text);

// [General] link-path options: Pathstyle (0 file name, 1 relative, 2 absolute),
// LowerAllFiles, AutoConvSlash.
inline constexpr int kDefaultPathStyle = 1;
inline constexpr bool kDefaultLowerAllFiles = false;
inline constexpr bool kDefaultAutoConvSlash = true;

// How links are written; the main window keeps these in its fields, the wizards
// read them per call.
struct TLinkPathOptions {
    int PathStyle = 1;          // 0 file name only, 1 relative to the document, 2 absolute
    bool LowerAllFiles = false; // links are written in lower case
    bool AutoConvSlash = true;  // any "\" in a link is written as "/"
};

// [General] Pathstyle, LowerAllFiles and AutoConvSlash with their defaults.
TLinkPathOptions ReadLinkPathOptions(const TIniFile &ini);

// The path from the folder of document to target, both full names: one "../"
// per folder of the document below the folders they share, then the rest of
// the target. Folder names compare exactly.
QString RelativePath(const QString &document, const QString &target);

// The link text to write into document for target (a file name, relative to
// the document's folder or absolute, or an address). An address is returned
// unchanged, neither lower-cased nor converted. An untitled document passes its
// virtual folder + "nil.htm". An empty target gives an empty link.
QString MakeLinkPath(const QString &document, const QString &target, const TLinkPathOptions &options);

// "//host/path": a link that takes the scheme of its page.
bool IsProtocolRelativeLink(const QString &link);
// A protocol-relative link ("//host/path") of a page read from a file, with the
// scheme a browser would most likely give it, https:; any other link unchanged.
QString WithLinkScheme(const QString &link);

// The file a link found in document names: an address stays as it is, a
// protocol-relative one becomes an https: address (WithLinkScheme); a "\"
// is read as "/", as browsers read it; an absolute path is returned as it is;
// anything else is joined to the document's folder and made a full name.
QString ResolveLinkPath(const QString &document, const QString &link);

} // namespace orv
