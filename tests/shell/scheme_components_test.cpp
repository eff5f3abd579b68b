/*
 * Checks that style strings survive a trip through the settings, and that a parser component keeps
 * its string unread until Scheme() first loads the scheme. From then on a new string is applied at
 * once. Errors therefore surface at the load, through OnStyleError.
 */
#include "shell/common/scheme_components.h"

#include "editor/control/syntax_editor_parser.h"
#include "editor/scheme/scheme_settings.h"
#include "editor/scheme/style_strings.h"
#include "shell/common/settings_defaults.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

// The shipped Perl string with style 5's foreground turned green.
QString ChangedPerlStyles()
{
    QString styles = QString::fromLatin1(kDefaultPerlStyles);
    // A function that returns a value can't use ASSERT_GE, so a miss is recorded and the function
    // runs on.
    const qsizetype at = styles.indexOf(QStringLiteral(";5,255,"));
    EXPECT_GE(at, 0);
    // Replaces 7 characters by 9, so the length written before the effects value must go from 338
    // to 340 as well.
    styles.replace(at, 7, QStringLiteral(";5,65280,"));
    // The effects value grew by two characters.
    styles.replace(QStringLiteral("EFF#338#"), QStringLiteral("EFF#340#"));
    return styles;
}

} // namespace

TEST(SchemeComponents, DefaultStylesReadIntoFreshSettingsWriteBackByteForByte)
{
    for (const char *text : {kDefaultHtmlStyles, kDefaultJavaScriptStyles, kDefaultPerlStyles}) {
        SCOPED_TRACE(text);
        // Fresh for each string, so nothing carries over from the one before.
        TSM_Settings settings;
        settings.SetDefaults();
        StylesFromString(settings, QString::fromLatin1(text));
        EXPECT_EQ(StylesToString(settings), QString::fromLatin1(text));
    }
}

TEST(SchemeComponents, KeptStringIsAppliedWhenTheSchemeLoads)
{
    // Both namespaces have a class of this name, so each use is qualified.
    orv::TSyntaxEditorParser perl(QStringLiteral("PerlParser"));
    const QString changed = ChangedPerlStyles();
    perl.SetStyleString(changed, QStringLiteral("PerlParser1"));
    // Not loaded: handed back as it came.
    EXPECT_EQ(perl.StyleString(), changed);

    ::TSyntaxEditorParser &scheme = perl.Scheme();
    EXPECT_EQ(scheme.Settings().GetStyle(5).Foreground, 65280);
    EXPECT_EQ(scheme.Settings().FontSize, 8);
    EXPECT_TRUE(perl.StyleString().contains(QStringLiteral(";5,65280,16777215,;")));

    // A loaded scheme takes a new string at once.
    perl.SetStyleString(QStringLiteral("Kavrin6:GWD#2#51"));
    EXPECT_EQ(scheme.Settings().GutterWidth, 51);
}

TEST(SchemeComponents, DamagedStringIsNamedOnceAndTheSchemeGoesOn)
{
    orv::TSyntaxEditorParser html(QStringLiteral("HTMLParser"));
    QStringList told;
    // Has to be set before Scheme(), which reads the string and reports the error.
    html.OnStyleError = [&told](const QString &message) { told << message; };
    // The width 44 is read before "x1" fails.
    html.SetStyleString(QStringLiteral("Kavrin6:GWD#2#44OPT#2#x1"), QStringLiteral("HTMLParser"));
    ::TSyntaxEditorParser &scheme = html.Scheme();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QStringLiteral("HTMLParser"))) << told[0].toStdString();
    // What was read before the error stays; the tables stay too.
    EXPECT_EQ(scheme.Settings().GutterWidth, 44);
    bool anyTable = false;
    for (const auto &table : scheme.Tables().StateTables)
        anyTable = anyTable || table != nullptr;
    EXPECT_TRUE(anyTable);
    // The scheme is loaded, so this second bad string is read at once, yet adds no message.
    html.SetStyleString(QStringLiteral("Kavrin6:EFF#5#1,999"));
    EXPECT_EQ(told.size(), 1);
}
