// The process's own memory figures, as /proc/self/status gives them.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

// A field of /proc/self/status (VmRSS, VmHWM, ...) in bytes, or -1.
inline double ProcStatusBytes(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() * 1024.0;
    return -1;
}
