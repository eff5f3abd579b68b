// The bridge to the outside style-sheet editor: one load attempt, the version
// rule, and the buffers of the edit calls.
#include "shell/common/css_editor_bridge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace orv {
namespace {

// The fake entry points are plain functions with no object behind them, so the version and
// installed flag they report live in globals. A test that changes them has to put them back for
// the next one.
const char *gVersion = "3.0.0.0";
int gInstalled = 1;

int installed() { return gInstalled; }
int version(char *buffer, int *size)
{
    std::snprintf(buffer, size_t(*size), "%s", gVersion);
    return 1;
}
// Accepts every text and hands it back with a mark at the front.
int edit(char *buffer, int *size, void *, const char *appName)
{
    // The tests' edit calls pass no application name, so an accepted edit also shows that the
    // bridge handed this one over.
    if (std::strcmp(appName, "Orvane HTML") != 0)
        return 0;
    const std::string text = std::string("*") + buffer;
    // The size counts the closing NUL: a text of n bytes needs n + 1, so one of exactly the
    // buffer's size is refused.
    if (int(text.size()) >= *size)
        return 0;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 1;
}
int decline(char *, int *, void *, const char *) { return 0; }
std::string gSheet;
void sheet(const char *fileName, const char *) { gSheet = fileName; }

TTopStyleEntryPoints library()
{
    TTopStyleEntryPoints e;
    e.IsTSLiteInstalled = &installed;
    e.GetTSLiteVersion = &version;
    e.EditStyleAttribute = &edit;
    e.EditStyleBlock = &edit;
    e.EditStyleSheet = &sheet;
    return e;
}

// Counts how often the bridge runs the loader. The installed lambda holds this fixture's address,
// so TearDown must replace it before the fixture is gone.
class CssEditorBridge : public ::testing::Test {
protected:
    int loads = 0;
    void useLoader(std::optional<TTopStyleEntryPoints> result)
    {
        SetTopStyleLoader([this, result] {
            ++loads;
            return result;
        });
    }
    void TearDown() override { SetTopStyleLoader({}); }
};

// Seven calls of the bridge in a row run the loader once, because the failed attempt is
// remembered; the text stays as it was.
TEST_F(CssEditorBridge, WithoutALibraryTheFirstCallFailsForGood)
{
    useLoader(std::nullopt);
    QString text = QStringLiteral("color: red");
    EXPECT_FALSE(TopStyleAvailable(QStringLiteral("Orvane HTML")));
    EXPECT_FALSE(TopStyleAvailable(QStringLiteral("Orvane HTML")));
    EXPECT_FALSE(LoadTopStyle());
    EXPECT_FALSE(TopStyleEditAttribute(text, nullptr));
    EXPECT_FALSE(TopStyleEditBlock(text, nullptr));
    EXPECT_EQ(GetTopStyleLiteVersion(), "");
    TopStyleEditSheet(QStringLiteral("/tmp/a.css"), QString());
    EXPECT_EQ(text, "color: red");
    EXPECT_EQ(loads, 1);
}

TEST_F(CssEditorBridge, ALibraryWithoutOneOfTheFiveCallsIsNotUsable)
{
    TTopStyleEntryPoints e = library();
    e.EditStyleSheet = nullptr;
    useLoader(e);
    EXPECT_FALSE(TopStyleAvailable(QStringLiteral("Orvane HTML")));
    EXPECT_FALSE(LoadTopStyle());
    EXPECT_EQ(loads, 1);
}

TEST_F(CssEditorBridge, OldVersionsCountAsUnavailable)
{
    const struct {
        const char *version;
        bool usable;
    } cases[] = {{"", false},        {"1.5.0.0", false}, {"1.0", false},    {"1.0.3.0", false},
                 {"1.51.0.0", true}, {"1.5.0.1", true},  {"3.0.0.0", true}, {"2.0", true}};
    for (const auto &c : cases) {
        EXPECT_EQ(TopStyleVersionUsable(QString::fromLatin1(c.version)), c.usable) << c.version;
        gVersion = c.version;
        useLoader(library());
        EXPECT_EQ(TopStyleAvailable(QStringLiteral("Orvane HTML")), c.usable) << c.version;
    }
    // A usable version goes back first, so the refusal below can come only from the installed
    // flag.
    gVersion = "3.0.0.0";
    gInstalled = 0;
    useLoader(library());
    EXPECT_FALSE(TopStyleAvailable(QStringLiteral("Orvane HTML")));
    gInstalled = 1;
}

TEST_F(CssEditorBridge, EditsChangeTheTextOnlyWhenAcceptedAndWithinTheBuffer)
{
    useLoader(library());
    ASSERT_TRUE(TopStyleAvailable(QStringLiteral("Orvane HTML")));
    QString fits(kStyleAttributeBuffer - 2, u'a'); // room for the mark and the NUL
    EXPECT_TRUE(TopStyleEditAttribute(fits, nullptr));
    EXPECT_EQ(fits.size(), kStyleAttributeBuffer - 1);
    EXPECT_TRUE(fits.startsWith(u'*'));

    QString over(kStyleAttributeBuffer, u'a');
    EXPECT_FALSE(TopStyleEditAttribute(over, nullptr));
    EXPECT_EQ(over, QString(kStyleAttributeBuffer, u'a'));
    // A character of two bytes counts twice.
    QString wide(kStyleAttributeBuffer / 2, QChar(0xE9));
    EXPECT_FALSE(TopStyleEditAttribute(wide, nullptr));

    // Four times the attribute buffer still fits, so block edits must use their own, larger size.
    QString block(kStyleAttributeBuffer * 4, u'b');
    EXPECT_TRUE(TopStyleEditBlock(block, nullptr));
    QString overBlock(kStyleBlockBuffer, u'b');
    EXPECT_FALSE(TopStyleEditBlock(overBlock, nullptr));

    TopStyleEditSheet(QStringLiteral("/tmp/site.css"), QString());
    EXPECT_EQ(gSheet, "/tmp/site.css");

    TTopStyleEntryPoints declining = library();
    // Only the attribute call declines; the library still counts as available, and a result of 0
    // must leave the caller's text alone.
    declining.EditStyleAttribute = &decline;
    useLoader(declining);
    ASSERT_TRUE(TopStyleAvailable(QStringLiteral("Orvane HTML")));
    QString kept = QStringLiteral("margin: 0");
    EXPECT_FALSE(TopStyleEditAttribute(kept, nullptr));
    EXPECT_EQ(kept, "margin: 0");
}

TEST_F(CssEditorBridge, StyleSheetsStayWithTheProgram)
{
    EXPECT_FALSE(TopStyleSupport());
    EXPECT_EQ(StyleSheetScanMasks(QStringLiteral("*.htm;*.css;*.js;")), "*.htm;*.css;*.js;");
}

} // namespace
} // namespace orv
