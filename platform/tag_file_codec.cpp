// The stored form of the tag database file.
#include "platform/tag_file_codec.h"

#include "platform/text_codec.h"

namespace orv {

QStringList SplitTagLines(const QString &text)
{
    QStringList lines;
    const qsizetype nul = text.indexOf(QChar(0));
    const QStringView rest = QStringView(text).left(nul < 0 ? text.size() : nul);
    qsizetype start = 0;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(rest.mid(start, i - start).toString());
        if (c == u'\r' && i + 1 < rest.size() && rest[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < rest.size())
        lines.append(rest.mid(start).toString());
    return lines;
}

QByteArray JoinTagLines(const QStringList &lines)
{
    QByteArray bytes;
    // A first line that begins with U+FEFF keeps it only behind a BOM, which
    // the reading drops.
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF)))
        bytes = "\xEF\xBB\xBF";
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

QByteArray ComplementBytes(QByteArray bytes)
{
    for (char &b : bytes)
        b = char(~static_cast<unsigned char>(b));
    return bytes;
}

QByteArray EncodeTagDatabase(const QStringList &lines)
{
    return ComplementBytes(JoinTagLines(lines));
}

QStringList DecodeTagText(QByteArray plain)
{
    // A stored 0 ends the text; so does a stored 255, a NUL once complemented,
    // which the line split would stop at anyway. Cutting here keeps either
    // from reaching the encoding detection.
    qsizetype end = 0;
    while (end < plain.size() && plain[end] != char(0xFF) && plain[end] != char(0))
        ++end;
    plain.truncate(end);
    return SplitTagLines(DecodeText(plain).text);
}

QStringList DecodeTagDatabase(const QByteArray &stored)
{
    return DecodeTagText(ComplementBytes(stored));
}

} // namespace orv
