/*
 * Checks the functions behind the docinfo rows without opening a window: the texts for sizes and
 * times, the comparison of two rows by a column, the sorted order, and the files added from
 * touched folders. Texts and sorting work on values in memory, while the folder test writes real
 * files to a temporary directory. The comparison is first tried on seeded random keys for the
 * rules a sort relies on, then the resulting orders are checked on five readable rows.
 */
#include "platform/file_listing.h"
#include "tools/docinfo/docinfo_rows.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;

namespace {

QString secs(double value)
{
    // Formatting with the system locale keeps the expected text right on a machine that writes a
    // decimal comma.
    return QLocale::system().toString(value, 'f', 2) + QStringLiteral(" secs");
}

TEST(DocInfoTexts, SizesAlwaysAddOneKilobyteTotalsOnlyWhenNotEmpty)
{
    const qint64 threeGB = qint64(3) << 30;
    const struct {
        qint64 bytes;
        QString size, total;
    } cases[] = {
        {0, QStringLiteral("1 KB"), QStringLiteral("0 KB")},
        {1023, QStringLiteral("1 KB"), QStringLiteral("1 KB")},
        {1024, QStringLiteral("2 KB"), QStringLiteral("2 KB")},
        {threeGB, FormatThousands(3145729) + QStringLiteral(" KB"), FormatThousands(3145729) + QStringLiteral(" KB")},
    };
    // Whole kilobytes are counted and one is added: 1023 gives 0 + 1, 1024 gives 1 + 1, 3221225472
    // gives 3145728 + 1. The total differs just at 0 bytes, where nothing is added.
    for (const auto &c : cases) {
        EXPECT_EQ(SizeText(c.bytes), c.size) << c.bytes;
        EXPECT_EQ(TotalSizeText(c.bytes), c.total) << c.bytes;
    }
    // The second argument picks a speed: 3686 bytes take 1.00 secs at choice 1 and 3686 / 8192 =
    // 0.45 at choice 2. For 3 GB, 3221225472 / 8192 = 393216, which a 32-bit byte count would get
    // wrong.
    EXPECT_EQ(WeightText(3686, 1), secs(1.00));
    EXPECT_EQ(WeightText(3686, 2), secs(0.45));
    EXPECT_EQ(WeightText(1843, 0), secs(1.00));
    EXPECT_EQ(WeightText(0, 1), secs(0.00));
    EXPECT_EQ(TotalWeightText(0, 1), QStringLiteral("0 secs"));
    EXPECT_EQ(WeightText(threeGB, 2), secs(393216.00));
    // A stored choice that selects nothing reads as the default.
    for (int stored : {-1, 3, 1000})
        EXPECT_EQ(WeightText(3686, stored), secs(1.00)) << stored;
}

// A comparator std::sort may use: irreflexive, antisymmetric, transitive, and
// its equivalence transitive too.
void expectStrictWeakOrder(const std::vector<TInfoSortKey> &keys, int column)
{
    auto less = [column](const TInfoSortKey &a, const TInfoSortKey &b) { return filesCompare(a, b, column) < 0; };
    for (const auto &a : keys) {
        ASSERT_FALSE(less(a, a)) << column;
        for (const auto &b : keys) {
            ASSERT_EQ(filesCompare(a, b, column) < 0, filesCompare(b, a, column) > 0) << column;
            for (const auto &c : keys) {
                if (less(a, b) && less(b, c)) {
                    ASSERT_TRUE(less(a, c)) << column;
                }
                // Ties must form groups: if a ties with b and b with c, then a ties with c.
                // Without this std::sort has undefined behaviour, even when the order itself is
                // transitive.
                if (!less(a, b) && !less(b, a) && !less(b, c) && !less(c, b)) {
                    ASSERT_TRUE(!less(a, c) && !less(c, a)) << column;
                }
            }
        }
    }
}

TEST(DocInfoSort, EveryColumnIsAStrictWeakOrder)
{
    // The fixed seed makes a failure repeatable, and the few names and sizes make ties frequent
    // enough to exercise the equivalence check.
    QRandomGenerator random(77);
    const QString names[] = {QStringLiteral("a.htm"), QStringLiteral("A.htm"), QStringLiteral("b.gif"),
                             QStringLiteral("index.html")};
    std::vector<TInfoSortKey> keys;
    for (int i = 0; i < 40; ++i) {
        TInfoSortKey k;
        k.Name = names[random.bounded(4)];
        k.Folder = names[random.bounded(4)];
        k.Type = names[random.bounded(4)];
        const bool missing = random.bounded(5) == 0;
        // Sizes whose differences overflow an int, and ties.
        k.Size = missing ? 0 : qint64(random.bounded(4)) * (qint64(3) << 30) + random.bounded(3);
        k.ModifiedMs = missing ? -1 : 1'600'000'000'000 + qint64(random.bounded(3)) * 1000;
        keys.push_back(k);
    }
    for (int column = 0; column <= 5; ++column)
        expectStrictWeakOrder(keys, column);
}

TEST(DocInfoSort, SizesAndDatesSortByValueAndASecondClickReverses)
{
    // huge minus mid is exactly 4 << 30, or 2^32, which cut to 32 bits is 0: a comparison
    // returning the difference as an int would call them equal.
    const qint64 big = qint64(5) << 30;
    std::vector<TInfoSortKey> keys = {
        {QStringLiteral("huge"), {}, {}, big, 3000},
        {QStringLiteral("small"), {}, {}, 10, 1000},
        {QStringLiteral("gone"), {}, {}, 0, -1},
        {QStringLiteral("mid"), {}, {}, big - (qint64(4) << 30), 2000},
        {QStringLiteral("gone2"), {}, {}, 0, -1},
    };
    auto namesOf = [&](const std::vector<int> &order) {
        QStringList names;
        for (int i : order)
            names << keys[size_t(i)].Name;
        return names;
    };
    EXPECT_EQ(namesOf(SortedInfoOrder(keys, 2, true)),
              (QStringList{QStringLiteral("gone"), QStringLiteral("gone2"), QStringLiteral("small"),
                           QStringLiteral("mid"), QStringLiteral("huge")}));
    // Newest first, missing files last, ties in their listed order.
    const QStringList byDate{QStringLiteral("huge"), QStringLiteral("mid"), QStringLiteral("small"),
                             QStringLiteral("gone"), QStringLiteral("gone2")};
    EXPECT_EQ(namesOf(SortedInfoOrder(keys, 5, true)), byDate);
    QStringList reversed = byDate;
    // The other direction is the whole list turned round, ties included: gone2 now precedes gone,
    // which a stable sort with a flipped comparison would not give.
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(namesOf(SortedInfoOrder(keys, 5, false)), reversed);
}

TEST(TouchedFolders, EveryOtherFileOnceDotFilesOut)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("sub"));
    // a.gif and A.gif must be two files, so this needs a file system that tells case apart.
    for (const char *name : {"page.htm", ".x", "a.gif", "A.gif", "sub/inner.htm", "sub/more.css"}) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString page = dir.filePath(QStringLiteral("page.htm"));
    const QString inner = dir.filePath(QStringLiteral("sub/inner.htm"));
    // The page also reached through "sub/..": the same file, listed once.
    const QString again = dir.path() + QStringLiteral("/sub/../page.htm");
    const QStringList got = AddTouchedFolderFiles({page, inner, again});
    // The given paths come back first and unchanged, even the second spelling of page.htm. The
    // rest of both folders follows, without .x and without page.htm or inner.htm again.
    EXPECT_EQ(got, (QStringList{page, inner, again, dir.filePath(QStringLiteral("A.gif")),
                                dir.filePath(QStringLiteral("a.gif")), dir.filePath(QStringLiteral("sub/more.css"))}));
}

} // namespace
