/*
 * Converts a value between its written form and the form shown for editing, one character at a
 * time with a look at the next. Backslash pairs are copied whole in both directions, so their
 * second half never acts as an escape.
 */
#include "aids/esi/esi_value_escapes.h"

namespace orv {

// Both conversions go left to right in one pass, so no stand-in character is
// needed and none can meet the user's text.

QString UnescapeESIValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash at the very end sees a null character, matches no escape and is copied as it
        // is.
        const QChar next = i + 1 < value.size() ? value[i + 1] : QChar();
        if (c == u'\\' && next == u'\\') {
            out += QStringLiteral("\\\\");
            ++i;
        } else if (c == u'\\' && (next == u'\'' || next == u'{' || next == u'}')) {
            // Escapes are tested before the bare characters: 'a\'b' becomes "a'b".
            out += next;
            ++i;
        } else if (c == u'\'') {
            out += u'"';
        } else if (c == u'{') {
            out += u'<';
        } else if (c == u'}') {
            out += u'>';
        } else {
            out += c;
        }
    }
    return out;
}

static bool NeedsQuotes(const QString &value)
{
    // An empty value needs no quotes; a letter outside ASCII does.
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
                           u == u'!' || u == u'#' || u == u'-' || u == u'_';
        if (!plain)
            return true;
    }
    return false;
}

QString EscapeESIValue(const QString &text, bool wasUnquoted)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < text.size() && text[i + 1] == u'\\') {
            out += QStringLiteral("\\\\");
            ++i;
            continue;
        }
        switch (c.unicode()) {
        case u'\'': out += QStringLiteral("\\'"); break;
        case u'"': out += u'\''; break;
        case u'{': out += QStringLiteral("\\{"); break;
        case u'<': out += u'{'; break;
        case u'}': out += QStringLiteral("\\}"); break;
        case u'>': out += u'}'; break;
        default: out += c;
        }
    }
    // Each double quote in the text has become an apostrophe by now, so the added pair are the
    // only ones: a b comes back as "a b", while a-1 stays bare.
    if (wasUnquoted && NeedsQuotes(out))
        return u'"' + out + u'"';
    return out;
}

} // namespace orv
