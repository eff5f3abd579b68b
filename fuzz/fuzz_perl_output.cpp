// Any bytes as the Perl interpreter's output: they decode to a text that gives
// the same bytes back, and the Perl list gets one line per non-empty output
// line, each naming the document, holding no line end, its line number the one
// the line states.
#include "aids/perl/perl_run.h"
#include "platform/text_codec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = orv::DecodePerlOutput(bytes);
    if (orv::IsValidUtf8(bytes.constData(), bytes.size())) {
        if (text.toUtf8() != bytes)
            __builtin_trap();
    } else {
        if (text.size() != bytes.size())
            __builtin_trap();
        for (qsizetype i = 0; i < text.size(); ++i)
            if (orv::Windows1252Char(static_cast<unsigned char>(bytes[i])) != text[i].unicode())
                __builtin_trap();
    }

    const QString output = orv::CleanPerlOutput(text);
    if (output.isEmpty())
        __builtin_trap();
    const QString document = QStringLiteral("/d/a b.pl");
    QList<int> numbers;
    const QStringList lines = orv::PerlMessageLines(output, document, &numbers);
    if (lines.size() != numbers.size() || lines.size() > output.count(u'\n') + 1)
        __builtin_trap();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (!line.startsWith(QStringLiteral("2~") + document) || line.contains(u'\n'))
            __builtin_trap();
        const QString head = QStringLiteral("2~") + document + u'(' + QString::number(numbers[i]) + QStringLiteral("): ");
        if (numbers[i] == 0 || numbers[i] < -1 || (numbers[i] >= 0) != line.startsWith(head))
            __builtin_trap();
        if (numbers[i] >= 0 && orv::PerlMessageLine(line.mid(head.size())) != numbers[i])
            __builtin_trap();
    }
    return 0;
}
