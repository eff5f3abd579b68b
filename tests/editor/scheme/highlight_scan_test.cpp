#include "editor/scheme/highlight_scan.h"

#include "editor/text/edit_core.h"
#include "editor/text/row_blocks.h"
#include "editor/scheme/scheme_settings.h"
#include "editor/scheme/shipped/shipped_schemes.h"
#include "editor/scheme/tokenizer.h"

#include "tests/editor/edit_test_support.h"
#include "tests/editor/html_like_scheme.h"
#include "tests/editor/row_styles.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A core whose edits are highlighted by a scan with the tag-and-comment scheme.
struct TScanned {
    std::unique_ptr<TSchemeTokenizer> Scheme;
    TSyntaxEditorCore Core;
    THighlightScan Scan{Core};
    THighlightHooks Hooks{Scan};

    explicit TScanned(std::unique_ptr<TSchemeTokenizer> scheme = htmllike::Scheme()) : Scheme(std::move(scheme))
    {
        Scan.Parsers[0] = Scheme.get();
        Core.SetHooks(&Hooks);
    }
    ~TScanned() { Core.SetHooks(nullptr); }

    void Load(const QString &text)
    {
        LoadText(Core, text);
        Scan.RescanAll();
    }
    void TypeAt(qint64 at, QStringView text)
    {
        Core.SetSelection(at, at, true);
        Core.UndoGroupBegin(ugTyping);
        Core.InsertText(text);
        Core.UndoGroupEnd(ugTyping);
    }
    void Erase(qint64 start, qint64 end)
    {
        Core.SetSelection(start, end, true);
        Core.UndoGroupBegin(ugTyping);
        Core.InsertText(u"");
        Core.UndoGroupEnd(ugTyping);
    }
};

// Every row's style bytes; an unscanned row gives an empty list.
std::vector<std::vector<quint8>> Styles(const TSyntaxEditorCore &core) { return StoredStyles(core); }

// The bytes a scan of the text from nothing gives.
std::vector<std::vector<quint8>> FreshStyles(const QString &text,
                                             std::unique_ptr<TSchemeTokenizer> scheme = htmllike::Scheme())
{
    TScanned fresh(std::move(scheme));
    fresh.Load(text);
    return Styles(fresh.Core);
}

std::unique_ptr<TSchemeTokenizer> Shipped(const char *name)
{
    auto scheme = std::make_unique<TSchemeTokenizer>();
    TSM_Settings settings;
    LoadShippedScheme(QString::fromLatin1(name), scheme->Tables, settings);
    return scheme;
}

std::unique_ptr<TSchemeTokenizer> ShippedHtml() { return Shipped("HTMLParser"); }

const QString kPage = QStringLiteral(
    "<html>\r"
    "<p class=\"a\">first words here</p>\r"
    "<p>second row of words</p>\r"
    "<p>third row</p>\r"
    "<p>fourth row</p>\r"
    "<p>last</p>");

} // namespace

TEST(HighlightScan, LoadedTextIsScannedThroughEveryRow)
{
    TScanned s;
    s.Load(kPage);
    const auto rows = Styles(s.Core);
    ASSERT_EQ(rows.size(), 6u);
    for (int r = 0; r < 6; ++r) {
        ASSERT_EQ(int(rows[size_t(r)].size()), s.Core.Store().RowLength(r)) << r;
        EXPECT_EQ(s.Core.Store().RowFlags(r) & (rfRescan | rfScanPending), 0) << r;
    }
    // "<p class=" : tag opener, name, blank, name.
    const std::vector<quint8> head(rows[1].begin(), rows[1].begin() + 9);
    using namespace htmllike;
    EXPECT_EQ(head, (std::vector<quint8>{tkTagOpen, tkName, tkBlank, tkName, tkName, tkName, tkName, tkName,
                                         rows[1][8]}));
    EXPECT_EQ(rows[2][3], tkWord);
    EXPECT_EQ(s.Core.RescanStart.Row, -1);
}

TEST(HighlightScan, OneCharacterInAWordRescansItsRowAlone)
{
    struct TCase {
        int Row;
        int Column;
        const char16_t *Text;
    };
    const TCase cases[] = {
        {2, 8, u"x"},  // inside "second"
        {3, 5, u"i"},  // inside "third"
        {1, 20, u"z"}, // inside "words"
    };
    for (const TCase &c : cases) {
        TScanned s;
        s.Load(kPage);
        const qint64 at = s.Core.Store().RowStartOffset(c.Row) + c.Column;
        s.TypeAt(at, c.Text);
        EXPECT_EQ(s.Scan.RowsTokenized(), 1) << c.Row;
        EXPECT_EQ(s.Scan.FirstScanRow(), c.Row) << c.Row;
        EXPECT_EQ(Styles(s.Core), FreshStyles(s.Core.Text())) << c.Row;
    }
}

TEST(HighlightScan, EditsLeaveTheStylesOfAFullScan)
{
    // Each step edits the text left by the steps before it.
    struct TStep {
        int Row;
        int Column;
        int Erase; // characters removed before the insertion
        const char16_t *Text;
    };
    const TStep steps[] = {
        {1, 0, 0, u"<!-- "},        // a comment running to the end of the text
        {4, 3, 0, u"x"},            // typing inside it
        {3, 0, 0, u" -->"},         // closed again
        {2, 2, 1, u""},             // a tag opener loses its letter
        {2, 5, 0, u"\r"},           // a row broken in two
        {1, 0, 5, u""},             // the comment opener taken away
        {0, 3, 0, u" a=\"1\r2\""},  // a string across a row end
        {5, 0, 3, u"&amp;<b"},      // an unclosed tag
        {0, 0, 0, u"<"},
    };
    TScanned s;
    s.Load(kPage);
    for (const TStep &step : steps) {
        const TTextStore &store = s.Core.Store();
        const int row = std::min(step.Row, store.RowCount() - 1);
        const qint64 at = std::min(store.RowStartOffset(row) + step.Column, store.CharCount());
        if (step.Erase)
            s.Erase(at, std::min(at + step.Erase, store.CharCount()));
        if (*step.Text)
            s.TypeAt(at, step.Text);
        ASSERT_EQ(Styles(s.Core), FreshStyles(s.Core.Text())) << QString::fromUtf16(step.Text).toStdString()
                                                              << " at row " << step.Row;
    }
    // Undo and redo go through the same path.
    while (s.Core.CanUndo()) {
        s.Core.Undo();
        ASSERT_EQ(Styles(s.Core), FreshStyles(s.Core.Text()));
    }
}

TEST(HighlightScan, CommentOpenedAndClosedRecoloursTheRowsAfter)
{
    TScanned s;
    s.Load(kPage);
    const auto before = Styles(s.Core);
    s.TypeAt(s.Core.Store().RowStartOffset(2), u"<!--");
    EXPECT_EQ(s.Scan.RowsTokenized(), 5); // rows 1 to 5
    for (int r = 3; r < 6; ++r)
        EXPECT_EQ(s.Core.Store().RowStyles(r)[0], htmllike::tkComment) << r;
    s.Erase(s.Core.Store().RowStartOffset(2), s.Core.Store().RowStartOffset(2) + 4);
    EXPECT_EQ(Styles(s.Core), before);
}

TEST(HighlightScan, TokenSeenBracketsTheScanAndMayReplaceTokens)
{
    TScanned s;
    LoadText(s.Core, QStringLiteral("ab cd\ref"));
    std::vector<std::array<qint64, 3>> calls;
    s.Scan.OnTokenSeen = [&calls](int &value, qint64 start, qint64 end) {
        calls.push_back({value, start, end});
        if (value == htmllike::tkWord)
            value = 40;
    };
    s.Scan.RescanAll();
    const std::vector<std::array<qint64, 3>> expected = {
        {-1, -1, -1}, {16, 0, 2}, {15, 2, 3}, {16, 3, 5}, {15, 5, 6}, {16, 6, 8}, {-2, -2, -2}};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(Styles(s.Core), (std::vector<std::vector<quint8>>{{40, 40, 15, 40, 40, 15}, {40, 40}}));
}

TEST(HighlightScan, NothingIsReadWithoutTheCustomHandlerTheSchemeNeeds)
{
    TScanned s;
    s.Scheme->Tables.NeedsCustomParse = 1;
    LoadText(s.Core, QStringLiteral("ab cd\ref"));
    int tokens = 0;
    s.Scan.OnTokenSeen = [&tokens](int &value, qint64, qint64) { tokens += value >= 0; };
    s.Scan.RescanAll();
    EXPECT_EQ(tokens, 0);
    EXPECT_EQ(s.Core.Store().RowStyles(0), nullptr);
    EXPECT_EQ(s.Core.Store().RowStyles(1), nullptr);
    EXPECT_EQ(s.Core.RescanStart.Row, -1);

    s.Scheme->OnCustomParse = [](QObject *, int, TCustomEdStream &, qint64 &, int &) { return false; };
    s.Scan.RescanAll();
    EXPECT_EQ(tokens, 5);
    EXPECT_NE(s.Core.Store().RowStyles(1), nullptr);
}

TEST(HighlightScan, AHandlerThatConsumesNothingDoesNotStallTheScan)
{
    TScanned s;
    TTokenizerTables &t = s.Scheme->Tables;
    TTokenDefinition stall;
    stall.StartPart.Kind = 1;
    stall.StartPart.Custom = 1;
    stall.StartPart.Number = 3;
    stall.ValidStates = {0};
    stall.Token = 30;
    htmllike::Enter(t.DefaultTable, "[a-z]", stall);
    s.Scheme->OnCustomParse = [](QObject *, int, TCustomEdStream &, qint64 &, int &value) {
        value = 30;
        return true; // matched, but nothing read
    };
    LoadText(s.Core, QStringLiteral("abc de\rfg"));
    s.Scan.RescanAll();
    const auto rows = Styles(s.Core);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].size(), 7u);
    EXPECT_EQ(rows[1].size(), 2u);
    EXPECT_LE(s.Scan.TokensRead(), 9);
}

TEST(HighlightScan, RequestsDuringAScanOfTheSameControlWaitForIt)
{
    TScanned a;
    TScanned b;
    LoadText(a.Core, QStringLiteral("ab\rcd"));
    LoadText(b.Core, QStringLiteral("xy"));
    std::vector<int> order;
    int depth = 0;
    int deepest = 0;
    bool asked = false;
    a.Scan.OnTokenSeen = [&](int &value, qint64, qint64) {
        if (value == -1)
            deepest = std::max(deepest, ++depth);
        if (value == -2)
            --depth;
        order.push_back(value);
        if (value >= 0 && !asked) {
            asked = true;
            a.Scan.RescanFrom(1); // queued behind this scan
            b.Scan.RescanAll();   // another control: runs inside this one
        }
    };
    b.Scan.OnTokenSeen = [&](int &value, qint64, qint64) {
        if (value < 0)
            order.push_back(100 + value);
    };
    a.Scan.RescanAll();
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(depth, 0);
    ASSERT_GE(order.size(), 6u);
    EXPECT_EQ(order[0], -1);
    EXPECT_EQ(order[2], 99);  // b's scan nested inside a's
    EXPECT_EQ(order[3], 98);
    // a's own request ran after its running scan, as a second scan.
    EXPECT_EQ(std::count(order.begin(), order.end(), -1), 2);
    EXPECT_EQ(order.back(), -2);
    EXPECT_NE(b.Core.Store().RowStyles(0), nullptr);
    EXPECT_FALSE(a.Scan.Scanning());
}

TEST(HighlightScan, TextChangedByTheTokenHandlerIsScannedAgain)
{
    TScanned s;
    LoadText(s.Core, kPage);
    bool edited = false;
    s.Scan.OnTokenSeen = [&](int &value, qint64, qint64) {
        if (value >= 0 && !edited) {
            edited = true;
            s.TypeAt(s.Core.Store().RowStartOffset(3), u"<!-- ");
        }
    };
    s.Scan.RescanAll();
    EXPECT_TRUE(edited);
    EXPECT_FALSE(s.Scan.Scanning());
    EXPECT_EQ(Styles(s.Core), FreshStyles(s.Core.Text()));
}

TEST(HighlightScan, RowsThatLostTheirStylesAreStoredAgain)
{
    // Many rows, so that styled blocks hold the rows whose styles are dropped; the
    // bytes they leave behind are the right ones, yet the rows must be stored.
    QString text;
    for (int i = 0; i < 200; ++i)
        text += kPage + u'\r';
    const auto fresh = FreshStyles(text);
    struct TCase {
        std::vector<int> Dropped;
    };
    const int last = int(fresh.size()) - 1;
    // Runs of rows; the scan is asked for at the first one only, so the others are
    // reached as rows without styles that are not waiting for a scan.
    const TCase cases[] = {{{5}}, {{383}}, {{384, 385}}, {{700, 701, 702}}, {{last}}, {{last - 1, last}}, {{0, 1}}};
    for (const TCase &c : cases) {
        TScanned s;
        s.Load(text);
        ASSERT_GT(s.Core.Store().Rows().BlockCount(), 2);
        for (const int r : c.Dropped)
            s.Core.Store().DropRowStyles(r);
        s.Scan.RescanFrom(c.Dropped.front());
        for (const int r : c.Dropped)
            EXPECT_NE(s.Core.Store().RowStyles(r), nullptr) << r;
        EXPECT_TRUE(Styles(s.Core) == fresh) << c.Dropped[0]; // a short message for 1200 rows
    }
}

TEST(HighlightScan, RowsThatComeOutAlikeInAnotherStateDoNotEndTheScan)
{
    // Rows of blanks or line ends alone get the same bytes inside a tag as outside
    // one: an edit that opens or closes a tag above them must still reach the rows
    // below them.
    const QString lineEnds(30, u'\r');
    const QString blankRows = QStringLiteral("  \r").repeated(30);
    struct TCase {
        const char *Name;
        bool Shipped;
        QString Text;
        int At;
        int Erase;
        const char16_t *Insert;
    };
    auto text = [](const char *top, const QString &rows, const char *below) {
        return QString::fromLatin1(top) + rows + QString::fromLatin1(below);
    };
    const TCase cases[] = {
        {"tag opened above line ends", false, text("a\r", lineEnds, "x y>\r<b>z</b>\r"), 0, 0, u"<p "},
        {"tag opened above blank rows", false, text("a\r", blankRows, "x y>\r<b>z</b>\r"), 0, 0, u"<p "},
        {"tag opener taken away", false, text("<p\r", lineEnds, "x>\r"), 0, 1, u""},
        {"shipped: tag opened above line ends", true, text("a\r", lineEnds, "x y>\r<b>z</b>\r"), 0, 0, u"<p "},
        {"shipped: tag opener taken away", true, text("<p\r", blankRows, "x=1>\r"), 0, 1, u""},
        {"shipped: script opened above line ends", true, text("a\r", lineEnds, "var x = 1;\r</script>\r"), 0, 0,
         u"<script>"},
        {"shipped: style opened above blank rows", true, text("a\r", blankRows, "p { color: red }\r</style>\r"), 0, 0,
         u"<style>"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TScanned s(c.Shipped ? ShippedHtml() : htmllike::Scheme());
        s.Load(c.Text);
        if (c.Erase)
            s.Erase(c.At, c.At + c.Erase);
        if (*c.Insert)
            s.TypeAt(c.At, c.Insert);
        EXPECT_EQ(Styles(s.Core), FreshStyles(s.Core.Text(), c.Shipped ? ShippedHtml() : htmllike::Scheme()));
        // Undone, the rows come back as they were.
        while (s.Core.CanUndo())
            s.Core.Undo();
        EXPECT_EQ(Styles(s.Core), FreshStyles(c.Text, c.Shipped ? ShippedHtml() : htmllike::Scheme()));
    }
}

TEST(HighlightScan, AWordRunningOnIntoTheNextRowKeepsItsColour)
{
    // A line longer than a row is cut in the middle of a name whose second row
    // begins with digits: read from that row's start, they would be a number.
    const QString text = QString(2000, u'n') + QString(100, u'0') + QStringLiteral(" = 1;\r$a = 2;\r$b = 3;\r");
    struct TCase {
        int Row;
        int Column;
        int Erase;
        const char16_t *Insert;
    };
    const TCase cases[] = {{2, 3, 0, u"x"}, {2, 0, 2, u""}, {3, 7, 0, u"\r"}, {1, 55, 0, u" 2"}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Row);
        TScanned s(Shipped("PerlParser"));
        s.Load(text);
        ASSERT_EQ(s.Core.Store().RowLength(0), MaxRowLength);
        const qint64 at = s.Core.Store().RowStartOffset(c.Row) + c.Column;
        if (c.Erase)
            s.Erase(at, at + c.Erase);
        if (*c.Insert)
            s.TypeAt(at, c.Insert);
        EXPECT_EQ(Styles(s.Core), FreshStyles(s.Core.Text(), Shipped("PerlParser")));
    }
}

namespace {

// Every character's style byte, whatever the rows it lies in.
std::vector<quint8> TextStyles(const TSyntaxEditorCore &core)
{
    std::vector<quint8> bytes;
    for (const std::vector<quint8> &row : StoredStyles(core))
        bytes.insert(bytes.end(), row.begin(), row.end());
    return bytes;
}

std::vector<quint8> FreshTextStyles(const QString &text)
{
    TScanned fresh(ShippedHtml());
    fresh.Load(text);
    return TextStyles(fresh.Core);
}

// Inline script, style sheet and plain text repeated into one line of about a MB.
QString MinifiedLine(const char *head, const char *unit, const char *tail)
{
    QString line = QString::fromLatin1(head);
    const QString body = QString::fromLatin1(unit);
    while (line.size() < 1024 * 1024)
        line += body;
    return line + QString::fromLatin1(tail);
}

// A script that runs to the page's end: lines of text, a tag every 23rd.
QString OpenScriptPage(int lines)
{
    QString page = QStringLiteral("<script>\r");
    for (int i = 0; i < lines; ++i)
        page += i % 23 == 0 ? QStringLiteral("<p a=b>x</p>\r") : QStringLiteral("text line\r");
    return page;
}

// Replaces every find in text order in one batch and one undo step, as the
// find window's replace-all does.
void ReplaceEach(TScanned &s, const QString &find, const QString &replacement)
{
    const QString text = s.Core.Text();
    std::vector<qint64> hits;
    for (qsizetype at = text.indexOf(find); at >= 0; at = text.indexOf(find, at + find.size()))
        hits.push_back(at);
    TUndoGroupScope group(s.Core, ugReplace);
    TEditBatchScope batch(s.Core);
    qint64 shift = 0;
    s.Core.ReplaceRanges(qsizetype(hits.size()), [&](qsizetype k) {
        const qint64 start = hits[size_t(k)] + shift;
        shift += replacement.size() - find.size();
        return TSyntaxEditorCore::TRangeReplacement{start, start + find.size(), &replacement};
    });
    batch.End();
}


} // namespace

TEST(HighlightScan, AKeyRescansFromTheRowBeforeItThroughTheRowsWhoseEndChanged)
{
    // The scan restarts at a row boundary just before the change whose end state
    // is known and ends at the first row after the change that ends as stored:
    // what it tokenizes follows the change, not the page.
    const QString open = OpenScriptPage(5000);
    struct TCase {
        const char *Name;
        QString Text;
        double At; // where the key goes, as a share of the text
        const char16_t *Key;
    };
    const TCase cases[] = {
        {"inline script", MinifiedLine("<html><body><p>a</p><script>",
                                       "function f(a,b){return a+b*2;}var x=\"str\",y=0x1F;if(x){y=x.length}/* c */",
                                       "</script><p>end</p></body></html>\r"),
         0.5, u"e"},
        {"inline style", MinifiedLine("<html><head><style>", "h1{color:#FF0000;margin:0 auto}.c .d{padding:1px}",
                                      "</style></head><body>x</body></html>\r"),
         0.5, u"e"},
        {"plain text", MinifiedLine("<html><body>", "<p class=\"a\">some words of text</p> &amp; more ",
                                    "</body></html>\r"),
         0.5, u"e"},
        {"after an unclosed script", open, 0.5, u"="},
        {"a blank in inline script", MinifiedLine("<script>", "var alpha=beta+gamma;", "</script>\r"), 0.3, u" "},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TScanned s(ShippedHtml());
        s.Load(c.Text);
        TTextStore &store = s.Core.Store();
        const qint64 at = qint64(double(c.Text.size()) * c.At);
        const int row = store.LocateOffset(at).Row;
        const int rowsBefore = store.RowCount();
        std::vector<quint16> endsBefore;
        for (int r = 0; r < rowsBefore; ++r)
            endsBefore.push_back(store.Rows().Record(r).EndState);
        s.TypeAt(at, c.Key);
        const int added = store.RowCount() - rowsBefore;
        const int lastOwn = row + std::max(added, 0);
        // The rows after the change's own whose end state moved.
        int endChanged = 0;
        for (int r = lastOwn + 1; r < store.RowCount(); ++r)
            endChanged += store.Rows().Record(r).EndState != endsBefore[size_t(r - added)];
        EXPECT_GE(s.Scan.FirstScanRow(), row - 1);
        EXPECT_LE(s.Scan.RowsTokenized(), lastOwn - s.Scan.FirstScanRow() + 1 + endChanged);
        EXPECT_TRUE(TextStyles(s.Core) == FreshTextStyles(s.Core.Text()));
    }
}

// Keys typed into a full row of a long line: the first breaks the row after
// itself, the rest go in place at the start of the row it broke off. The
// characters before the key are as they were, so each scan restarts at the
// start of the key's row (or of the row before it, for a key at a row's start)
// and reads the two rows the key touched, not the row before them as well.
TEST(HighlightScan, KeysInAFullRowRescanTheRowsTheyTouch)
{
    struct TCase {
        const char *Name;
        QString Text;
    };
    const TCase cases[] = {
        {"inline script", MinifiedLine("<html><body><p>a</p><script>",
                                       "function f(a,b){return a+b*2;}var x=\"str\",y=0x1F;if(x){y=x.length}/* c */",
                                       "</script><p>end</p></body></html>\r")},
        {"plain text", MinifiedLine("<html><body>", "<p class=\"a\">some words of text</p> &amp; more ",
                                    "</body></html>\r")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TScanned s(ShippedHtml());
        s.Load(c.Text);
        TTextStore &store = s.Core.Store();
        const qint64 at = c.Text.size() / 2;
        const int row = store.LocateOffset(at).Row;
        ASSERT_EQ(store.RowLength(row), MaxRowLength);
        ASSERT_GT(at - store.RowStartOffset(row), 64);
        for (int k = 0; k < 10; ++k) {
            SCOPED_TRACE(k);
            s.TypeAt(at + k, u"e");
            EXPECT_EQ(s.Scan.FirstScanRow(), row);
            EXPECT_LE(s.Scan.RowsTokenized(), 2);
        }
        EXPECT_TRUE(TextStyles(s.Core) == FreshTextStyles(s.Core.Text()));
    }
}

TEST(HighlightScan, AQuotedValueRunsToItsClosingQuoteAcrossLines)
{
    // The value holds a line break: its second line is the value's, and the ">"
    // after the closing quote ends the tag, in every kind of tag.
    const QString page = QStringLiteral("<div title=\"a\rb\">t</div>\r<td class=\"x\ry\">u</td>\r"
                                        "<a href=\"p\rq\">v</a>\r<p>w</p>\r");
    TScanned s(ShippedHtml());
    s.Load(page);
    const std::vector<quint8> styles = TextStyles(s.Core);
    struct TExpect {
        const char *After; // the character looked at is the first after this text
        quint8 Token;
    };
    const TExpect expects[] = {
        {"<div title=\"a\r", 2},  {"<div title=\"a\rb\"", 6}, {"<div title=\"a\rb\">", 16},
        {"<td class=\"x\r", 61},  {"<td class=\"x\ry\"", 62}, {"<a href=\"p\r", 51},
        {"<a href=\"p\rq\"", 52}, {"<p>", 16},
    };
    for (const TExpect &e : expects) {
        const qsizetype at = page.indexOf(QString::fromLatin1(e.After)) + qsizetype(qstrlen(e.After));
        EXPECT_EQ(styles[size_t(at)], e.Token) << e.After;
    }
    // After each edit of such a tag, the colours of a fresh load.
    struct TEdit {
        qint64 At;
        int Erase;
        const char16_t *Insert;
    };
    const qint64 quote = page.indexOf(u"b\"") + 1;
    const TEdit edits[] = {
        {quote, 1, u""},       // the closing quote taken away: the value runs on
        {quote, 0, u"\""},     // and put back
        {quote - 1, 0, u"\r"}, // another line break in the value
        {12, 0, u"x\"y"},      // a quote inside: the value ends there
        {quote, 0, u" z"},
    };
    for (const TEdit &e : edits) {
        SCOPED_TRACE(e.At);
        if (e.Erase)
            s.Erase(e.At, e.At + e.Erase);
        if (*e.Insert)
            s.TypeAt(e.At, e.Insert);
        EXPECT_TRUE(TextStyles(s.Core) == FreshTextStyles(s.Core.Text()));
    }
    while (s.Core.CanUndo())
        s.Core.Undo();
    EXPECT_TRUE(TextStyles(s.Core) == styles);
}

TEST(HighlightScan, ReplaceAllScansEachChangedRowOnceFromAKnownState)
{
    // A page whose script runs to its end, with the same page closed beside it,
    // and a line of minified script: each changed row is scanned from the row
    // start before its change, on only while end states differ. The colours are
    // a fresh load's, and one undo step gives the page back with its colours.
    const QString open = OpenScriptPage(3000);
    struct TCase {
        const char *Name;
        QString Text;
        QString Find;
        QString Replacement;
    };
    const TCase cases[] = {
        {"an unclosed script", open, QStringLiteral("="), QStringLiteral("==")},
        {"the same closed", open + QStringLiteral("</script>\r"), QStringLiteral("="), QStringLiteral("==")},
        {"a minified line", MinifiedLine("<script>", "function f(a,b){return a+b*2;}var x=\"s\";", "</script>\r"),
         QStringLiteral("function"), QStringLiteral("FUNCTION")},
        {"a quote in each change", open, QStringLiteral("a=b"), QStringLiteral("a=\"b\r\"")},
        {"a comment opened in each change of a minified line",
         MinifiedLine("<script>", "function f(a,b){return a+b*2;}var x=\"s\";/* c */y=2;", "</script>\r"),
         QStringLiteral("a+b"), QStringLiteral("a/*b")},
        {"a word made shorter in a minified line",
         MinifiedLine("<script>",
                      "function f(a,b){return a+b*2;}var x=\"s\";/* c */y=2;var alpha=beta+gamma+delta;z=eta;",
                      "</script>\r"),
         QStringLiteral("return"), QStringLiteral("ret")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TScanned s(ShippedHtml());
        s.Load(c.Text);
        const std::vector<quint8> loaded = TextStyles(s.Core);
        std::vector<qint64> hits;
        for (qsizetype at = c.Text.indexOf(c.Find); at >= 0; at = c.Text.indexOf(c.Find, at + c.Find.size()))
            hits.push_back(at);
        ASSERT_GT(hits.size(), 100u);
        std::vector<int> hitRows;
        for (const qint64 at : hits)
            if (hitRows.empty() || s.Core.Store().LocateOffset(at).Row != hitRows.back())
                hitRows.push_back(s.Core.Store().LocateOffset(at).Row);
        ReplaceEach(s, c.Find, c.Replacement);
        QString expected = c.Text;
        expected.replace(c.Find, c.Replacement);
        ASSERT_EQ(s.Core.Text(), expected);
        EXPECT_TRUE(TextStyles(s.Core) == FreshTextStyles(expected));
        // The changed rows and the row before each, but for the rows the
        // changes cut anew, and the rows whose end state the change moved.
        const int grown = s.Core.Store().RowCount() - int(std::count(expected.begin(), expected.end(), u'\r')) - 1;
        const bool endsMove = c.Replacement.contains(u'"') || c.Replacement.contains(u'*');
        if (!endsMove) {
            EXPECT_LE(s.Scan.PassRowsTokenized(), 2 * int(hitRows.size()) + 2 * std::max(grown, 0) + 2);
        }
        s.Core.Undo();
        EXPECT_EQ(s.Core.Text(), c.Text);
        EXPECT_TRUE(TextStyles(s.Core) == loaded);
    }
}

TEST(HighlightScan, UndoAndRedoPutBackTheBytesTheirBatchFound)
{
    // Undoing a replace-all brings back the rows it changed, and redoing it the
    // rows it made: their bytes come back from what the batch before found
    // rather than from a scan, and are those of a fresh load. Rows whose last
    // token runs on past what was kept after them (comments opened) are read
    // again. A scheme changed in between leaves nothing to put back.
    const QString open = OpenScriptPage(3000);
    struct TCase {
        const char *Name;
        QString Text;
        QString Find;
        QString Replacement;
        bool AllBack; // once undone and redone, every row comes back
    };
    const TCase cases[] = {
        {"a minified line", MinifiedLine("<script>", "function f(a,b){return a+b*2;}var x=\"s\";", "</script>\r"),
         QStringLiteral("function"), QStringLiteral("FUNCTION"), true},
        {"an unclosed script", open, QStringLiteral("="), QStringLiteral("=="), true},
        {"a comment opened in each change of a minified line",
         MinifiedLine("<script>", "function f(a,b){return a+b*2;}var x=\"s\";/* c */y=2;", "</script>\r"),
         QStringLiteral("a+b"), QStringLiteral("a/*b"), false},
        {"rows cut anew in a minified line",
         MinifiedLine("<html><body>", "<p class=\"a\">some words of text</p> &amp; more ", "</body></html>\r"),
         QStringLiteral("words"), QStringLiteral("many more words"), false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TScanned s(ShippedHtml());
        s.Load(c.Text);
        const std::vector<quint8> loaded = TextStyles(s.Core);
        ReplaceEach(s, c.Find, c.Replacement);
        const QString replaced = s.Core.Text();
        const std::vector<quint8> fresh = FreshTextStyles(replaced);
        ASSERT_TRUE(TextStyles(s.Core) == fresh);
        // The rows the replace-all's own pass read.
        const int changed = s.Scan.PassRowsTokenized();
        ASSERT_GT(changed, 100);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            s.Core.Undo();
            ASSERT_EQ(s.Core.Text(), c.Text);
            EXPECT_TRUE(TextStyles(s.Core) == loaded);
            // The first undo finds only what the replace-all kept: the rows
            // before its changes may have to be read again.
            EXPECT_LE(s.Scan.PassRowsTokenized(), changed);
            if (round > 0) {
                EXPECT_GT(s.Scan.PassRowsRestored(), 0);
                if (c.AllBack) {
                    EXPECT_EQ(s.Scan.PassRowsTokenized(), 0);
                }
            }
            s.Core.Redo();
            ASSERT_EQ(s.Core.Text(), replaced);
            EXPECT_TRUE(TextStyles(s.Core) == fresh);
            EXPECT_GT(s.Scan.PassRowsRestored(), 0);
            if (c.AllBack) {
                EXPECT_EQ(s.Scan.PassRowsTokenized(), 0);
            } else {
                EXPECT_LT(s.Scan.PassRowsTokenized(), changed / 2);
            }
        }
        // Another scheme: the bytes kept were read with the first one.
        std::unique_ptr<TSchemeTokenizer> other = htmllike::Scheme();
        s.Scan.Parsers[0] = other.get();
        s.Scan.RescanAll();
        s.Core.Undo();
        EXPECT_EQ(s.Scan.PassRowsRestored(), 0);
        TScanned otherFresh(htmllike::Scheme());
        otherFresh.Load(c.Text);
        EXPECT_TRUE(TextStyles(s.Core) == TextStyles(otherFresh.Core));
        s.Scan.Parsers[0] = s.Scheme.get();
    }
}

TEST(HighlightScan, NoRowIsPutBackAfterAnotherStateOrBeforeOtherCharacters)
{
    // A row's bytes are put back only where the row before ends as it did when
    // they were read, and the characters after it are those the scan looked at.
    {
        // The same line after markup, then inside a script.
        TScanned s(ShippedHtml());
        s.Load(QStringLiteral("<p>a</p>\rvar x=1;\r<p>b</p>\r"));
        ReplaceEach(s, QStringLiteral("var"), QStringLiteral("let"));
        ReplaceEach(s, QStringLiteral("<p>a</p>"), QStringLiteral("<script>"));
        ReplaceEach(s, QStringLiteral("let"), QStringLiteral("var"));
        EXPECT_EQ(s.Scan.PassRowsRestored(), 0);
        EXPECT_TRUE(TextStyles(s.Core) == FreshTextStyles(s.Core.Text()));
    }
    {
        // A row of a long line that ends inside a keyword, whose end lies in the
        // next row: that row's first characters changed in between.
        QString line = QStringLiteral("<script>");
        while (line.size() < MaxRowLength - 5)
            line += u'q';
        line += u';';
        line += QStringLiteral("function f(){return 1;}");
        while (line.size() < 3 * MaxRowLength)
            line += QStringLiteral("var y=2;");
        line += QStringLiteral("</script>\r");
        TScanned s(ShippedHtml());
        s.Load(line);
        ASSERT_EQ(s.Core.Store().RowLength(0), MaxRowLength);
        ASSERT_EQ(s.Core.Store().RowText(0).right(4), QStringLiteral("func"));
        const qint64 func = MaxRowLength - 4;
        QString broken = line;
        broken.replace(QStringLiteral("function"), QStringLiteral("funcXion"));
        // The keyword's bytes differ from those of the word it becomes.
        ASSERT_NE(FreshTextStyles(line)[size_t(func)], FreshTextStyles(broken)[size_t(func)]);
        ReplaceEach(s, QStringLiteral("<script>qq"), QStringLiteral("<script>qr"));
        ReplaceEach(s, QStringLiteral("function"), QStringLiteral("funcXion"));
        ReplaceEach(s, QStringLiteral("<script>qr"), QStringLiteral("<script>qq"));
        EXPECT_EQ(s.Core.Text(), broken);
        EXPECT_TRUE(TextStyles(s.Core) == FreshTextStyles(broken));
        // With the characters after it as they were, it comes back.
        ReplaceEach(s, QStringLiteral("funcXion"), QStringLiteral("function"));
        EXPECT_TRUE(TextStyles(s.Core) == FreshTextStyles(line));
    }
}

TEST(HighlightScan, ARowChangedInPlacesApartIsReadAroundEachChange)
{
    // Between a row's changes its old bytes hold: the scan reads from the row's
    // first change until it stands where they say a restart begins, goes on
    // before the next change, and ends after the last one.
    const QString line = MinifiedLine("<html><body>", "<p class=\"a\">some words of text</p> &amp; more ",
                                      "</body></html>\r");
    const QString word = QStringLiteral("words"), other = QStringLiteral("WORDS");
    struct TCase {
        const char *Name;
        std::vector<int> Hits; // which of the row's "words"
    };
    TScanned probe(ShippedHtml());
    probe.Load(line);
    const int row = probe.Core.Store().RowCount() / 2;
    const qint64 rowStart = probe.Core.Store().RowStartOffset(row);
    ASSERT_EQ(probe.Core.Store().RowLength(row), MaxRowLength);
    std::vector<qint64> inRow;
    for (qsizetype at = line.indexOf(word, rowStart); at + word.size() <= rowStart + MaxRowLength;
         at = line.indexOf(word, at + 1))
        inRow.push_back(at);
    ASSERT_GT(inRow.size(), 30u);
    const int last = int(inRow.size()) - 1;
    const TCase cases[] = {{"one change", {last / 2}}, {"three apart", {2, last / 2, last - 2}},
                           {"first and last", {2, last - 2}}};
    int one = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TScanned s(ShippedHtml());
        s.Load(line);
        {
            TUndoGroupScope group(s.Core, ugReplace);
            TEditBatchScope batch(s.Core);
            s.Core.ReplaceRanges(qsizetype(c.Hits.size()), [&](qsizetype k) {
                const qint64 at = inRow[size_t(c.Hits[size_t(k)])];
                return TSyntaxEditorCore::TRangeReplacement{at, at + word.size(), &other};
            });
            batch.End();
        }
        EXPECT_TRUE(TextStyles(s.Core) == FreshTextStyles(s.Core.Text()));
        EXPECT_EQ(s.Scan.PassRowsTokenized(), 1);
        const int read = s.Scan.TokensRead();
        if (c.Hits.size() == 1)
            one = read;
        // About the tokens around each change, far fewer than lie between them.
        EXPECT_LE(read, 2 * int(c.Hits.size()) * one) << read;
        s.Core.Undo();
        EXPECT_TRUE(TextStyles(s.Core) == FreshTextStyles(line));
    }
    EXPECT_GT(one, 0);
}

TEST(HighlightScan, ARestartStandsWhereWhatWasReadBeforeItDidNotReachTheChange)
{
    // "</scrxipt>" in a script reads as symbols and a name; made "</script>",
    // it is the script's end tag, whose reading began before the name. A scan
    // that restarted at the name, a restart token just before the change,
    // would keep the old tokens before it: once deep in a row (the scan's
    // start) and at every unit of a minified line (between a row's changes).
    QString deep = QStringLiteral("<script>");
    while (deep.size() < 1500)
        deep += QStringLiteral("var a=1;");
    deep += QStringLiteral("if(a</scrxipt>b)c();</script><p>d</p>\r");
    const QString minified = MinifiedLine("<script>", "var a=1;if(a</scrxipt>b)c();", "</script>\r");
    for (const QString &text : {deep, minified}) {
        SCOPED_TRACE(text.size());
        TScanned s(ShippedHtml());
        s.Load(text);
        const std::vector<quint8> loaded = TextStyles(s.Core);
        ReplaceEach(s, QStringLiteral("rxipt"), QStringLiteral("ript"));
        QString expected = text;
        expected.replace(QStringLiteral("rxipt"), QStringLiteral("ript"));
        ASSERT_EQ(s.Core.Text(), expected);
        EXPECT_TRUE(TextStyles(s.Core) == FreshTextStyles(expected));
        s.Core.Undo();
        EXPECT_TRUE(TextStyles(s.Core) == loaded);
    }
}

TEST(HighlightScan, AScriptsLineCommentEndsAtItsEndTag)
{
    // As in a browser, the end tag ends a script wherever it stands, in a line
    // comment too; otherwise the comment runs to the line end.
    struct TCase {
        const char *Text;
        const char *After; // the character looked at is the first after this text
        quint8 Token;
    };
    const TCase cases[] = {
        {"<script>var a=1;// note</script><p>x</p>\r", "</script><p>", 16},
        {"<script>var a=1;// note</script><p>x</p>\r", "</script>", 5},
        {"<script><!-- old</script><b>z</b>\r", "</script><b>", 16},
        {"<script>// a b\rvar c;</script>\r", "// a b\r", 30},
        {"<script>// a <b> c\rvar d;</script>\r", "// a <b", 44},
        {"<script>x=1;//--->\r<p>e</p>\r", "//--->\r<p>", 16},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        const QString text = QString::fromLatin1(c.Text);
        TScanned s(ShippedHtml());
        s.Load(text);
        const std::vector<quint8> styles = TextStyles(s.Core);
        const qsizetype at = text.indexOf(QString::fromLatin1(c.After)) + qsizetype(qstrlen(c.After));
        EXPECT_EQ(styles[size_t(at)], c.Token);
        // Typed anywhere in the line, the colours are a fresh load's.
        for (qint64 k = 8; k < text.indexOf(u'\r'); k += 3) {
            s.TypeAt(k, u"/");
            ASSERT_TRUE(TextStyles(s.Core) == FreshTextStyles(s.Core.Text())) << k;
            s.Core.Undo();
        }
        EXPECT_TRUE(TextStyles(s.Core) == styles);
    }
}
