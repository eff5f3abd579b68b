#include "platform/whole_file.h"

#include "tests/hostile_files.h"
#include "tests/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace orv;

// A regular file, also through a link, is read whole; what is no regular file
// (a folder, a pipe with no writer, a device behind a link) or is past the limit
// is refused at once with a message naming it, and no bytes come back.
TEST(WholeFile, ReadsRegularFilesOnlyAndWithinTheLimit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString page = dir.filePath(QStringLiteral("page.htm"));
    WriteFile(page, "<p>ten b</p>");
    const QString link = dir.filePath(QStringLiteral("link.htm"));
    ASSERT_TRUE(QFile::link(page, link));
    const QString zero = dir.filePath(QStringLiteral("zero.htm"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString pipe = dir.filePath(QStringLiteral("pipe.htm"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));

    const struct {
        QString Name;
        qint64 Limit;
        bool Read;
        const char *Says;
    } cases[] = {
        {page, kOwnFileReadLimit, true, ""},
        {link, kDocumentReadLimit, true, ""},
        {page, 12, true, ""},
        {page, 11, false, "larger than"},
        {zero, kDocumentReadLimit, false, "not a regular file"},
        {pipe, kDocumentReadLimit, false, "not a regular file"},
        {folder, kDocumentReadLimit, false, "folder"},
        {dir.filePath(QStringLiteral("missing.htm")), kDocumentReadLimit, false, "Cannot open"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name.toStdString() + " " + std::to_string(c.Limit));
        const TWholeFile file = ReadWholeFile(c.Name, c.Limit);
        EXPECT_EQ(file.ok(), c.Read);
        EXPECT_EQ(file.Bytes, c.Read ? QByteArray("<p>ten b</p>") : QByteArray());
        EXPECT_EQ(WholeFileProblem(c.Name, c.Limit).isEmpty(), c.Read);
        if (!c.Read) {
            EXPECT_TRUE(file.Error.contains(QLatin1String(c.Says))) << file.Error.toStdString();
            EXPECT_TRUE(file.Error.contains(QFileInfo(c.Name).fileName())) << file.Error.toStdString();
        }
    }
}

// A streamed read opens a regular file within the limit; what is no regular
// file, or is larger, is refused at once (a pipe is never waited on), unopened.
TEST(WholeFile, OpensOnlyRegularFilesForStreaming)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString page = dir.filePath(QStringLiteral("page.htm"));
    WriteFile(page, "<p>ten b</p>");
    {
        QFile file;
        EXPECT_EQ(OpenRegularFile(page, 12, file), QString());
        EXPECT_TRUE(file.isOpen());
        EXPECT_EQ(file.size(), 12);
        EXPECT_EQ(file.readAll(), QByteArray("<p>ten b</p>"));
    }
    for (const THostileFile &hostile : MakeHostileFiles(dir.path(), QStringLiteral("page"), QStringLiteral(".htm"))) {
        SCOPED_TRACE(hostile.Kind);
        QFile file;
        const QString problem = OpenRegularFile(hostile.Name, kDocumentReadLimit, file);
        EXPECT_TRUE(problem.contains(QLatin1String(hostile.Says))) << problem.toStdString();
        EXPECT_TRUE(problem.contains(QFileInfo(hostile.Name).fileName())) << problem.toStdString();
        EXPECT_FALSE(file.isOpen());
        // Past the limit only for its size: a larger limit streams it.
        EXPECT_EQ(OpenRegularFile(hostile.Name, qint64(4) << 30, file).isEmpty(), hostile.Large);
    }
    QFile file;
    EXPECT_TRUE(OpenRegularFile(page, 11, file).contains(QLatin1String("larger than")));
    EXPECT_TRUE(OpenRegularFile(dir.filePath(QStringLiteral("missing.htm")), 12, file).contains(QLatin1String("Cannot open")));
}
