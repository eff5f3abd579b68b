// Files no reader may hang on or read whole: a pipe with no writer, a link to
// /dev/zero, a 3 GB sparse file and a folder, made in a folder of the test's.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QVector>

#include <gtest/gtest.h>

#include <sys/stat.h>

struct THostileFile {
    QString Name;
    const char *Kind; // for the test's trace
    bool Large;       // a regular file, refused only for its size
    const char *Says; // part of the reason a reader gives
};

// Each hostile file under folder, named stem with its kind after it and the suffix.
inline QVector<THostileFile> MakeHostileFiles(const QString &folder, const QString &stem, const QString &suffix)
{
    QVector<THostileFile> files;
    EXPECT_TRUE(QDir().mkpath(folder));
    const auto name = [&](const char *kind) { return folder + u'/' + stem + QLatin1String(kind) + suffix; };
    const QString pipe = name("-pipe");
    EXPECT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    files.append({pipe, "pipe", false, "not a regular file"});
    const QString zero = name("-zero");
    EXPECT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    files.append({zero, "/dev/zero", false, "not a regular file"});
    const QString large = name("-large");
    {
        QFile f(large);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_TRUE(f.resize(qint64(3) << 30));
    }
    files.append({large, "3 GB", true, "is larger than"});
    const QString sub = name("-folder");
    EXPECT_TRUE(QDir().mkpath(sub));
    files.append({sub, "folder", false, "is a folder"});
    return files;
}

// The bytes this process has read so far, as the kernel counts them.
inline qint64 BytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar: "))
            return line.mid(7).toLongLong();
    return -1;
}
