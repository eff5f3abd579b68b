// Why a write failed, named so that the user knows what to do about it.
#pragma once

#include <QString>

#include <cerrno>

namespace orv {

// The cause for the errno of a failed write; the system's own text, when given,
// for causes without words of ours; empty when nothing is known.
inline QString WriteFailureCause(int error, const QString &systemText = QString())
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("no space left on the device");
    case EROFS:
        return QStringLiteral("the device is read-only");
    case EFBIG:
        return QStringLiteral("the file is larger than the system allows");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied");
    case 0:
        return QString();
    default:
        return systemText;
    }
}

// message, followed by the cause in brackets when there is one.
inline QString WithWriteFailureCause(const QString &message, const QString &cause)
{
    return cause.isEmpty() ? message : message + QStringLiteral(" (") + cause + QLatin1Char(')');
}

} // namespace orv
