// The font, basefont, colour, anchor, e-mail and link wizards, called as the
// program calls them.
#include "dialog_fields.h"
#include "wizard_harness.h"

#include "platform/ini_file.h"
#include "platform/win_colors.h"
#include "wizards/wizard_widgets.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QStackedWidget>

using namespace orv;
using namespace orv::testing;

namespace {

// The name must belong to a check box of the dialog: child merely records a failed expectation for
// a wrong one, and the pointer is used at once.
bool ticked(QWidget &dialog, const char *name) { return child<QCheckBox>(dialog, name)->isChecked(); }

// Qt counts a widget as visible when its parents are visible too. A field on a page of the stack
// that is not the current one is therefore not shown, even if it was not hidden itself. The dialog
// has to be open when this is asked.
bool shown(QWidget &dialog, const char *name) { return child(dialog, name)->isVisible(); }

// The items in list order. The text standing in the edit is not part of it, so a typed value that
// was not added to the list does not appear here.
QStringList entries(QComboBox *c)
{
    QStringList list;
    for (int i = 0; i < c->count(); ++i)
        list << c->itemText(i);
    return list;
}

// The bar stands where the selection goes. Its position equals the length of the opening part,
// which the table test compares with the result the program gets.
QString joined(const TWizardOutcome &o) { return o.Opening + u'|' + o.Closing; }

// Twenty recent colours: c1 .. c20 with distinct values.
QByteArray twentyColours()
{
    // An entry is a pair of keys, the value under c and the name under cn. For i = 3 the lines are
    // c3=30 and cn3=k3.
    QByteArray s = "[LastColors]\r\nnum=20\r\n";
    for (int i = 1; i <= 20; ++i)
        s += "c" + QByteArray::number(i) + "=" + QByteArray::number(i * 10) + "\r\ncn" + QByteArray::number(i) +
             "=k" + QByteArray::number(i) + "\r\n";
    return s;
}

// Runs one wizard per call and hands its open dialog to the test's work. The test then checks the
// outcome, and where it matters the settings file, once the dialog is gone.
class FontLinkWizard : public WizardHarness {
protected:
    void SetUp() override
    {
        // The base set-up runs before the dictionary is put beside the program. The added lines
        // extend the harness's own dictionary with the captions these wizards need; they show in
        // the tests that set Language=2, while tests that write no language see the English
        // captions.
        WizardHarness::SetUp();
        PutBesideProgram(QStringLiteral("german.mld"), kDictionary + "&Target:=&Ziel:\n"
                                                                     "Clear=Leeren\n"
                                                                     "Email link=E-Mail-Verweis\n"
                                                                     "E-Mail &address=E-Mail-&Adresse\n");
    }

    // A tag of nullopt asks for a new tag, a string is the tag being edited. The work may leave
    // the dialog open, as the tests that just look at fields do.
    TWizardOutcome call(const char *entry, std::optional<QString> tag, const std::function<void(QWidget &)> &work,
                        const QString &selected = QString())
    {
        TWizardCallSpec spec = pelkor(entry);
        spec.Tag = tag;
        spec.SelectedText = selected;
        return runExpert(spec, Named("TForm1"), work);
    }
    // Sets the fields, then OK.
    TWizardOutcome ok(const char *entry, std::optional<QString> tag, const std::function<void(QWidget &)> &work,
                      const QString &selected = QString())
    {
        // The captures by reference hold because call returns after the dialog is done, while the
        // parameters of ok are still alive.
        return call(
            entry, tag,
            [&](QWidget &dialog) {
                // Rows that pass nullptr accept the fields as the wizard filled them. Calling an
                // empty std::function would throw, so it is tested first.
                if (work)
                    work(dialog);
                Click(dialog, "OkBtn");
                // OK has to close the dialog within the click. If it stays open, the failure names
                // the wizard here and not just through a wrong outcome later.
                EXPECT_FALSE(dialog.isVisible()) << entry;
            },
            selected);
    }
};

} // namespace

TEST_F(FontLinkWizard, WhatOkWritesInEachMode)
{
    using Work = std::function<void(QWidget &)>;
    // The closing part depends on what is edited. A font tag handed in is the start tag alone and
    // gets no end tag back. An anchor or link is handed in with its content and end tag, so
    // "|</A>" follows for new and edited ones alike. The colour wizard writes the bare colour in
    // both cases.
    struct Row {
        const char *entry;
        std::optional<QString> tag;
        QString selected;
        Work work;
        QString expected; // before and after the selection, parted by "|"
    } rows[] = {
        {"FONT", std::nullopt, "",
         [](QWidget &d) {
             type(d, "ComboBox1", "+1");
             // With no recent colours stored, index 0 is the entry "default", which stands for no
             // colour. That is why the expected tag has no COLOR.
             combo(d, "ColorComboBox1")->setCurrentIndex(0);
             type(d, "ComboBox2", "Arial");
             type(d, "ComboBox3", "Helvetica");
         },
         "<Font SIZE=\"+1\" FACE=\"Arial,Helvetica\">|</Font>"},
        {"FONT", "<font size=2 face=Arial class=x>", "", nullptr, "<Font SIZE=\"2\" FACE=\"Arial\" class=x>|"},
        {"FONT", "<font\r\nsize=2>", "", nullptr, "<Font SIZE=\"2\">|"},
        {"FONT", "<font size = '4' color=bogus face=\"a,b,c,d\">", "", nullptr,
         "<Font SIZE=\"4\" COLOR=\"bogus\" FACE=\"a,b,c,d\">|"},
        // Unknown attributes come back once each, sorted.
        {"FONT", "<font zz=1 class=x size=1 CLASS=X>", "", nullptr, "<Font SIZE=\"1\" class=x zz=1>|"},
        {"FONT", "<font color=\"#00FF00\">", "", [](QWidget &d) { type(d, "ComboBox1", "x\"y"); },
         "<Font SIZE='x\"y' COLOR=\"#00FF00\">|"},
        {"BASEFONT", std::nullopt, "", [](QWidget &d) { type(d, "ComboBox1", "3"); }, "<Basefont SIZE=\"3\">|"},
        {"COLOR", std::nullopt, "", [](QWidget &d) { type(d, "ColorComboBox1", "navy"); }, "navy|"},
        {"COLOR", "<font color=red>", "", [](QWidget &d) { type(d, "ColorComboBox1", "#FF8000"); }, "#FF8000|"},
        {"ANCHOR", std::nullopt, "", nullptr, "<A NAME=\"\">|</A>"},
        {"ANCHOR", std::nullopt, "Top", [](QWidget &d) { type(d, "Edit1", "top"); }, "<A NAME=\"top\">Top|</A>"},
        {"ANCHOR", "<a name=\"x\" class=c><b>Go</b></a>", "", nullptr, "<A NAME=\"x\" class=c><b>Go</b>|</A>"},
        {"EMAIL", std::nullopt, "",
         [](QWidget &d) {
             // The description in Edit2 is not typed here. It follows the address, which is why
             // a@b also stands between the tags.
             type(d, "Edit1", "a@b");
             type(d, "Edit3", "s");
         },
         "<A HREF=\"mailto:a@b?subject=s\">a@b|</A>"},
        {"EMAIL", "<a HREF=\"MAILTO:a@b\">write</a>", "", nullptr, "<A HREF=\"mailto:a@b\">write|</A>"},
        {"EMAIL", "<a href='mailto:a@b?Subject=Hi' title=t>a@b</a>", "", nullptr,
         "<A HREF=\"mailto:a@b?subject=Hi\" title=t>a@b|</A>"},
        {"LINK", std::nullopt, "sel", nullptr, "<A>sel|</A>"},
        {"LINK", std::nullopt, "Go",
         [](QWidget &d) {
             // The link is typed in full and written relative to the document's folder: /web/x.htm
             // becomes x.htm.
             type(d, "ComboBox5", "/web/x.htm");
             type(d, "ComboBox6", "_top");
             type(d, "Edit5", "i");
             // Typing into Edit5 ticked its box. Unticking it leaves the value in the field but
             // takes ID out of the written tag, which is what this row checks.
             child<QCheckBox>(d, "Edit5CB")->setChecked(false);
         },
         "<A HREF=\"x.htm\" Target=\"_top\">Go|</A>"},
        {"LINK", std::nullopt, "", [](QWidget &d) { type(d, "ComboBox5", "https://example.org/a"); },
         "<A HREF=\"https://example.org/a\">|</A>"},
        {"LINK", "<a href=\"https://example.org/A?b=1\" target=_blank>Go</a>", "", nullptr,
         "<A HREF=\"https://example.org/A?b=1\" Target=\"_blank\">Go|</A>"},
        {"LINK", "<a href=\"x.htm\"><img src=\"y.gif\"></a>", "", nullptr, "<A HREF=\"x.htm\"><img src=\"y.gif\">|</A>"},
        {"LINK", "<a href=\"x.htm\"><b>Go</b></a>", "", nullptr, "<A HREF=\"x.htm\"><b>Go</b>|</A>"},
        {"LINK", "<a\r\nhref = \"sub/x.htm\" title='t'>Go</a>", "", nullptr,
         "<A HREF=\"sub/x.htm\" title='t'>Go|</A>"},
        // A description over two lines: kept as read until it is changed.
        {"LINK", "<a href=\"x.htm\">Go\r\nthere</a>", "", nullptr, "<A HREF=\"x.htm\">Go\rthere|</A>"},
        {"LINK", "<a href=\"x.htm\">Go\r\nthere</a>", "", [](QWidget &d) { type(d, "Edit4", "New"); },
         "<A HREF=\"x.htm\">New|</A>"},
        // A selection over two lines: the split stays right after the program's read-back.
        {"LINK", std::nullopt, "one\r\ntwo", [](QWidget &d) { type(d, "ComboBox5", "/web/x.htm"); },
         "<A HREF=\"x.htm\">one\rtwo|</A>"},
        {"LINK", "<a href=x.htm id=\"i\" class=k style=\"s\" onmouseover=\"o()\" onmouseout=\"u()\">Go</a>", "",
         nullptr, "<A HREF=\"x.htm\" ID=\"i\" Class=\"k\" Style=\"s\" onMouseOver=\"o()\" onMouseOut=\"u()\">Go|</A>"},
    };
    for (const Row &row : rows) {
        const TWizardOutcome outcome = ok(row.entry, row.tag, row.work, row.selected);
        EXPECT_EQ(joined(outcome), row.expected) << row.entry << " " << row.tag.value_or("(new)").toStdString();
        // The result is the length of the opening part, 4 for "navy|". indexOf finds the first
        // bar, so no expected opening text may contain one of its own.
        EXPECT_EQ(outcome.Result, row.expected.indexOf(u'|'));
    }
}

TEST_F(FontLinkWizard, EditedTagsFillTheFields)
{
    // There are four faces for three fields, so the last field takes "sans-serif,mono" with its
    // comma. The line break after the tag name checks that attributes are found across lines.
    call("FONT", "<font\r\nsize=2 color=bogus face=\"Arial,Helvetica,sans-serif,mono\">", [](QWidget &d) {
        EXPECT_EQ(textOf(d, "ComboBox1"), "2");
        EXPECT_EQ(textOf(d, "ComboBox2"), "Arial");
        EXPECT_EQ(textOf(d, "ComboBox3"), "Helvetica");
        EXPECT_EQ(textOf(d, "ComboBox4"), "sans-serif,mono");
        auto *colours = child<TColorComboBox>(d, "ColorComboBox1");
        // ColorAt below needs a real index. An unknown colour name is expected as a selected entry
        // of the list, not just as text in the edit.
        ASSERT_GE(colours->currentIndex(), 0);
        EXPECT_EQ(colours->currentText(), "bogus");
        EXPECT_EQ(colours->ColorAt(colours->currentIndex()), clWindow) << "the window colour's swatch";
    });
    // An edited tag without a colour selects "default" at index 0. A new tag with nothing
    // remembered leaves the index at -1 instead.
    call("FONT", "<font size=1>", [](QWidget &d) {
        EXPECT_EQ(combo(d, "ColorComboBox1")->currentIndex(), 0);
        EXPECT_EQ(textOf(d, "ColorComboBox1"), "default");
    });
    // A bare CR parts the tag name from the attribute, and the CR LF inside the description is
    // shown as one blank. The display alone is changed: the output table expects an untouched
    // description with its line break.
    call("ANCHOR", "<a\rname='here'>Here\r\nit is</a>", [](QWidget &d) {
        EXPECT_EQ(textOf(d, "Edit1"), "here");
        EXPECT_EQ(textOf(d, "Edit2"), "Here it is") << "one line shown";
    });
    // The box comes up ticked because the description equals the address. With "Write" as the
    // description in the next call it stays unticked.
    call("EMAIL", "<a href=\"mailto:a@b?SUBJECT=hi\">a@b</a>", [](QWidget &d) {
        EXPECT_EQ(textOf(d, "Edit1"), "a@b");
        EXPECT_EQ(textOf(d, "Edit3"), "hi");
        EXPECT_TRUE(ticked(d, "AMCheckBox1"));
    });
    call("EMAIL", "<a href=\"mailto:a@b\">Write</a>", [](QWidget &d) { EXPECT_FALSE(ticked(d, "AMCheckBox1")); });
    call("LINK", "<a href=\"sub/x.htm\" target=_top class=\"\" style=s>Go</a>", [](QWidget &d) {
        EXPECT_EQ(textOf(d, "ComboBox5"), "/web/sub/x.htm");
        EXPECT_EQ(textOf(d, "Edit4"), "Go");
        EXPECT_EQ(textOf(d, "ComboBox6"), "_top");
        // An attribute that is present but empty counts as missing: class="" leaves Edit6CB
        // unticked, while target and style tick theirs.
        const std::pair<const char *, bool> boxes[] = {{"Edit5CB", false}, {"ComboBox6CB", true}, {"Edit6CB", false},
                                                       {"Edit7CB", true},  {"Edit8CB", false},    {"Edit9CB", false}};
        for (const auto &[box, on] : boxes)
            EXPECT_EQ(ticked(d, box), on) << box;
        // A value typed ticks its box, an emptied one unticks it.
        type(d, "Edit9", "u()");
        EXPECT_TRUE(ticked(d, "Edit9CB"));
        type(d, "Edit7", "");
        EXPECT_FALSE(ticked(d, "Edit7CB"));
    });
}

TEST_F(FontLinkWizard, EachModeShowsItsOwnFields)
{
    // The two colours are stored in two notations, a colour name and a hex number. In the number
    // blue stands in the high byte and red in the low one, so $00800000 is navy and not maroon.
    WriteFile(ini, "[LastLinks]\r\nnum=2\r\n1=/web/a.htm\r\n2=/web/b.htm\r\n"
                   "[Lastemails]\r\nnum=1\r\n1=me@x.org\r\n"
                   "[LastColors]\r\nnum=2\r\nc1=clRed\r\ncn1=red\r\nc2=$00800000\r\ncn2=navy\r\n");
    const QStringList families = QFontDatabase::families();
    // Without an installed font the loop over the families below would check nothing and still
    // pass.
    ASSERT_FALSE(families.isEmpty());
    // Filled inside the calls and compared after the loop. BASEFONT runs after FONT and overwrites
    // fontSize, so the colour page is measured against the basefont page.
    QSize fontSize, colorSize;
    for (const char *entry : {"FONT", "BASEFONT", "COLOR"})
        call(entry, std::nullopt, [&](QWidget &d) {
            // entry is a plain char pointer. The string_view makes this a comparison of the text;
            // == on two pointers would compare addresses.
            const bool color = std::string_view(entry) == "COLOR";
            EXPECT_EQ(child<QStackedWidget>(d, "pc")->currentWidget()->objectName(), "fontsheet");
            // "default" stands in front of the recent colours where a tag is written. The colour
            // wizard has no such entry, so its indexes are one lower than in the font modes.
            EXPECT_EQ(entries(combo(d, "ColorComboBox1")),
                      color ? QStringList({"red", "navy"}) : QStringList({"default", "red", "navy"}));
            // A new tag with no remembered colour has nothing selected, not even "default".
            EXPECT_EQ(combo(d, "ColorComboBox1")->currentIndex(), -1);
            EXPECT_TRUE(shown(d, "ColorComboBox1"));
            EXPECT_TRUE(shown(d, "Button5"));
            for (const char *name : {"ComboBox1", "Label1", "ComboBox2", "ComboBox3", "ComboBox4", "Button3"})
                EXPECT_EQ(shown(d, name), !color) << entry << " " << name;
            EXPECT_EQ(child<QPushButton>(d, "Button3")->text(), color ? "Clear (F12)" : "Clear");
            if (!color) {
                // Every installed family once, by the name a page can use.
                for (const char *face : {"ComboBox2", "ComboBox3", "ComboBox4"}) {
                    // Qt writes a family that several foundries supply as "Name [Foundry]". The
                    // list is expected to hold the part before the bracket once, however many
                    // foundries there are; the set finds repeats by being smaller than the list.
                    const QStringList listed = entries(combo(d, face));
                    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()).size(), listed.size()) << face;
                    for (const QString &family : families)
                        EXPECT_TRUE(listed.contains(family.section(QStringLiteral(" ["), 0, 0))) << family.toStdString();
                    for (const QString &name : listed)
                        EXPECT_FALSE(name.contains(u'[')) << name.toStdString();
                    EXPECT_EQ(textOf(d, face), "");
                }
                EXPECT_EQ(entries(combo(d, "ComboBox1")).size(), 21);
                EXPECT_EQ(textOf(d, "ComboBox1"), "");
            }
            // The focus may lie in the box itself or in a widget inside it, such as its edit, so
            // both are accepted.
            QWidget *focus = d.focusWidget();
            EXPECT_TRUE(focus && (focus == child(d, "ColorComboBox1") || child(d, "ColorComboBox1")->isAncestorOf(focus)));
            (color ? colorSize : fontSize) = d.size();
        });
    // A smaller height shows that the dialog shrinks when the size and face fields are hidden,
    // instead of leaving a gap where they stood.
    EXPECT_LT(colorSize.height(), fontSize.height()) << "the colour mode fits its two controls";

    for (const char *entry : {"ANCHOR", "EMAIL"})
        call(entry, std::nullopt, [&](QWidget &d) {
            // The anchor and e-mail wizards share one page. The subject field, its label and the
            // box that couples description and address appear for mail alone, and the first field
            // changes its label.
            const bool mail = std::string_view(entry) == "EMAIL";
            EXPECT_EQ(child<QStackedWidget>(d, "pc")->currentWidget()->objectName(), "AnchorSheet");
            for (const char *name : {"Edit3", "Label8", "AMCheckBox1"})
                EXPECT_EQ(shown(d, name), mail) << entry << " " << name;
            EXPECT_EQ(textOf(d, "Label6"), mail ? "E-Mail &address" : "&Anchor name:");
            // Edit1 is a combo box in both modes, but the stored addresses are offered for mail
            // only; the anchor's list stays empty although the settings hold an address.
            EXPECT_EQ(entries(combo(d, "Edit1")), mail ? QStringList({"me@x.org"}) : QStringList());
            EXPECT_EQ(textOf(d, "Edit1"), "");
            EXPECT_FALSE(shown(d, "Button3"));
            EXPECT_FALSE(shown(d, "ComboBox5"));
        });

    call("LINK", std::nullopt, [&](QWidget &d) {
        EXPECT_EQ(child<QStackedWidget>(d, "pc")->currentWidget()->objectName(), "Linksheet");
        // The seeds come first and the stored links follow in file order. This is the shape of
        // list that RecentLinks takes back when OK is pressed.
        EXPECT_EQ(entries(combo(d, "ComboBox5")), QStringList({"http://", "ftp://", "/web/a.htm", "/web/b.htm"}));
        EXPECT_EQ(combo(d, "ComboBox5")->currentIndex(), -1);
        EXPECT_EQ(textOf(d, "ComboBox5"), "");
        EXPECT_EQ(entries(combo(d, "ComboBox6")), QStringList({"_parent", "_top", "_blank", "_self"}));
        EXPECT_EQ(textOf(d, "ComboBox6"), "");
        // These captions also name the written attributes, with the & and the colon removed. A
        // changed caption here would therefore change the tag, not just the dialog.
        const char *captions[][2] = {{"Edit5CB", "&ID:"},    {"ComboBox6CB", "&Target:"},     {"Edit6CB", "&Class:"},
                                     {"Edit7CB", "&Style:"}, {"Edit8CB", "&onMouseOver:"}, {"Edit9CB", "o&nMouseOut:"}};
        for (const auto &c : captions) {
            EXPECT_EQ(child<QCheckBox>(d, c[0])->text(), c[1]);
            EXPECT_FALSE(ticked(d, c[0]));
        }
        EXPECT_FALSE(shown(d, "Button3"));
        EXPECT_FALSE(shown(d, "ColorComboBox1"));
    });
}

TEST_F(FontLinkWizard, EmailDescriptionFollowsTheAddress)
{
    // Without a selection the description takes the address as it is typed.
    TWizardOutcome outcome = ok("EMAIL", std::nullopt, [](QWidget &d) {
        EXPECT_TRUE(ticked(d, "AMCheckBox1"));
        // The keys go into the edit one by one, and the description has to equal the whole address
        // after the last one.
        type(d, "Edit1", "me@x.org");
        EXPECT_EQ(textOf(d, "Edit2"), "me@x.org");
    });
    EXPECT_EQ(joined(outcome), "<A HREF=\"mailto:me@x.org\">me@x.org|</A>");

    // With one, the box starts unticked and the selection stays the description.
    outcome = ok("EMAIL", std::nullopt,
                 [](QWidget &d) {
                     EXPECT_FALSE(ticked(d, "AMCheckBox1"));
                     EXPECT_EQ(textOf(d, "Edit2"), "Write me");
                     // The unticked box cuts the link, so typing an address leaves the selected
                     // text alone.
                     type(d, "Edit1", "me@x.org");
                     EXPECT_EQ(textOf(d, "Edit2"), "Write me");
                 },
                 "Write me");
    EXPECT_EQ(joined(outcome), "<A HREF=\"mailto:me@x.org\">Write me|</A>");

    // Changing the description unticks it; ticking it again copies the address.
    outcome = ok("EMAIL", std::nullopt, [](QWidget &d) {
        // The order of these steps matters. The first address fills the description, typing
        // "other" there unticks the box, and the second address then no longer reaches it.
        type(d, "Edit1", "a@b");
        type(d, "Edit2", "other");
        EXPECT_FALSE(ticked(d, "AMCheckBox1"));
        type(d, "Edit1", "c@d");
        EXPECT_EQ(textOf(d, "Edit2"), "other");
        // The copy has to happen on the tick itself, without another key in the address field.
        // click also sends the clicked signal, as a real click does, which setChecked would not.
        child<QCheckBox>(d, "AMCheckBox1")->click();
        EXPECT_EQ(textOf(d, "Edit2"), "c@d");
    });
    EXPECT_EQ(joined(outcome), "<A HREF=\"mailto:c@d\">c@d|</A>");

    // The anchor's description never follows its name.
    outcome = ok("ANCHOR", std::nullopt, [](QWidget &d) { type(d, "Edit1", "top"); });
    EXPECT_EQ(joined(outcome), "<A NAME=\"top\">|</A>");
}

TEST_F(FontLinkWizard, EnterInADescriptionPressesOk)
{
    for (const char *entry : {"ANCHOR", "LINK"}) {
        // The description is Edit4 on the link page and Edit2 on the page of the anchor. Both
        // pages exist in the dialog at once, so the wrong name would find a hidden field instead
        // of failing.
        const char *description = std::string_view(entry) == "LINK" ? "Edit4" : "Edit2";
        const TWizardOutcome outcome = call(entry, std::nullopt, [&](QWidget &d) {
            type(d, description, "Go");
            QTest::keyClick(child(d, description), Qt::Key_Return);
            // Checked right after the key, so Return has to close the dialog before keyClick comes
            // back.
            EXPECT_FALSE(d.isVisible()) << entry;
        });
        // The openings differ, an anchor with an empty name and a link without any attribute, so
        // only the common end is compared.
        EXPECT_TRUE(joined(outcome).endsWith("Go|</A>")) << joined(outcome).toStdString();
    }
}

TEST_F(FontLinkWizard, RecentLinksAndAddresses)
{
    WriteFile(ini, "[LastLinks]\r\nnum=1\r\n1=/web/old.htm\r\n[Lastemails]\r\nnum=2\r\n1=a@x\r\n2=B@x\r\n");
    // Made once and used across the wizard calls and the later WriteFile calls. The checks
    // therefore rely on a read giving what the file holds at that moment.
    const TIniFile settings(ini);
    // Reads as many numbered entries as num says, starting at 1. A missing num counts as 0 and
    // gives an empty list.
    auto links = [&] {
        QStringList list;
        for (int i = 1; i <= settings.ReadInteger("LastLinks", "num", 0); ++i)
            list << settings.ReadString("LastLinks", QString::number(i), "");
        return list;
    };
    // A relative target is stored in full; the seeds are never stored unless chosen.
    ok("LINK", std::nullopt, [](QWidget &d) { type(d, "ComboBox5", "sub/new.htm"); });
    EXPECT_EQ(links(), QStringList({"/web/sub/new.htm", "/web/old.htm"}));
    ok("LINK", std::nullopt, [](QWidget &d) { type(d, "ComboBox5", "https://example.org/A"); });
    EXPECT_EQ(links(), QStringList({"https://example.org/A", "/web/sub/new.htm", "/web/old.htm"}));
    ok("LINK", std::nullopt, [](QWidget &d) { combo(d, "ComboBox5")->setCurrentIndex(0); });
    EXPECT_EQ(links(), QStringList({"http://", "https://example.org/A", "/web/sub/new.htm", "/web/old.htm"}));
    // An edit of the listed link moves it up.
    ok("LINK", "<a href=\"sub/new.htm\">x</a>", nullptr);
    EXPECT_EQ(links(), QStringList({"/web/sub/new.htm", "http://", "https://example.org/A", "/web/old.htm"}));

    // 51 links keep 50.
    QByteArray many = "[LastLinks]\r\nnum=50\r\n";
    for (int i = 1; i <= 50; ++i)
        many += QByteArray::number(i) + "=/web/" + QByteArray::number(i) + ".htm\r\n";
    WriteFile(ini, many);
    ok("LINK", std::nullopt, [](QWidget &d) { type(d, "ComboBox5", "/web/51.htm"); });
    const QStringList kept = links();
    ASSERT_EQ(kept.size(), 50);
    EXPECT_EQ(kept.first(), "/web/51.htm");
    EXPECT_EQ(kept.last(), "/web/49.htm");

    // The file is written anew because the long list above replaced it whole, the addresses
    // included.
    WriteFile(ini, "[Lastemails]\r\nnum=2\r\n1=a@x\r\n2=B@x\r\n");
    ok("EMAIL", std::nullopt, [](QWidget &d) { type(d, "Edit1", "b@x"); });
    // b@x matches the stored B@x in spite of the letter case. The entry moves to the front in its
    // old spelling and the count stays 2.
    EXPECT_EQ(settings.ReadString("Lastemails", "num", ""), "2");
    EXPECT_EQ(settings.ReadString("Lastemails", "1", ""), "B@x");
    EXPECT_EQ(settings.ReadString("Lastemails", "2", ""), "a@x");
    // The anchor keeps no list.
    ok("ANCHOR", std::nullopt, [](QWidget &d) { type(d, "Edit1", "z@x"); });
    EXPECT_EQ(settings.ReadString("Lastemails", "1", ""), "B@x");
}

TEST_F(FontLinkWizard, TheLastFontValuesComeBackForTheNextNewTag)
{
    WriteFile(ini, "[LastColors]\r\nnum=1\r\nc1=clRed\r\ncn1=red\r\n");
    QString first, last; // installed faces as the list names them
    ok("FONT", std::nullopt, [&](QWidget &d) {
        // itemText(0) and the last index below need at least one installed font.
        ASSERT_GT(combo(d, "ComboBox2")->count(), 0);
        first = combo(d, "ComboBox2")->itemText(0);
        last = combo(d, "ComboBox2")->itemText(combo(d, "ComboBox2")->count() - 1);
        type(d, "ComboBox1", "+2");
        // Index 1 is red, since "default" takes index 0 in the font modes.
        combo(d, "ColorComboBox1")->setCurrentIndex(1);
        combo(d, "ComboBox2")->setCurrentIndex(0);
        // This face is not in the list. It is stored as typed, yet the next new tag leaves the
        // field empty.
        type(d, "ComboBox3", "No Such Face 4711");
    });
    const TIniFile settings(ini);
    EXPECT_EQ(settings.ReadString("FontExpert", "lastcolorname", ""), "red");
    // The value is stored as clRed, the notation it had in the recent list, beside the separate
    // name.
    EXPECT_EQ(settings.ReadString("FontExpert", "lastcolor", ""), "clRed");
    EXPECT_EQ(settings.ReadString("FontExpert", "lastfont", ""), first);
    EXPECT_EQ(settings.ReadString("FontExpert", "lastfontalt", ""), "No Such Face 4711");

    call("FONT", std::nullopt, [&](QWidget &d) {
        EXPECT_EQ(textOf(d, "ComboBox1"), "+2");
        EXPECT_EQ(textOf(d, "ColorComboBox1"), "red");
        EXPECT_EQ(combo(d, "ColorComboBox1")->currentIndex(), 1);
        EXPECT_EQ(textOf(d, "ComboBox2"), first);
        EXPECT_EQ(textOf(d, "ComboBox3"), "") << "a face not installed is not selected";
    });
    // An edited tag shows its own values; the basefont keeps its own section.
    call("FONT", "<font size=5>", [](QWidget &d) { EXPECT_EQ(textOf(d, "ComboBox1"), "5"); });
    // Sizes are remembered per wizard: the +2 stored by the font wizard must not appear here.
    call("BASEFONT", std::nullopt, [](QWidget &d) { EXPECT_EQ(textOf(d, "ComboBox1"), ""); });

    // A remembered colour the list lacks joins it.
    WriteFile(ini, "[FontExpert]\r\nlastcolorname=#123456\r\nlastcolor=$00563412\r\nlastfont=" +
                       last.toLower().toUtf8() + "\r\n[ColorExpert]\r\nlastcolorname=teal\r\n");
    call("FONT", std::nullopt, [&](QWidget &d) {
        auto *colours = child<TColorComboBox>(d, "ColorComboBox1");
        EXPECT_EQ(colours->currentText(), "#123456");
        // The stored $00563412 has red 0x12, green 0x34 and blue 0x56, which is the colour named
        // #123456. The name and the number have to reach the list together.
        EXPECT_EQ(colours->ColorAt(colours->currentIndex()), 0x563412);
        // The name was stored in small letters and is found regardless of case. The field then
        // shows the installed spelling. The last family is used so that a fallback to the first
        // entry would be noticed, given more than one font.
        EXPECT_EQ(textOf(d, "ComboBox2"), last) << "the installed spelling";
    });
    const TWizardOutcome outcome = ok("COLOR", std::nullopt, [](QWidget &d) {
        auto *colours = child<TColorComboBox>(d, "ColorComboBox1");
        EXPECT_EQ(colours->currentText(), "teal");
        EXPECT_EQ(colours->ColorAt(colours->currentIndex()), 0xFFFFFF) << "no colour stored: white";
    });
    EXPECT_EQ(joined(outcome), "teal|");
    // OK stores the colour shown, so the white that stood in for the missing value is now written
    // out for teal.
    EXPECT_EQ(settings.ReadString("ColorExpert", "lastcolor", ""), "clWhite");
}

TEST_F(FontLinkWizard, APickedColourStandsBelowTheRecentOnesAndIsStored)
{
    for (const char *entry : {"FONT", "COLOR"}) {
        WriteFile(ini, twentyColours() + "[General]\r\nusecolorname=1\r\n");
        const bool color = std::string_view(entry) == "COLOR";
        const TWizardOutcome outcome = ok(entry, std::nullopt, [&](QWidget &d) {
            // Set up before the click, because the picker is modal and runs inside it. Set up
            // afterwards, the handler would come too late and the click would wait on an open
            // dialog.
            WhenModal([](QWidget &w) { return qobject_cast<QColorDialog *>(&w) != nullptr; },
                      [](QWidget &w) {
                          auto &picker = static_cast<QColorDialog &>(w);
                          picker.setCurrentColor(QColor(0x12, 0x34, 0x56));
                          picker.accept();
                      });
            Click(d, "Button5");
            auto *colours = child<TColorComboBox>(d, "ColorComboBox1");
            // The picked colour goes in after the first sixteen recent ones. That is index 16 in
            // the colour wizard and 17 in the font wizard, where "default" comes first.
            const int at = color ? 16 : 17;
            ASSERT_GT(colours->count(), at);
            EXPECT_EQ(colours->itemText(at), "#123456") << entry;
            EXPECT_EQ(colours->currentIndex(), at);
            EXPECT_EQ(colours->ColorAt(at), 0x563412);
            // A basic colour picked comes by its name; one listed already is only selected.
            WhenModal([](QWidget &w) { return qobject_cast<QColorDialog *>(&w) != nullptr; },
                      [](QWidget &w) {
                          auto &picker = static_cast<QColorDialog &>(w);
                          // The second pick goes in at the same place and moves #123456 one down.
                          // This explains the stored order below, red as number 17 and #123456 as
                          // number 18.
                          picker.setCurrentColor(QColor(0xFF, 0, 0));
                          picker.accept();
                      });
            Click(d, "Button5");
            EXPECT_EQ(colours->itemText(at), "red");
            WhenModal([](QWidget &w) { return qobject_cast<QColorDialog *>(&w) != nullptr; },
                      [](QWidget &w) { static_cast<QColorDialog &>(w).reject(); });
            Click(d, "Button5");
            EXPECT_EQ(colours->currentText(), "red") << "a cancelled pick changes nothing";
            // The twenty stored colours and the two picked ones make 22 entries, 23 with
            // "default". The cancelled pick adds none.
            EXPECT_EQ(colours->count(), (color ? 20 : 21) + 2);
        });
        EXPECT_EQ(joined(outcome), color ? QStringLiteral("red|") : QStringLiteral("<Font COLOR=\"red\">|</Font>"));
        const TIniFile settings(ini);
        // The count is 22 for both wizards because "default" is an entry of the list, not a colour
        // to store. The loop below looks for it under the section's other keys as well.
        EXPECT_EQ(settings.ReadString("LastColors", "num", ""), "22") << entry;
        EXPECT_EQ(settings.ReadString("LastColors", "cn17", ""), "red") << "below the first sixteen";
        EXPECT_EQ(settings.ReadString("LastColors", "cn18", ""), "#123456");
        EXPECT_EQ(settings.ReadString("LastColors", "c18", ""), "$00563412");
        for (const QString &key : settings.ReadSection("LastColors"))
            EXPECT_NE(settings.ReadString("LastColors", key, ""), "default");
        // The picker's custom colours share the section with the recent ones, so code that walks
        // its keys meets more than the numbered pairs.
        EXPECT_TRUE(settings.ReadString("LastColors", "CustCols", "").startsWith("ColorA=")) << entry;
    }
}

TEST_F(FontLinkWizard, F12ClearsTheFontPage)
{
    for (const char *entry : {"FONT", "COLOR", "LINK"})
        call(entry, "<font size=2 face=Arial color=red>", [&](QWidget &d) {
            // Without an active window there may be no focus widget for the key to go to.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            const bool link = std::string_view(entry) == "LINK";
            type(d, link ? "ComboBox5" : "ColorComboBox1", link ? "/web/x.htm" : "navy");
            // Sent to the widget with the focus, so the key has to work from inside a field and
            // not just on the dialog. The dialog itself is the fallback when nothing has the
            // focus.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_F12);
            // F12 belongs to the font page. On the link page the typed target must survive it.
            if (link) {
                EXPECT_EQ(textOf(d, "ComboBox5"), "/web/x.htm");
                return;
            }
            // Checked in the colour wizard too, where the size and face fields are hidden.
            for (const char *name : {"ComboBox1", "ComboBox2", "ComboBox3", "ComboBox4", "ColorComboBox1"})
                EXPECT_EQ(textOf(d, name), "") << entry << " " << name;
            // Clearing selects nothing rather than "default", so the index is -1 as for a fresh
            // tag.
            EXPECT_EQ(combo(d, "ColorComboBox1")->currentIndex(), -1);
        });
    // The button does the same, and OK then writes the bare tag.
    const TWizardOutcome outcome = ok("FONT", "<font size=2 face=Arial color=red>", [](QWidget &d) {
        // The tag handed in is an edited one, so the outcome is the bare start tag with no end
        // tag.
        Click(d, "Button3");
    });
    EXPECT_EQ(joined(outcome), "<Font>|");
}

TEST_F(FontLinkWizard, BrowsingForTheTarget)
{
    // A real folder is needed here, since the file dialog works on the disk; the /web paths of the
    // other tests are mere text.
    const QString web = dir.filePath(QStringLiteral("web"));
    ASSERT_TRUE(QDir().mkpath(web + QStringLiteral("/img")));
    WriteFile(web + QStringLiteral("/img/a.gif"), "GIF89a");
    WriteFile(web + QStringLiteral("/img/b.gif"), "GIF89a");
    WriteFile(ini, "[Filters]\r\nnum=2\r\n1=*.htm;*.html\r\n2=*.gif\r\n[FiltersDesc]\r\n1=Pages\r\n2=Pictures\r\n");
    // A typed relative target opens the dialog in that file's folder with the file selected. An
    // empty field opens it in the document's folder and preselects nothing.
    struct Row {
        QString typed, folder, preselected;
    } rows[] = {
        {"img/a.gif", web + "/img", web + "/img/a.gif"},
        {"", web, ""},
    };
    for (const Row &row : rows) {
        TWizardCallSpec spec = pelkor("LINK");
        // The document's path fixes the base for relative links. This test does not create the
        // file itself, just the folder it names.
        spec.DocumentFileName = web + QStringLiteral("/index.htm");
        const TWizardOutcome outcome = runExpert(spec, Named("TForm1"), [&](QWidget &d) {
            type(d, "ComboBox5", row.typed);
            // Set by the handler, so a button that opens no dialog fails the test instead of
            // skipping the checks inside.
            bool seen = false;
            WhenModal(Named("OpenDialog"), [&](QWidget &w) {
                auto &files = static_cast<QFileDialog &>(w);
                seen = true;
                EXPECT_EQ(files.directory().absolutePath(), row.folder);
                if (!row.preselected.isEmpty()) {
                    EXPECT_EQ(files.selectedFiles().value(0), row.preselected);
                }
                // The settings part patterns with semicolons while Qt's filters use blanks:
                // "*.htm;*.html" with the description Pages becomes "Pages (*.htm *.html)".
                EXPECT_EQ(files.nameFilters(), QStringList({"Pages (*.htm *.html)", "Pictures (*.gif)"}));
                // The picture must exist, because the dialog checks the file on accepting. accept
                // is protected in QFileDialog, so it is called by its name.
                files.selectFile(web + QStringLiteral("/img/b.gif"));
                // As the user's Open: the dialog checks the file and accepts.
                QMetaObject::invokeMethod(&files, "accept");
            });
            Click(d, "Button1");
            EXPECT_TRUE(seen);
            // The field shows the full path after browsing. It is made relative on OK, which gives
            // img/b.gif in the tag.
            EXPECT_EQ(textOf(d, "ComboBox5"), web + QStringLiteral("/img/b.gif"));
            Click(d, "OkBtn");
        });
        EXPECT_EQ(joined(outcome), "<A HREF=\"img/b.gif\">|</A>");
    }
}

TEST_F(FontLinkWizard, CancelAndTheCloseBoxWriteNothing)
{
    // Six wizards, two ways of leaving and two kinds of call give 24 runs.
    const QByteArray settings = twentyColours() + "[LastLinks]\r\nnum=1\r\n1=/web/a.htm\r\n[Lastemails]\r\nnum=0\r\n";
    for (const char *entry : {"FONT", "BASEFONT", "COLOR", "ANCHOR", "EMAIL", "LINK"})
        for (bool closeBox : {false, true})
            for (const std::optional<QString> &tag :
                 {std::optional<QString>(), std::optional<QString>("<a href=x.htm name=n size=2>x</a>")}) {
                // Written anew for each run, so the byte comparison below starts from the same
                // content and a change made by one run cannot show up in the next.
                WriteFile(ini, settings);
                const TWizardOutcome outcome = call(entry, tag, [&](QWidget &d) {
                    // The names come from all three pages. Fields hidden in the current mode are
                    // typed into as well, so changed values there must not be stored either.
                    for (const char *name : {"ComboBox1", "ColorComboBox1", "Edit1", "Edit2", "ComboBox5", "Edit5"})
                        type(d, name, "typed");
                    // close returns a bool and Click returns nothing, so the cast gives both
                    // branches the same type.
                    closeBox ? (void)d.close() : Click(d, "CancelBtn");
                });
                EXPECT_EQ(outcome.Result, -1) << entry;
                EXPECT_EQ(ReadFile(ini), settings) << entry;
                // The exchange file keeps the tag as it was handed over, ending in CR LF. For a
                // new tag there was none, and cancelling must not create one.
                EXPECT_EQ(ReadFile(exchange), tag ? tag->toUtf8() + "\r\n" : QByteArray("<missing>")) << entry;
            }
}

TEST_F(FontLinkWizard, TheTranslatedCaptionNamesTagSectionAndAttributes)
{
    // With this language the dictionary put beside the program in SetUp applies. The caption
    // Schrift comes from the harness's part of it, Leeren and Ziel from the added lines.
    WriteFile(ini, "[Options]\r\nLanguage=2\r\n");
    TWizardOutcome outcome = ok("FONT", std::nullopt, [](QWidget &d) {
        EXPECT_EQ(d.windowTitle(), "Schrift");
        EXPECT_EQ(child<QPushButton>(d, "Button3")->text(), "Leeren");
        type(d, "ComboBox1", "2");
    });
    EXPECT_EQ(joined(outcome), "<Schrift SIZE=\"2\">|</Schrift>");
    // The settings section is the dialog's caption with Expert added. In another language the
    // remembered values therefore live in a section of their own, and FontExpert stays empty.
    EXPECT_EQ(TIniFile(ini).ReadString("SchriftExpert", "lastsize", ""), "2");
    EXPECT_EQ(TIniFile(ini).ReadString("FontExpert", "lastsize", ""), "");

    outcome = ok("LINK", std::nullopt, [](QWidget &d) {
        type(d, "ComboBox5", "/web/x.htm");
        type(d, "ComboBox6", "_top");
    });
    // The attribute name is the translated caption "&Ziel:" without its marks. HREF does not come
    // from a caption and stays as it is.
    EXPECT_EQ(joined(outcome), "<A HREF=\"x.htm\" Ziel=\"_top\">|</A>");

    // The mode follows the translated caption too.
    call("EMAIL", std::nullopt, [](QWidget &d) {
        EXPECT_EQ(d.windowTitle(), "E-Mail-Verweis");
        // The subject field appears for mail alone, so its being visible proves that the mode was
        // recognised under the German title.
        EXPECT_TRUE(shown(d, "Edit3"));
        EXPECT_EQ(textOf(d, "Label6"), "E-Mail-&Adresse");
    });
}

TEST_F(FontLinkWizard, ARefusedSettingsWriteIsShownAndTheTagStillWritten)
{
    // A folder now stands where the settings file belongs, so writing to that path fails.
    ASSERT_TRUE(QDir().mkpath(ini));
    struct Row {
        const char *entry, *field, *expected;
    } rows[] = {
        {"FONT", "ComboBox1", "<Font SIZE=\"2\">|</Font>"},
        {"EMAIL", "Edit1", "<A HREF=\"mailto:2\">2|</A>"},
        {"LINK", "ComboBox5", "<A HREF=\"2\">|</A>"},
    };
    for (const Row &row : rows) {
        QString message;
        // This uses call and clicks OK itself, because the handler for the message has to be in
        // place before the click that brings it up.
        const TWizardOutcome outcome = call(row.entry, std::nullopt, [&](QWidget &d) {
            type(d, row.field, "2");
            WhenModal(IsMessageBox, [&](QWidget &box) {
                message = static_cast<QMessageBox &>(box).text();
                // The box blocks the wizard until it is closed. The tag is written once it goes
                // on, although the values could not be remembered.
                static_cast<QMessageBox &>(box).accept();
            });
            Click(d, "OkBtn");
        });
        EXPECT_TRUE(message.contains("Unable to write")) << row.entry << " " << message.toStdString();
        // The target "2" is already relative and is written unchanged. In the mail row it also
        // becomes the description.
        EXPECT_EQ(joined(outcome), row.expected);
    }
}

// A long colour history (the program writes 50, but the file is the user's):
// the list takes its first 50 names, a repeat in another letter case dropped.
// (How fast it reads is the benchmark's.)
TEST_F(FontLinkWizard, ALongColourHistoryFillsTheListWithItsFirstFifty)
{
    // Far more than the fifty the list takes, so a limit that does not hold shows at once in the
    // count.
    constexpr int count = 2000;
    QByteArray s = "[LastColors]\r\nnum=" + QByteArray::number(count) + "\r\n";
    // Entry 9 is named K7 and repeats entry 7 in another letter case. Its value 9 differs from 7,
    // which shows below which of the two was kept.
    for (int i = 1; i <= count; ++i)
        s += "c" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\ncn" + QByteArray::number(i) + "=" +
             (i == 9 ? QByteArray("K7") : "k" + QByteArray::number(i)) + "\r\n";
    WriteFile(ini, s);
    const TWizardOutcome outcome = ok("COLOR", std::nullopt, [&](QWidget &d) {
        auto *colours = child<TColorComboBox>(d, "ColorComboBox1");
        EXPECT_EQ(colours->count(), 50);
        // The look-up ignores letter case and finds k7 at index 6, as this wizard has no "default"
        // in front. The name and colour there are those of the earlier entry.
        EXPECT_EQ(colours->IndexOfName(QStringLiteral("K7")), 6);
        EXPECT_EQ(colours->NameAt(6), "k7");
        EXPECT_EQ(colours->ColorAt(6), 7);
        // With entry 9 dropped, the fifty places are filled from entries 1 to 51. Without the
        // repeat the last one would be k50.
        EXPECT_EQ(colours->NameAt(49), "k51");
        // A name beyond the fifty can still be typed and is written as it stands.
        type(d, "ColorComboBox1", QStringLiteral("k2000"));
    });
    EXPECT_EQ(joined(outcome), "k2000|");
}
