#include "platform/font_names.h"
#include "second_foundry_font.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <gtest/gtest.h>

using namespace orv;
using orv::testing::SecondFoundryFont;

TEST(FontNames, ResolvedAgainstInstalledFamilies)
{
    const QStringList both = {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif",
                              "Liberation Mono", "Liberation Sans", "Liberation Serif"};
    const QStringList dejaVu = {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"};
    struct Case {
        const char *stored;
        QStringList installed;
        const char *expected;
    };
    const Case cases[] = {
        {"Courier New", both, "Liberation Mono"},
        {"Courier New", dejaVu, "DejaVu Sans Mono"},
        {"Courier", dejaVu, "DejaVu Sans Mono"},
        {"Lucida Console", both, "Liberation Mono"},
        {"Fixedsys", dejaVu, "DejaVu Sans Mono"},
        {"MS Sans Serif", both, "Liberation Sans"},
        {"MS Sans Serif", dejaVu, "DejaVu Sans"},
        {"Arial", both, "Liberation Sans"},
        {"Segoe UI", dejaVu, "DejaVu Sans"},
        {"Verdana", both, "DejaVu Sans"},
        {"Tahoma", {"Liberation Sans"}, "Liberation Sans"},
        {"Times New Roman", both, "Liberation Serif"},
        {"MS Serif", dejaVu, "DejaVu Serif"},
        {"Times New Roman", {"DejaVu Sans"}, "DejaVu Sans"},
        // Installed under its own name: used as it is, in the database's spelling.
        {"courier new", {"Courier New", "Liberation Mono"}, "Courier New"},
        {"  Arial ", {"Arial"}, "Arial"},
        {"Inconsolata", {"Inconsolata", "DejaVu Sans"}, "Inconsolata"},
        // A family offered by two foundries carries the foundry in brackets.
        {"Courier New", {"Liberation Mono [1ASC]", "Liberation Mono [Other]"}, "Liberation Mono"},
        // Unknown and missing: the kind is guessed from the name.
        {"Source Code Pro", dejaVu, "DejaVu Sans Mono"},
        {"Noto Serif", dejaVu, "DejaVu Serif"},
        {"PT Sans Caption", dejaVu, "DejaVu Sans"},
        {"Frobozz", dejaVu, "DejaVu Sans"},
        {"", dejaVu, "DejaVu Sans"},
        // Nothing of the chain installed.
        {"Courier New", {"Some Other"}, "LAST"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(ResolveFontFamily(QString::fromLatin1(c.stored), c.installed, "LAST"),
                  QString::fromLatin1(c.expected));
    }
}

TEST(FontNames, KindOfStoredNames)
{
    struct Case {
        const char *stored;
        FontKind kind;
    };
    const Case cases[] = {
        {"Courier New", FontKind::Monospace}, {"COURIER NEW", FontKind::Monospace},
        {"Fixedsys", FontKind::Monospace},    {"DejaVu Sans Mono", FontKind::Monospace},
        {"Consolas", FontKind::Monospace},    {"MS Sans Serif", FontKind::Sans},
        {"Tahoma", FontKind::Sans},           {"Times New Roman", FontKind::Serif},
        {"MS Serif", FontKind::Serif},        {"Georgia", FontKind::Serif},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(StoredFontKind(QString::fromLatin1(c.stored)), c.kind);
    }
}

// Against the real font database: the family chosen exists, and Qt draws with
// it rather than substituting something else.
TEST(FontNames, ResolvedFamiliesAreInstalledAndUsed)
{
    const QStringList installed = QFontDatabase::families();
    ASSERT_FALSE(installed.isEmpty());
    ForgetResolvedFonts();
    const char *names[] = {"Courier New", "MS Sans Serif", "Arial", "Times New Roman", "Tahoma",
                           "Verdana", "Courier", "MS Serif", "Fixedsys", "Lucida Console",
                           "Segoe UI"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        const QString family = ResolveFontFamily(QString::fromLatin1(name));
        ASSERT_FALSE(family.isEmpty());
        EXPECT_TRUE(QFontDatabase::hasFamily(family)) << family.toStdString();
        QFont font(family, 10);
        EXPECT_EQ(QFontInfo(font).family(), family);
        if (StoredFontKind(QString::fromLatin1(name)) == FontKind::Monospace) {
            EXPECT_TRUE(QFontDatabase::isFixedPitch(family)) << family.toStdString();
        }
        // Asked again, the cache gives the same answer.
        EXPECT_EQ(ResolveFontFamily(QString::fromLatin1(name)), family);
    }
}

// The test command installs DejaVu; with it the chain always ends in a real face.
TEST(FontNames, DejaVuEndsEveryChain)
{
    for (const char *name : {"Courier New", "Arial", "Times New Roman", "Unknown Face"}) {
        SCOPED_TRACE(name);
        const QStringList chain = FontFallbackChain(QString::fromLatin1(name));
        ASSERT_FALSE(chain.isEmpty());
        EXPECT_TRUE(chain.last().startsWith("DejaVu"));
    }
    ASSERT_TRUE(QFontDatabase::hasFamily("DejaVu Sans Mono"));
    ForgetResolvedFonts();
    const QString mono = ResolveFontFamily("Courier New");
    EXPECT_TRUE(mono == "Liberation Mono" || mono == "DejaVu Sans Mono") << mono.toStdString();
}

// Codes of the symbol font's own encoding drawn as the characters they stand for.
TEST(FontNames, SymbolFontCodesBecomeTheirCharacters)
{
    const struct {
        int Code;
        char16_t Unicode;
    } cases[] = {
        {174, u'\u2192'}, // the wrapped-row end: right arrow
        {191, u'\u21B5'}, // the TAB: return arrow, not an inverted question mark
        {172, u'\u2190'},
        {222, u'\u21D2'},
        {182, u'\u00B6'}, // no arrow: the code as it is
        {65, u'A'},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SymbolFontCharacter(c.Code), QChar(c.Unicode)) << c.Code;
}

// Pages name a family without the foundry Qt puts in brackets, and once.
TEST(FontNames, PageFontNamesDropTheFoundry)
{
    const QStringList families = {"C059 [urw]", "DejaVu Sans", "Nimbus Sans [UKWN]", "Nimbus Sans [urw]",
                                  "[bracketed]", "Odd [name] Face", "Tail [", "DejaVu Sans"};
    EXPECT_EQ(PageFontNames(families),
              (QStringList{"C059", "DejaVu Sans", "Nimbus Sans", "[bracketed]", "Odd [name] Face", "Tail ["}));
    // The installed families, with one of them given by two foundries.
    const SecondFoundryFont second;
    ASSERT_TRUE(second.Named());
    const QStringList names = PageFontNames();
    for (const QString &name : names)
        EXPECT_FALSE(name.endsWith(u']') && name.contains(QLatin1String(" ["))) << name.toStdString();
    EXPECT_EQ(names.count(QLatin1String(SecondFoundryFont::Family)), 1);
}
