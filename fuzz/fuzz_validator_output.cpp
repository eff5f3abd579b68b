// Any bytes as the HTML checker's output, decoded in pieces cut where the first
// byte says, as the process runner hands them on: one line per line feed, none
// holding a line end; the lines of the document itself are its output without
// carriage returns up to the last line feed; through a copy, exactly the lines
// that began with the copy's name name the document instead.
#include "platform/text_codec.h"
#include "tools/sitecheck/validation_run.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace {

QStringList readOutput(const QString &text, const QString &document, const QString &checked)
{
    orv::TValidatorOutput output(document, checked);
    QStringList lines;
    for (QChar ch : text) {
        QString line;
        if (output.Add(ch, line))
            lines << line;
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = qsizetype(data[0] % 16) + 1;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    orv::Utf8StreamDecoder decoder;
    QString text;
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        decoder.Add(bytes.constData() + at, qMin(piece, bytes.size() - at), text);
    decoder.Finish(text);

    const QString document = QStringLiteral("/site/a \"b\".htm"), copy = QStringLiteral("/site/temp.htm");
    const QStringList own = readOutput(text, document, document);
    if (own.size() != text.count(u'\n'))
        __builtin_trap();
    QString expected = text.left(text.lastIndexOf(u'\n') + 1);
    expected.remove(u'\r');
    if (own.isEmpty() ? !expected.isEmpty() : own.join(u'\n') + u'\n' != expected)
        __builtin_trap();

    const QStringList named = readOutput(text, document, copy);
    if (named.size() != own.size())
        __builtin_trap();
    for (qsizetype i = 0; i < own.size(); ++i) {
        const QString want = own[i].startsWith(copy) ? document + own[i].mid(copy.size()) : own[i];
        if (named[i] != want || named[i].contains(u'\r'))
            __builtin_trap();
    }
    return 0;
}
