// Tag help's readers of outside text: a help map, the tag text at the caret and
// the page a map names. A key is empty or lower case ending in "~"; the page found
// is the default or one a line names; a page file never lies outside its folder.
#include "aids/tagdialog/tag_help.h"
#include "platform/help_map.h"
#include "platform/text_codec.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = orv::DecodeText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))).text;
    const orv::TTagHelpMap map = orv::ParseTagHelpMap(text);
    QStringList pages{map.DefaultPage};
    for (const QString &line : map.Lines) {
        if (!line.contains(u'~'))
            __builtin_trap();
        pages << line.mid(line.indexOf(u'~') + 1).trimmed();
    }
    const QString inner = text.left(200);
    for (qsizetype caret = 0; caret <= inner.size(); caret += 7) {
        const QString key = orv::TagHelpKey(inner, caret);
        if (!key.isEmpty() && (!key.endsWith(u'~') || key != key.toLower()))
            __builtin_trap();
        const QString page = orv::FindTagHelpPage(map, key);
        if (!pages.contains(page))
            __builtin_trap();
        const QString file = orv::PageFileInFolder(QStringLiteral("/help/wdg"), page);
        if (!file.isEmpty() && !file.startsWith(QLatin1String("/help/wdg/")))
            __builtin_trap();
    }
    return 0;
}
