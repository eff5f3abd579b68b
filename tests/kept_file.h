// What a writer must keep of the file it replaces: its permission bits and the
// text its other hard links see.
#pragma once

#include <QFile>
#include <QString>

#include <functional>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

// Gives name (with old bytes) mode 0640 and a second link beside it, runs write,
// and checks that both names hold the same new text and the mode stayed.
inline void ExpectModeAndLinksKept(const QString &name, const QByteArray &old, const std::function<void()> &write)
{
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(old), old.size());
    }
    const QByteArray path = QFile::encodeName(name);
    ASSERT_EQ(::chmod(path.constData(), 0640), 0);
    const QByteArray other = path + ".link";
    ::unlink(other.constData());
    ASSERT_EQ(::link(path.constData(), other.constData()), 0);
    write();
    struct stat st {};
    ASSERT_EQ(::stat(path.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_nlink, 2u);
    QFile a(name), b(QFile::decodeName(other));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    const QByteArray now = a.readAll();
    EXPECT_NE(now, old);
    EXPECT_EQ(b.readAll(), now);
    ::unlink(other.constData());
}
