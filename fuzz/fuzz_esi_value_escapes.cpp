// Any text typed into the ESI value editor: written back, it holds no double
// quote except the two around an unquoted value that needs them, and it shows
// again as typed unless a lone backslash stands before a character the escapes
// change.
#include "aids/esi/esi_value_escapes.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace {

bool HasLoneBackslashBeforeEscaped(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\')
            continue;
        if (i + 1 < text.size() && text[i + 1] == u'\\') {
            ++i;
            continue;
        }
        if (i + 1 < text.size() && QStringLiteral("{}'\"<>").contains(text[i + 1]))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString typed = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString quoted = orv::EscapeESIValue(typed, false);
    if (quoted.contains(u'"'))
        __builtin_trap();
    const QString unquoted = orv::EscapeESIValue(typed, true);
    if (unquoted != quoted && unquoted != u'"' + quoted + u'"')
        __builtin_trap();
    if (!HasLoneBackslashBeforeEscaped(typed) && orv::UnescapeESIValue(quoted) != typed)
        __builtin_trap();
    // Showing any value never fails and never grows it.
    if (orv::UnescapeESIValue(typed).size() > typed.size())
        __builtin_trap();
    return 0;
}
