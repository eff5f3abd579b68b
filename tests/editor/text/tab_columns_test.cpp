/*
 * Checks the conversion of a tab column list between text and a fixed array, in both directions,
 * and the message for each kind of rejected text. Columns count from 1 in the text and from 0 in
 * the array, where unused slots hold -1.
 */
#include "editor/text/tab_columns.h"

#include "editor/text/syntax_editor_error.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TabColumns, TextForm)
{
    struct Case {
        const char *text;
        std::vector<int> stored;
        const char *error;
    };
    // Spaces and semicolons both separate entries, and repeated, leading or trailing ones add
    // none. Entries are checked one after another, so "3000 2" fails on its first entry before the
    // order matters.
    const Case cases[] = {
        {"5 9", {4, 8}, nullptr},
        {"  5;;9 ; ", {4, 8}, nullptr},
        {"", {}, nullptr},
        {"5 5", {}, "Tab columns must be in order and unique"},
        {"9 5", {}, "Tab columns must be in order and unique"},
        {"1", {}, "Tab column must be > 1"},
        {"x", {}, "Tab stop column value expected"},
        {"5x", {}, "Tab stop column value expected"},
        {"-5", {}, "Tab stop column value expected"},
        {"2 2047", {1, 2046}, nullptr},
        {"2048", {}, "Tab column must be <= 2047"},
        {"5 99999999999999999999", {}, "Tab column must be <= 2047"},
        // Order comes before the bounds: a smaller second entry is out of order.
        {"9 1", {}, "Tab columns must be in order and unique"},
        {"3000 2", {}, "Tab column must be <= 2047"},
    };
    for (const Case &c : cases) {
        TTabColumnArray columns;
        // The 7s show whether a rejected text has touched the first slot, and whether a good one
        // resets every slot it does not use to -1.
        columns.fill(7);
        if (c.error) {
            try {
                ParseTabColumns(QString::fromUtf8(c.text), columns);
                ADD_FAILURE() << c.text;
            } catch (const ESyntaxEditor &e) {
                EXPECT_EQ(e.Message(), QString::fromUtf8(c.error)) << c.text;
                EXPECT_EQ(columns[0], 7) << c.text;
            }
            continue;
        }
        ParseTabColumns(QString::fromUtf8(c.text), columns);
        for (size_t i = 0; i < columns.size(); ++i)
            EXPECT_EQ(columns[i], i < c.stored.size() ? c.stored[i] : -1) << c.text;
    }
    QString many;
    // The numbers 2 to 34 make 33 entries, one over the limit.
    for (int i = 2; i <= 34; ++i)
        many += QStringLiteral("%1 ").arg(i);
    TTabColumnArray columns;
    EXPECT_THROW(ParseTabColumns(many, columns), ESyntaxEditor);
    try {
        ParseTabColumns(many, columns);
    } catch (const ESyntaxEditor &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Too many tab stops - maximum of 32"));
    }
    // The count is checked before the entry itself.
    try {
        // Swaps the last entry, 34, for an x, which would give the "value expected" message if the
        // entry were read before the count was checked.
        ParseTabColumns(many.left(many.lastIndexOf(u' ', many.size() - 2) + 1) + u'x', columns);
        ADD_FAILURE();
    } catch (const ESyntaxEditor &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Too many tab stops - maximum of 32"));
    }
    TTabColumnArray stored;
    ParseTabColumns(QStringLiteral("5 9 20"), stored);
    EXPECT_EQ(TabColumnsText(stored), QStringLiteral("5 9 20"));
}

} // namespace
