// What the font, colour, anchor, e-mail and link wizards write, from their values alone.
#include "wizards/font_link_output.h"

#include <gtest/gtest.h>

using namespace orv;

// Googletest looks for a PrintTo in the namespace of the argument's type, so this one for QString
// stands in the global namespace. With it a failed comparison shows readable quoted text.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace orv {
// This overload sits inside orv because TWizardText lives there and the lookup goes by the
// argument's namespace. Printing the split beside the text shows which of the two differs when a
// comparison fails.
static void PrintTo(const TWizardText &t, std::ostream *os)
{
    *os << '"' << t.Text.toStdString() << "\" split " << t.Split;
}
} // namespace orv

TEST(FontTagOutput, OpeningAndClosingParts)
{
    // Builds the input values from short literals, so a row of the table fits on a line or two.
    // The faces come as a list of up to three and are spread over the three face fields.
    auto font = [](bool isNew, bool basefont, const char *size, const char *color, QStringList faces,
                   QStringList remaining = {}) {
        TFontTagValues v;
        v.Caption = basefont ? QStringLiteral("Basefont") : QStringLiteral("Font");
        v.IsNewTag = isNew;
        v.Basefont = basefont;
        v.Size = QString::fromUtf8(size);
        v.ColorName = QString::fromUtf8(color);
        // A row may name fewer than three faces. Padding with empty strings keeps the three reads
        // below in range; {"Arial"} becomes Arial and two empty faces.
        faces.resize(3);
        v.Face = faces[0];
        v.FaceAlt = faces[1];
        v.FaceAltAlt = faces[2];
        v.Remaining = remaining;
        return v;
    };
    // The two parts are kept apart because the expected split is the length of the opening one. An
    // edited tag and a basefont expect an empty closing part; a new font tag expects its end tag.
    struct Case {
        TFontTagValues values;
        const char *opening, *closing;
    } cases[] = {
        {font(true, false, "+1", "default", {"Arial", "Helvetica"}), "<Font SIZE=\"+1\" FACE=\"Arial,Helvetica\">",
         "</Font>"},
        {font(false, false, "2", "", {"Arial"}, {"class=x"}), "<Font SIZE=\"2\" FACE=\"Arial\" class=x>", ""},
        {font(true, true, "3", "navy", {}), "<Basefont SIZE=\"3\" COLOR=\"navy\">", ""},
        {font(false, true, "", "", {}, {"a=1", "b"}), "<Basefont a=1 b>", ""},
        {font(true, false, "", "", {}), "<Font>", "</Font>"},
        // Empty faces leave no gap between the others.
        {font(true, false, "", "#FF8000", {"", "Arial", "serif"}), "<Font COLOR=\"#FF8000\" FACE=\"Arial,serif\">",
         "</Font>"},
        // Written as typed; a value with a double quote in single quotes.
        {font(true, false, "x\"y", "", {}), "<Font SIZE='x\"y'>", "</Font>"},
        // Line ends of kept attributes as the program reads them back, so the result is the length it gets.
        {font(false, false, "", "", {}, {"title=\"a\r\n\n\nb\""}), "<Font title=\"a\rb\">", ""},
    };
    for (const Case &c : cases) {
        const TWizardText out = FontTagOutput(c.values);
        const QString opening = QString::fromUtf8(c.opening);
        // The length is taken from the QString, in UTF-16 units, not from the bytes of the
        // literal. For "<Font>" and "</Font>" the text is "<Font></Font>" and the split 6.
        EXPECT_EQ(out, (TWizardText{opening + QString::fromUtf8(c.closing), int(opening.size())})) << c.opening;
    }

    // The tag is named by the caption, translated or not.
    TFontTagValues translated = font(true, false, "1", "", {});
    translated.Caption = QStringLiteral("Schrift");
    EXPECT_EQ(FontTagOutput(translated).Text, "<Schrift SIZE=\"1\"></Schrift>");

    // A colour is written bare, without a closing part, so the split falls at the end of the text:
    // 4 for navy, 7 for #00FF00.
    EXPECT_EQ(ColorOutput(QStringLiteral("navy")), (TWizardText{"navy", 4}));
    EXPECT_EQ(ColorOutput(QStringLiteral("#00FF00")), (TWizardText{"#00FF00", 7}));
}

TEST(FontTagOutput, FacesSplitAtTheFirstTwoCommas)
{
    // Three parts are expected whatever the input holds. The third takes the rest with its commas,
    // so "a,b,c,d,e" ends in "c,d,e". Blanks after a comma stay, as in " serif".
    struct Case {
        const char *face;
        QStringList parts;
    } cases[] = {
        {"", {"", "", ""}},
        {"Arial", {"Arial", "", ""}},
        {"Arial,Helvetica", {"Arial", "Helvetica", ""}},
        {"Arial,Helvetica,sans-serif", {"Arial", "Helvetica", "sans-serif"}},
        {"a,b,c,d,e", {"a", "b", "c,d,e"}},
        {",b", {"", "b", ""}},
        {"Times New Roman, serif", {"Times New Roman", " serif", ""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitFaces(QString::fromUtf8(c.face)), c.parts) << c.face;
}

TEST(LinkOutputs, AnchorEmailAndLink)
{
    // The outputs are computed while the table is set up; the loop below just compares them. The
    // description belongs to the part before the split, so the split lies right in front of the
    // end tag.
    struct Case {
        TWizardText out;
        const char *before, *after;
    } cases[] = {
        {AnchorOutput("top", {}, "Top"), "<A NAME=\"top\">Top", "</A>"},
        {AnchorOutput("", {}, ""), "<A NAME=\"\">", "</A>"},
        {AnchorOutput("n", {"class=x", "id=\"y\""}, "<b>x</b>"), "<A NAME=\"n\" class=x id=\"y\"><b>x</b>", "</A>"},
        {EmailLinkOutput("a@b", "s", {}, "Mail"), "<A HREF=\"mailto:a@b?subject=s\">Mail", "</A>"},
        {EmailLinkOutput("a@b", "", {}, "a@b"), "<A HREF=\"mailto:a@b\">a@b", "</A>"},
        {EmailLinkOutput("", "", {}, ""), "<A HREF=\"mailto:\">", "</A>"},
        {LinkOutput("x.htm", {{"Target", "_top"}}, {}, "Go"), "<A HREF=\"x.htm\" Target=\"_top\">Go", "</A>"},
        {LinkOutput("", {}, {}, "sel"), "<A>sel", "</A>"},
        {LinkOutput("https://example.org/a?b=1&c=2", {{"ID", "i"}, {"Class", "k"}}, {"rel=next"}, "Go\r\nthere"),
         "<A HREF=\"https://example.org/a?b=1&c=2\" ID=\"i\" Class=\"k\" rel=next>Go\rthere", "</A>"},
        // Line breaks as the program reads them back, so the split holds; a bare LF is text.
        {AnchorOutput("n", {}, "a\r\nb\rc\nd"), "<A NAME=\"n\">a\rb\rc\nd", "</A>"},
        {EmailLinkOutput("a@b", "", {}, "x\r\n"), "<A HREF=\"mailto:a@b\">x\r", "</A>"},
        // A CR LF that the first one's CR leaves behind reads back as one CR too.
        {EmailLinkOutput("a@b", "", {}, "\r\n\n"), "<A HREF=\"mailto:a@b\">\r", "</A>"},
        {AnchorOutput("n", {}, "a\r\n\n\nb\n\r"), "<A NAME=\"n\">a\rb\n\r", "</A>"},
        {LinkOutput("x.htm", {{"onMouseOver", "a(\"x\")"}}, {}, ""), "<A HREF=\"x.htm\" onMouseOver='a(\"x\")'>",
         "</A>"},
    };
    for (const Case &c : cases) {
        const QString before = QString::fromUtf8(c.before);
        // The split counts the text after its line ends are folded. For "a\r\nb\rc\nd" the tag
        // takes 12 characters and the folded text 7, which makes 19; with CR LF counted as two it
        // would be 20.
        EXPECT_EQ(c.out, (TWizardText{before + QString::fromUtf8(c.after), int(before.size())})) << c.before;
    }
}

TEST(LinkOutputs, MailHrefTakenApart)
{
    // The scheme and the word subject are matched in any letter case. A query that starts with
    // something else is left in the address, so "a@b?cc=c@d" comes back whole with an empty
    // subject.
    struct Case {
        const char *href, *address, *subject;
    } cases[] = {
        {"mailto:a@b", "a@b", ""},
        {"MAILTO:a@b", "a@b", ""},
        {"MailTo:a@b?Subject=Hi there", "a@b", "Hi there"},
        {"a@b", "a@b", ""},
        {"mailto:a@b?subject=", "a@b", ""},
        {"mailto:a@b?cc=c@d", "a@b?cc=c@d", ""},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        const TMailAddress mail = SplitMailHref(QString::fromUtf8(c.href));
        EXPECT_EQ(mail.Address, QString::fromUtf8(c.address)) << c.href;
        EXPECT_EQ(mail.Subject, QString::fromUtf8(c.subject)) << c.href;
    }
}

TEST(LinkOutputs, AttributeNamesFromTheCaptions)
{
    // A single & marks the shortcut letter and is dropped, a double one stands for a real &, and
    // one colon at the end goes. "A&&B::" therefore gives "A&B:". The letter case is kept.
    struct Case {
        const char *caption, *name;
    } cases[] = {
        {"&ID:", "ID"},         {"&Target:", "Target"}, {"o&nMouseOut:", "onMouseOut"},
        {"&Ziel:", "Ziel"},     {"A&&B::", "A&B:"},     {"Style", "Style"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LinkAttributeName(QString::fromUtf8(c.caption)), QString::fromUtf8(c.name)) << c.caption;
}

TEST(RecentLists, EmailsAndLinksAfterOk)
{
    // The address used goes to the front and is not listed twice. An empty address leaves the list
    // as it was.
    struct EmailCase {
        QStringList entries;
        const char *address;
        QStringList after;
    } emails[] = {
        {{"a@x", "b@x"}, "b@x", {"b@x", "a@x"}},
        {{"a@x", "B@x"}, "b@x", {"B@x", "a@x"}}, // any letter case: the stored spelling stays
        {{"a@x"}, "", {"a@x"}},
        {{}, "new@x", {"new@x"}},
    };
    for (const EmailCase &c : emails)
        EXPECT_EQ(RecentEmails(c.entries, QString::fromUtf8(c.address)), c.after) << c.address;

    // Relative entries and targets are completed from this document's folder, so "sub/c.htm"
    // becomes "/web/sub/c.htm".
    const QString document = QStringLiteral("/web/index.htm");
    // The list comes in as the combo box shows it, led by the two seeds. The seeds are left out of
    // the result unless one of them is the target itself.
    struct LinkCase {
        QStringList shown;
        const char *target;
        QStringList after;
    } links[] = {
        {{"http://", "ftp://", "/web/a.htm"}, "/web/b.htm", {"/web/b.htm", "/web/a.htm"}},
        {{"http://", "ftp://", "/web/a.htm", "/web/b.htm"}, "/web/b.htm", {"/web/b.htm", "/web/a.htm"}},
        {{"http://", "ftp://"}, "", {}},
        {{"http://", "ftp://"}, "http://", {"http://"}},      // chosen, the seed stays
        {{"http://", "ftp://"}, "sub/c.htm", {"/web/sub/c.htm"}}, // relative: stored full
        // A relative target already listed in its full form moves instead of standing twice.
        {{"http://", "ftp://", "/web/x.htm", "/web/c.htm"}, "c.htm", {"/web/c.htm", "/web/x.htm"}},
        {{"http://", "ftp://", "rel.htm"}, "https://example.org/A", {"https://example.org/A", "/web/rel.htm"}},
        {{"http://", "ftp://", "/web/A.htm"}, "/web/a.htm", {"/web/a.htm", "/web/A.htm"}}, // names are exact
    };
    for (const LinkCase &c : links)
        EXPECT_EQ(RecentLinks(c.shown, QString::fromUtf8(c.target), document), c.after) << c.target;

    // 51 links keep 50, the newest first.
    QStringList shown{"http://", "ftp://"};
    // Together with the new link this makes 51 entries, numbered 0 to 49 plus the new one. The
    // last, /web/49.htm, falls off, which leaves /web/48.htm at the end.
    for (int i = 0; i < 50; ++i)
        shown << QStringLiteral("/web/%1.htm").arg(i);
    const QStringList kept = RecentLinks(shown, QStringLiteral("/web/new.htm"), document);
    // An assertion, since first and last below need a list that is not empty.
    ASSERT_EQ(kept.size(), 50);
    EXPECT_EQ(kept.first(), "/web/new.htm");
    EXPECT_EQ(kept.last(), "/web/48.htm");
}

TEST(FontTagOutput, SizeList)
{
    // The list runs +7 to +1 at 0 to 6, -1 to -7 at 7 to 13, and 7 to 1 at 14 to 20. The checks
    // look at the two seams and both ends.
    const QStringList sizes = FontSizes();
    ASSERT_EQ(sizes.size(), 21);
    EXPECT_EQ(sizes.mid(0, 2), QStringList({"+7", "+6"}));
    EXPECT_EQ(sizes.mid(6, 2), QStringList({"+1", "-1"}));
    EXPECT_EQ(sizes.mid(13, 2), QStringList({"-7", "7"}));
    EXPECT_EQ(sizes.last(), "1");
}
