// The error raised when a file the caller named cannot be opened.
#pragma once

#include <QString>
#include <stdexcept>

namespace orv {

class EFOpenError : public std::runtime_error {
public:
    // reason: the system's text, e.g. QFile::errorString().
    EFOpenError(const QString &fileName, const QString &reason)
        : std::runtime_error(messageFor(fileName, reason).toStdString()),
          text(messageFor(fileName, reason)), FileName(fileName) {}
    QString text;
    QString FileName;

private:
    static QString messageFor(const QString &fileName, const QString &reason)
    {
        return QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason);
    }
};

} // namespace orv
