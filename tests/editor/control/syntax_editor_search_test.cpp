#include "editor/control/find_dialogs.h"
#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_parser.h"
#include "editor/control/syntax_editor_search.h"
#include "editor/scheme/shipped/shipped_schemes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Show(const QString &text)
{
    return QString(text).replace(u'\r', QStringLiteral("\\r")).toStdString();
}

// A control holding a text, the selection at anchor .. caret.
struct TSearchEditor {
    TSyntaxEditor Editor;
    std::vector<QString> Failed;

    explicit TSearchEditor(const QString &text)
    {
        Editor.resize(600, 400);
        Load(text);
        Editor.OnSearchFail = [this](TCustomSyntaxEditor &, const QString &searched) { Failed.push_back(searched); };
    }
    void Load(const QString &text)
    {
        Editor.SetTextMessage(&text);
        Editor.SetSelection(0, 0);
    }
    std::pair<qint64, qint64> Selection() const { return Editor.Core().SelRange(); }
};

} // namespace

TEST(SyntaxEditorSearch, SilentSearchByFlagsSelectionAndDirection)
{
    //                          0         1         2
    //                          0123456789012345678901234
    const QString text = QStringLiteral("abc xabc ABC abcd abc");
    struct Case {
        const char *name;
        const char *pattern;
        int flags;
        qint64 anchor, caret;
        bool found;
        int at;
        // The selection afterwards: a regular expression selects what it found.
        qint64 selStart, selEnd;
    };
    const Case cases[] = {
        // A find at the selection's start is found again: callers move past it.
        {"plain at the caret", "abc", 0x08, 0, 0, true, 0, 0, 0},
        {"plain from a selected find", "abc", 0x08, 0, 3, true, 0, 0, 3},
        {"plain forward", "abc", 0x08, 1, 1, true, 5, 1, 1},
        {"plain case-folded", "ABC", 0x08, 6, 6, true, 9, 6, 6},
        {"plain matching case", "ABC", 0x18, 0, 0, true, 9, 0, 0},
        {"plain matching case misses", "ABC", 0x18, 10, 10, false, 0, 10, 10},
        {"plain whole words", "abc", 0x48, 1, 1, true, 9, 1, 1},
        {"whole words and case", "abc", 0x58, 1, 1, true, 18, 1, 1},
        {"plain backward", "abc", 0x88, 21, 21, true, 18, 21, 21},
        {"plain backward from a selection", "abc", 0x88, 17, 13, true, 9, 13, 17},
        {"backward whole words", "abc", 0xC8, 17, 17, true, 9, 17, 17},
        {"backward at the start", "abc", 0x88, 0, 0, false, 0, 0, 0},
        {"forward at the end", "abc", 0x08, 21, 21, false, 0, 21, 21},
        {"forward with the selection to the end", "abc", 0x08, 3, 21, false, 0, 3, 21},
        {"regex forward selects", "a.c", 0x28, 1, 1, true, 5, 5, 8},
        {"regex ignores match case off", "A.C", 0x28, 0, 0, true, 9, 9, 12},
        {"regex backward selects", "b+c", 0xA8, 21, 21, true, 19, 19, 21},
        {"regex misses", "q+", 0x28, 0, 0, false, 0, 0, 0},
        // An empty match is a find for the silent search.
        {"regex empty match", "z*", 0x28, 2, 2, true, 2, 2, 2},
        {"empty text finds nothing", "", 0x08, 2, 2, false, 0, 2, 2},
        {"empty regex finds nothing", "", 0x28, 2, 2, false, 0, 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSearchEditor e(text);
        e.Editor.SetSelection(c.anchor, c.caret);
        int foundPos = -7;
        EXPECT_EQ(e.Editor.SearchText(QString::fromLatin1(c.pattern), foundPos, quint16(c.flags)), c.found);
        if (c.found)
            EXPECT_EQ(foundPos, c.at);
        else
            EXPECT_EQ(foundPos, -7);
        EXPECT_EQ(e.Selection(), std::make_pair(c.selStart, c.selEnd));
        EXPECT_TRUE(e.Failed.empty());
    }
}

TEST(SyntaxEditorSearch, SearchMessageAndAnEmptyControl)
{
    TSearchEditor e(QStringLiteral("one two"));
    const QString two = QStringLiteral("two");
    EXPECT_EQ(e.Editor.PerformMessage(SEM_SEARCH, 0x08, qintptr(two.utf16())), 4);
    e.Load(QString());
    int foundPos = 0;
    EXPECT_FALSE(e.Editor.SearchText(two, foundPos, 0x08));
    EXPECT_EQ(e.Editor.FindDialog(), nullptr);
}

TEST(SyntaxEditorSearch, SubExpressionsOfTheLastMatch)
{
    TSearchEditor e(QStringLiteral("xxabcx"));
    int foundPos = 0;
    ASSERT_TRUE(e.Editor.SearchText(QStringLiteral("abc"), foundPos, 0x28));
    EXPECT_EQ(foundPos, 2);
    EXPECT_EQ(e.Editor.GetSubExpressionCount(), 3);
    std::vector<int> entries;
    for (int k = 0; k <= 4; ++k)
        entries.push_back(e.Editor.GetSubExpression(quint8(k)));
    // Past the count: the last entry, the match's end.
    EXPECT_EQ(entries, (std::vector<int>{2, 3, 4, 5, 5}));
    EXPECT_EQ(e.Editor.GetSubExpression(255), 5);
}

TEST(SyntaxEditorSearch, TokenAtRunsOfOneStyle)
{
    TSyntaxEditorParser scheme;
    LoadShippedScheme(QStringLiteral("HTMLParser"), scheme.Tables(), scheme.Settings());
    TSearchEditor e{QString()};
    e.Editor.SetParser(1, &scheme);
    e.Editor.SetActiveParser(1);
    //                                  0         1          2
    //                                  012345678901234 56789012345678
    const QString text = QStringLiteral("<b>hello</b>x <!-- one\rtwo -->z");
    e.Load(text);
    ASSERT_NE(e.Editor.Store().RowStyles(0), nullptr);

    struct Case {
        int offset;
        int start;
        const char *text;
    };
    const Case cases[] = {
        {5, 3, "hello"},
        {3, 3, "hello"},
        // The comment runs on across its line end, whose style is the comment's.
        {16, 14, "<!-- one\\rtwo -->"},
        {25, 14, "<!-- one\\rtwo -->"},
        // Outside the text: no run.
        {31, 31, ""},
        {-1, -1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset);
        int start = -9;
        QString token = QStringLiteral("old");
        e.Editor.GetTokenAt(c.offset, start, token);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(Show(token), c.text);
    }

    // At most 4096 characters, counted from the run's start.
    e.Load(QStringLiteral("<!--") + QString(5000, u'a') + QStringLiteral("-->"));
    int start = 0;
    QString token;
    e.Editor.GetTokenAt(4500, start, token);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(token.size(), 4096);
    e.Editor.SetParser(1, nullptr);
}

TEST(SyntaxEditorSearch, TokenAtOnAnUnscannedRowIsEmpty)
{
    TSearchEditor e(QStringLiteral("plain words\rmore"));
    ASSERT_EQ(e.Editor.Store().RowStyles(1), nullptr);
    int start = -1;
    QString token = QStringLiteral("old");
    e.Editor.GetTokenAt(13, start, token);
    EXPECT_EQ(start, 13);
    EXPECT_TRUE(token.isEmpty());
}
