// Font face names as settings store them, resolved to families installed here.
#include "platform/font_names.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>

namespace orv {

namespace {

// Turns a font name from settings into a family that can be drawn here. The name is looked up
// among the installed families first; failing that, its kind (fixed, sans or serif) picks a chain
// of substitutes, and the first one installed wins. The one-argument lookup wraps the pure
// three-argument one with the font database and a mutex-guarded cache, which stays in force until
// it is dropped by hand. Separate from that path are the cleaned list of family names for pages
// and the mapping of Symbol codes to Unicode arrows.
struct KnownFamily {
    const char *name;
    FontKind kind;
    // Tried before the kind's own chain, for faces whose nearest match differs.
    const char *preferred = nullptr;
};

// Windows families that settings and schemes name and that Linux seldom has.
const KnownFamily kKnownFamilies[] = {
    {"Courier New", FontKind::Monospace},
    {"Courier", FontKind::Monospace},
    {"Lucida Console", FontKind::Monospace},
    {"Consolas", FontKind::Monospace},
    {"Fixedsys", FontKind::Monospace},
    {"Terminal", FontKind::Monospace},
    {"Lucida Sans Typewriter", FontKind::Monospace},
    {"Arial", FontKind::Sans},
    {"MS Sans Serif", FontKind::Sans},
    {"Microsoft Sans Serif", FontKind::Sans},
    {"MS Shell Dlg", FontKind::Sans},
    {"MS Shell Dlg 2", FontKind::Sans},
    {"System", FontKind::Sans},
    {"Small Fonts", FontKind::Sans},
    {"Helvetica", FontKind::Sans},
    {"Segoe UI", FontKind::Sans},
    {"Calibri", FontKind::Sans},
    {"Trebuchet MS", FontKind::Sans},
    {"Lucida Sans Unicode", FontKind::Sans},
    // Wide faces with a large x-height: DejaVu Sans is nearer to them than Liberation Sans.
    {"Verdana", FontKind::Sans, "DejaVu Sans"},
    {"Tahoma", FontKind::Sans, "DejaVu Sans"},
    {"Times New Roman", FontKind::Serif},
    {"Times", FontKind::Serif},
    {"MS Serif", FontKind::Serif},
    {"Georgia", FontKind::Serif},
    {"Cambria", FontKind::Serif},
    {"Book Antiqua", FontKind::Serif},
    {"Palatino Linotype", FontKind::Serif},
    {"Garamond", FontKind::Serif},
};

// Liberation is metric-compatible with the commonest Windows faces, so text
// keeps its width; DejaVu (which the tests install) is there nearly everywhere.
QStringList kindChain(FontKind kind)
{
    switch (kind) {
    case FontKind::Monospace:
        return {"Liberation Mono", "DejaVu Sans Mono"};
    case FontKind::Serif:
        return {"Liberation Serif", "DejaVu Serif", "DejaVu Sans"};
    case FontKind::Sans:
        break;
    }
    // Sans leaves the switch to land here, so the function returns a chain for a value outside the
    // enumerators too.
    return {"Liberation Sans", "DejaVu Sans"};
}

// Matches the whole name, ignoring case and outer spaces. The result points into the static table,
// so it stays valid and must not be freed; null means the name is not listed.
const KnownFamily *findKnown(const QString &name)
{
    const QString trimmed = name.trimmed();
    for (const KnownFamily &k : kKnownFamilies)
        if (trimmed.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

// Plain substring search: the caller must pass lower-case text, and the words must be lower case
// too.
bool hasAnyWord(const QString &lower, std::initializer_list<const char *> words)
{
    for (const char *w : words)
        if (lower.contains(QLatin1String(w)))
            return true;
    return false;
}

// The font database lists a family offered by several foundries as "Family [Foundry]".
QString withoutFoundry(const QString &family)
{
    // For "C059 [urw]" the bracket is found at 4, leaving "C059". A name that begins with " ["
    // stays whole rather than becoming empty.
    const qsizetype bracket = family.indexOf(QLatin1String(" ["));
    return bracket > 0 && family.endsWith(u']') ? family.left(bracket) : family;
}

// Returns the database's own spelling without the foundry, not the caller's: "dejavu sans" gives
// "DejaVu Sans". Empty means not installed.
QString findInstalled(const QString &family, const QStringList &installed)
{
    for (const QString &f : installed) {
        const QString bare = withoutFoundry(f);
        if (bare.compare(family, Qt::CaseInsensitive) == 0)
            return bare;
    }
    return QString();
}

// The mutex guards every other field. The family list is read at the first lookup that misses and
// then reused for later names.
struct ResolveCache {
    QMutex mutex;
    bool haveFamilies = false;
    QStringList families;
    QHash<QString, QString> resolved; // key: stored name, lower case
};

ResolveCache &cache()
{
    static ResolveCache c;
    return c;
}

} // namespace

FontKind StoredFontKind(const QString &storedName)
{
    if (const KnownFamily *k = findKnown(storedName))
        return k->kind;
    const QString lower = storedName.toLower();
    // The order of the tests matters: "DejaVu Sans Mono" also holds "sans", so the fixed-width
    // words must come first. Likewise "sans" is tested before "serif", or a "Sans Serif" name
    // would count as serif.
    if (hasAnyWord(lower, {"mono", "courier", "console", "consol", "fixed", "typewriter", "terminal", "code"}))
        return FontKind::Monospace;
    if (lower.contains(QLatin1String("sans")))
        return FontKind::Sans;
    if (hasAnyWord(lower, {"serif", "times", "roman"}))
        return FontKind::Serif;
    return FontKind::Sans;
}

QStringList FontFallbackChain(const QString &storedName)
{
    QStringList chain;
    const KnownFamily *k = findKnown(storedName);
    if (k && k->preferred)
        chain << QLatin1String(k->preferred);
    // Skips what is already there: Verdana starts with DejaVu Sans, so its chain is DejaVu Sans,
    // Liberation Sans.
    for (const QString &f : kindChain(StoredFontKind(storedName)))
        if (!chain.contains(f))
            chain << f;
    return chain;
}

QString ResolveFontFamily(const QString &storedName, const QStringList &installed,
                          const QString &lastResort)
{
    const QString trimmed = storedName.trimmed();
    if (!trimmed.isEmpty()) {
        const QString own = findInstalled(trimmed, installed);
        if (!own.isEmpty())
            return own;
    }
    // A blank name comes straight here and gets the sans chain, the default kind.
    for (const QString &candidate : FontFallbackChain(trimmed)) {
        const QString found = findInstalled(candidate, installed);
        if (!found.isEmpty())
            return found;
    }
    return lastResort;
}

QString ResolveFontFamily(const QString &storedName)
{
    ResolveCache &c = cache();
    // Held through the whole lookup. The three-argument overload called below must not take this
    // lock, as QMutex is not recursive by default.
    QMutexLocker lock(&c.mutex);
    // Safe to share between spellings because resolving ignores case and outer spaces as well.
    const QString key = storedName.trimmed().toLower();
    auto it = c.resolved.constFind(key);
    if (it != c.resolved.constEnd())
        return *it;
    if (!c.haveFamilies) {
        c.families = QFontDatabase::families();
        c.haveFamilies = true;
    }
    const QFontDatabase::SystemFont fallback = StoredFontKind(storedName) == FontKind::Monospace
                                                   ? QFontDatabase::FixedFont
                                                   : QFontDatabase::GeneralFont;
    const QString family =
        ResolveFontFamily(storedName, c.families, QFontDatabase::systemFont(fallback).family());
    c.resolved.insert(key, family);
    return family;
}

QStringList PageFontNames(const QStringList &families)
{
    QStringList names;
    for (QString family : families) {
        const qsizetype foundry = family.indexOf(QStringLiteral(" ["));
        if (foundry > 0 && family.endsWith(u']'))
            family.truncate(foundry);
        // Compares with case and keeps the first occurrence, so the given order survives.
        if (!names.contains(family))
            names << family;
    }
    return names;
}

QStringList PageFontNames()
{
    return PageFontNames(QFontDatabase::families());
}

QChar SymbolFontCharacter(int code)
{
    // The arrows of the font's upper half.
    struct TSymbolChar {
        int Code;
        char16_t Unicode;
    };
    static constexpr TSymbolChar table[] = {
        {0xAB, u'\u2194'}, {0xAC, u'\u2190'}, {0xAD, u'\u2191'}, {0xAE, u'\u2192'}, {0xAF, u'\u2193'},
        {0xBF, u'\u21B5'}, {0xDB, u'\u21D4'}, {0xDC, u'\u21D0'}, {0xDD, u'\u21D1'}, {0xDE, u'\u21D2'},
        {0xDF, u'\u21D3'},
    };
    for (const TSymbolChar &entry : table) {
        if (entry.Code == code)
            return QChar(entry.Unicode);
    }
    // The cast keeps the low 16 bits: 65 comes back as "A".
    return QChar(char16_t(code));
}

void ForgetResolvedFonts()
{
    ResolveCache &c = cache();
    QMutexLocker lock(&c.mutex);
    // List and results go together; with the old list kept, names would resolve again without the
    // newly added fonts.
    c.haveFamilies = false;
    c.families.clear();
    c.resolved.clear();
}

} // namespace orv
