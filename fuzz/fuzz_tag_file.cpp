// The tag database's two readers. Any bytes read as a stored tag.dat give
// lines that are stored and read back unchanged. Any bytes read as a source
// either give errors and no lines, or lines that hold what tag.dat must, are
// stored and read back unchanged, and read again as a source give themselves.
#include "aids/tag_data/tag_source.h"
#include "platform/tag_file_codec.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>

namespace {

bool holdsLineEndOrNul(const QStringList &lines)
{
    for (const QString &line : lines)
        if (line.contains(u'\r') || line.contains(u'\n') || line.contains(QChar(0)))
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const QStringList stored = orv::DecodeTagDatabase(bytes);
    if (holdsLineEndOrNul(stored) || orv::DecodeTagDatabase(orv::EncodeTagDatabase(stored)) != stored)
        __builtin_trap();

    const orv::TTagSource source = orv::ReadTagSource(bytes);
    if (!source.ok()) {
        if (!source.Lines.isEmpty())
            __builtin_trap();
        return 0;
    }
    if (holdsLineEndOrNul(source.Lines) || source.Root.contains(u'\t'))
        __builtin_trap();
    for (const QString &line : source.Lines) {
        int depth = 0;
        while (depth < line.size() && line[depth] == u'\t')
            ++depth;
        if (depth < 1 || depth > 3 || line.mid(depth).section(u'~', 1, 1).isEmpty())
            __builtin_trap();
    }
    if (orv::DecodeTagDatabase(orv::EncodeTagDatabase(source.Lines)) != source.Lines)
        __builtin_trap();
    QStringList again{QStringLiteral("root ") + source.Root};
    again += source.Lines;
    const orv::TTagSource reread = orv::ReadTagSource(again.join(u'\n').toUtf8());
    if (!reread.ok() || reread.Lines != source.Lines || reread.Root != source.Root)
        __builtin_trap();
    return 0;
}
