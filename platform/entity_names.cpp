// The named entities of the Latin-1 characters 161 to 255.
#include "platform/entity_names.h"

namespace orv {

const std::array<const char *, LastEntityChar - FirstEntityChar + 1> &SpecialCharEntities()
{
    // The position is the character code less 161, and both lookups rely on it, so entries must
    // not be reordered or left out. The size is fixed at 95; a shorter list would still compile
    // and end in null pointers.
    static const std::array<const char *, LastEntityChar - FirstEntityChar + 1> names = {
        "&iexcl",  "&cent",   "&pound",  "&curren", "&yen",    "&brvbar", "&sect",   "&uml",
        "&copy",   "&ordf",   "&laquo",  "&not",    "&shy",    "&reg",    "&macr",   "&deg",
        "&plusmn", "&sup2",   "&sup3",   "&acute",  "&micro",  "&para",   "&middot", "&cedil",
        "&sup1",   "&ordm",   "&raquo",  "&frac14", "&frac12", "&frac34", "&iquest", "&Agrave",
        "&Aacute", "&Acirc",  "&Atilde", "&Auml",   "&Aring",  "&AElig",  "&Ccedil", "&Egrave",
        "&Eacute", "&Ecirc",  "&Euml",   "&Igrave", "&Iacute", "&Icirc",  "&Iuml",   "&ETH",
        "&Ntilde", "&Ograve", "&Oacute", "&Ocirc",  "&Otilde", "&Ouml",   "&times",  "&Oslash",
        "&Ugrave", "&Uacute", "&Ucirc",  "&Uuml",   "&Yacute", "&THORN",  "&szlig",  "&agrave",
        "&aacute", "&acirc",  "&atilde", "&auml",   "&aring",  "&aelig",  "&ccedil", "&egrave",
        "&eacute", "&ecirc",  "&euml",   "&igrave", "&iacute", "&icirc",  "&iuml",   "&eth",
        "&ntilde", "&ograve", "&oacute", "&ocirc",  "&otilde", "&ouml",   "&divide", "&oslash",
        "&ugrave", "&uacute", "&ucirc",  "&uuml",   "&yacute", "&thorn",  "&yuml",
    };
    return names;
}

QString EntityOfChar(char16_t c)
{
    // The range test must come before the table access, as it keeps the index within 0 to 94.
    if (c < FirstEntityChar || c > LastEntityChar)
        return {};
    // For 233 the index is 233 - 161 = 72, which holds "&eacute".
    return QString::fromLatin1(SpecialCharEntities()[c - FirstEntityChar]);
}

char16_t CharOfEntity(QStringView entity)
{
    const auto &names = SpecialCharEntities();
    // A linear search over the whole entity text; a match at index 94, "&yuml", gives 161 + 94 =
    // 255.
    for (size_t i = 0; i < names.size(); ++i) {
        if (entity == QLatin1StringView(names[i]))
            return char16_t(FirstEntityChar + i);
    }
    // 0 cannot be mistaken for a match, since the table starts at 161.
    return 0;
}

} // namespace orv
