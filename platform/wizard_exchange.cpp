// The exchange file "inter.dat" between the program and a wizard library.
#include "platform/file_replacement.h"
#include "platform/wizard_exchange.h"

#include "platform/text_codec.h"
#include "platform/whole_file.h"

#include <QFile>
#include <QFileInfo>

namespace orv {

namespace {

constexpr char16_t kCtrlZ = 26;

} // namespace

QString ReadExchangeText(const QByteArray &bytes)
{
    QString text = DecodeText(bytes).text;
    const qsizetype eof = text.indexOf(QChar(kCtrlZ));
    if (eof >= 0)
        text.truncate(eof);
    // Every line gains one CR and the last CR goes: a CR LF pair is one line end,
    // and only a line end at the very end disappears.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    if (text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

bool WriteExchangeFile(const QString &fileName, const QString &text, QString &error)
{
    const QByteArray bytes = text.toUtf8() + QByteArrayLiteral("\r\n");
    TReplaceFailure failure;
    if (!ReplaceFileBytes(fileName, bytes, failure)) {
        error = failure.Cause().isEmpty() ? failure.SystemText : failure.Cause();
        return false;
    }
    return true;
}

bool DeleteExchangeFile(const QString &fileName, QString &error)
{
    QFile file(fileName);
    const QFileInfo info(fileName);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isDir()) {
        error = QStringLiteral("It is a folder.");
        return false;
    }
    if (!file.remove()) {
        error = file.errorString();
        return false;
    }
    return true;
}

bool LoadExchangeFile(const QString &fileName, QString &text, QString &error)
{
    if (QFileInfo(fileName).isDir()) {
        error = QStringLiteral("It is a folder.");
        return false;
    }
    const TWholeFile file = ReadWholeFile(fileName, kOwnFileReadLimit);
    if (!file.ok()) {
        error = file.Error;
        return false;
    }
    text = ReadExchangeText(file.Bytes);
    return true;
}

} // namespace orv
