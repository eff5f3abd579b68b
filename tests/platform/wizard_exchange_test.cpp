/*
 * Checks the text passed to and from the wizards through a file: first how raw bytes become text,
 * then a whole round of writing, loading and deleting. In the text a line break is a single CR,
 * while the file ends with CR LF.
 */
#include "platform/wizard_exchange.h"

#include "../test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;

// Lets gtest show a QString as readable text when a comparison fails; it finds this overload
// because QString too is in the global namespace.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

TEST(ReadExchangeText, LinesAsTheWizardsWriteThem)
{
    // Just one break is taken off the end, so two of them leave one CR. Literals such as "a\x1a"
    // "b" are split because a hex escape would otherwise swallow the following letter.
    struct Case {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"<b>x</b>\r\n", "<b>x</b>"},
        {"<b>x</b>", "<b>x</b>"},
        {"<b>x</b>\r", "<b>x</b>"},
        {"<ul>\r\n<li>a\r\n</ul>\r\n", "<ul>\r<li>a\r</ul>"},
        {"<tr>\r<td>\r</tr>\r\n", "<tr>\r<td>\r</tr>"},
        {"a\nb\r\n", "a\nb"},            // a bare LF is text
        {"a\r\n\r\n", "a\r"},            // an empty last line keeps its break
        {"a\x1a" "b\r\n", "a"},          // Ctrl-Z ends the file
        {"", ""},
        {"\r\n", ""},
        {"\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e\r\n", QStringLiteral("Grüße")},
        {"caf\xE9\r\n", QStringLiteral("café")}, // not UTF-8: Windows-1252
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadExchangeText(c.bytes), c.text) << c.bytes.toStdString();
}

TEST(ExchangeFile, WrittenReadAndDeleted)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("inter.dat"));
    QString error, text;
    ASSERT_TRUE(WriteExchangeFile(name, QStringLiteral("<a href=\"ü\">x\ry</a>"), error));
    // The CR inside stays as it is, and the closing CR LF is added by the write.
    EXPECT_EQ(ReadFile(name), QByteArray("<a href=\"\xC3\xBC\">x\ry</a>\r\n"));
    ASSERT_TRUE(LoadExchangeFile(name, text, error));
    EXPECT_EQ(text, QStringLiteral("<a href=\"ü\">x\ry</a>"));
    ASSERT_TRUE(DeleteExchangeFile(name, error));
    EXPECT_FALSE(QFile::exists(name));
    EXPECT_TRUE(DeleteExchangeFile(name, error)) << "a missing file is no error";
    EXPECT_FALSE(LoadExchangeFile(name, text, error));
    EXPECT_FALSE(error.isEmpty());

    // A folder in its place: each step fails with a reason.
    ASSERT_TRUE(QDir().mkpath(name));
    // A braced list is evaluated from left to right, so the write, the delete and the load run in
    // that order.
    for (bool ok : {WriteExchangeFile(name, QStringLiteral("x"), error), DeleteExchangeFile(name, error),
                    LoadExchangeFile(name, text, error)})
        EXPECT_FALSE(ok);
    // The folder is empty, yet the delete must leave it in place.
    EXPECT_TRUE(QFileInfo(name).isDir());
}
