// Font face names as settings store them, resolved to families installed here.
//
// Settings and schemes keep the name they were given ("Courier New"); only the
// family handed to QFont is resolved, so a file written here reads the same on
// a machine that has the original family.
#pragma once

#include <QString>
#include <QStringList>

namespace orv {

enum class FontKind { Monospace, Sans, Serif };

// The kind of face a stored name asks for: from a table of common Windows
// families, else guessed from words in the name ("Mono", "Serif", ...).
FontKind StoredFontKind(const QString &storedName);

// The families tried, in order, for a stored name that is not installed.
QStringList FontFallbackChain(const QString &storedName);

// The family to draw a stored face name with, chosen from `installed`: the
// name itself when installed (letter case ignored), else the first installed
// family of its fallback chain, else `lastResort`.
QString ResolveFontFamily(const QString &storedName, const QStringList &installed,
                          const QString &lastResort);

// The same against the font database, with the system's fixed or general font
// as the last resort. Results are cached until ForgetResolvedFonts().
QString ResolveFontFamily(const QString &storedName);

// Drops the cache, after fonts were added to the database.
void ForgetResolvedFonts();

// The installed families as a page names them: without the foundry Qt adds in
// brackets ("C059 [urw]" is "C059"), a family that several foundries provide
// once, in the given order.
QStringList PageFontNames(const QStringList &families);
// The same for the font database's families.
QStringList PageFontNames();

// The character that a code of the Windows "Symbol" font's own encoding stands
// for (174 the right arrow, 191 the return arrow), for drawing in any Unicode
// font; codes without a known picture come back as they are.
QChar SymbolFontCharacter(int code);

} // namespace orv
