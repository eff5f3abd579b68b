#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_messages.h"
#include "editor/scheme/scheme_font.h"

#include <QBuffer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Styles: 0 black on white; 1 bold in red 64, green 128, blue 255; 2 italic and
// underlined in the system highlight colour on yellow; 3 bold with the default
// foreground (style 0's). Token t shows in style t.
void SetUpStyles(TSM_Settings &settings)
{
    auto style = [&](int index, quint8 fontStyle, orv::TColor fore, orv::TColor back, bool defaultFore) {
        TStyleRecord s;
        s.FontStyle = fontStyle;
        s.Foreground = fore;
        s.Background = back;
        s.DefaultForeground = defaultFore ? 1 : 0;
        s.Defined = 1;
        settings.SetStyle(index, s);
        settings.SetTokenStyle(index, quint8(index));
    };
    style(0, 0, orv::RGBColor(0, 0, 0), orv::RGBColor(255, 255, 255), false);
    style(1, fsBold, orv::RGBColor(64, 128, 255), orv::RGBColor(255, 255, 255), false);
    style(2, fsItalic | fsUnderline, orv::clHighlight, orv::RGBColor(255, 255, 0), false);
    style(3, fsBold, orv::RGBColor(1, 2, 3), orv::RGBColor(255, 255, 255), true);
}

// Style bytes from a string of digits, one per character of the row.
void SetRowStyles(TSyntaxEditor &editor, int row, const char *digits)
{
    std::vector<quint8> bytes;
    for (const char *p = digits; *p; ++p)
        bytes.push_back(quint8(*p - '0'));
    ASSERT_EQ(int(bytes.size()), editor.Store().RowLength(row)) << row;
    editor.Store().SetRowStyles(row, bytes.data());
}

struct TExportFixture {
    TSyntaxEditor Editor;
    TExportFixture()
    {
        Editor.resize(500, 300);
        SetUpStyles(Editor.Settings());
        Editor.setFont(QFont(QStringLiteral("Mono & <Co>"), 10));
        Editor.FileIO().TitleFileName = QStringLiteral("/tmp/a&b<\"c\">.htm");
    }
    void Load(const QString &text) { EditorMsg::SetText(Editor, &text); }
    QByteArray Export(int format)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EditorMsg::SaveStream(Editor, format, buffer);
        return buffer.data();
    }
};

// The date line names today, the generator line the program's version.
QByteArray WithoutDateAndVersion(QByteArray html)
{
    const QRegularExpression date(QStringLiteral("<META NAME=\"Date\" CONTENT=\"[^\"]*\">"));
    const QRegularExpression version(QStringLiteral("(CONTENT=\"Orvane HTML )[0-9]+(\\.[0-9]+)*\""));
    return QString::fromLatin1(html)
        .replace(date, QStringLiteral("<DATE>"))
        .replace(version, QStringLiteral("\\1<VERSION>\""))
        .toLatin1();
}

QByteArray HighlightRgb(const TSyntaxEditor &editor, bool html)
{
    const orv::TColor c = orv::ColorToRGB(orv::clHighlight, editor.palette());
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    if (html)
        return QByteArray::number((r << 16) | (g << 8) | b, 16).rightJustified(6, '0');
    return "\\red" + QByteArray::number(r) + "\\green" + QByteArray::number(g) + "\\blue" + QByteArray::number(b)
           + ";";
}

// Row 0 holds what HTML escapes, row 1 what RTF escapes, row 2 has no style bytes.
const QString StyledText = QString::fromUtf16(u"a&b <x> \"q\"\t\u00a0\u00e9\u20ac\U0001F600\x01\u00ff\r"
                                              u"bold ital'{\\}\x0c\r"
                                              u"end");
const char *const StyledRow0 = "00001110000000000000";
const char *const StyledRow1 = "111112222333330";

} // namespace

TEST(SyntaxEditorExport, GoldenHtmlOfAStyledText)
{
    TExportFixture f;
    f.Load(StyledText);
    ASSERT_EQ(f.Editor.Store().RowCount(), 3);
    SetRowStyles(f.Editor, 0, StyledRow0);
    SetRowStyles(f.Editor, 1, StyledRow1);
    f.Editor.SelectAll();
    const QByteArray html = f.Export(4);
    const QByteArray expected = QByteArray(
        "<HTML><HEAD>\r\n"
        "<META NAME=\"GENERATOR\" CONTENT=\"Orvane HTML <VERSION>\">\r\n"
        "<TITLE>/tmp/a&amp;b&lt;&quot;c&quot;&gt;.htm</TITLE>\r\n"
        "<DATE>\r\n"
        "</HEAD>\r\n"
        "<BODY TEXT=\"#000000\" BGCOLOR=\"#ffffff\">\r\n"
        "<PRE><FONT FACE=\"Mono &amp; &lt;Co&gt;\">\r\n")
        + "a&amp;b </FONT><FONT COLOR=\"#4080ff\"><B>&lt;x&gt;</FONT><FONT COLOR=\"#000000\"></B>"
        " &quot;q&quot;&nbsp;&nbsp;&#233;&#8364;&#128512;&#255;\r\n"
        "</FONT><FONT COLOR=\"#4080ff\"><B>bold </FONT><FONT COLOR=\"#" + HighlightRgb(f.Editor, true)
        + "\"></B><I><U>ital</FONT><FONT COLOR=\"#000000\"><B></I></U>'{\\}</B>\r\n"
        "end\r\n"
        "</PRE></FONT></BODY></HTML>\r\n";
    EXPECT_EQ(WithoutDateAndVersion(html), expected);
    EXPECT_TRUE(html.contains("<META NAME=\"Date\" CONTENT=\""));
    for (const char c : html)
        EXPECT_TRUE(uchar(c) < 128) << int(uchar(c));
}

TEST(SyntaxEditorExport, GoldenRtfOfAStyledText)
{
    TExportFixture f;
    f.Load(StyledText);
    SetRowStyles(f.Editor, 0, StyledRow0);
    SetRowStyles(f.Editor, 1, StyledRow1);
    f.Editor.SelectAll();
    const QByteArray rtf = f.Export(2);
    const QByteArray expected =
        "{\\rtf1 \\deff1{\\fonttbl {\\f1 \\fnil\\fcharset1 Mono & <Co>;}}\r\n"
        "{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red64\\green128\\blue255;"
        + HighlightRgb(f.Editor, false) + "\\red255\\green255\\blue0;}\r\n"
        "{\\f1\\fs20\\cf0\\cb1 "
        "a&b \\b1 \\cf2 <x>\\b0 \\cf0  \"q\"\\tab \\'a0\\'e9\\u8364?\\u-10179?\\u-8704?\\'01\\'ff\\line \r\n"
        "\\b1 \\cf2 bold \\b0 \\i1 \\ul1 \\cf3 \\cb4 ital\\b1 \\i0 \\ul0 \\cf0 \\cb1 \\'27\\{\\\\\\}\\page \\b0 \\line \r\n"
        "end\r\n"
        "}}";
    EXPECT_EQ(rtf, expected);
}

// The frame of an empty selection; a selection that ends inside a row; an
// unstyled row of 300 characters; a wrapped line has no inner breaks.
TEST(SyntaxEditorExport, SelectionsAndRowsAsTheyAreWritten)
{
    TExportFixture f;
    f.Load(QStringLiteral("abcdef\rghi"));
    f.Editor.SetSelection(2, 2, true);
    const QByteArray emptyHtml = f.Export(4);
    EXPECT_TRUE(emptyHtml.endsWith("<PRE><FONT FACE=\"Mono &amp; &lt;Co&gt;\">\r\n\r\n</PRE></FONT></BODY></HTML>\r\n"))
        << emptyHtml.constData();
    EXPECT_TRUE(f.Export(2).endsWith("\\cf0\\cb1 \r\n}}"));

    f.Editor.SetSelection(1, 4, true);
    EXPECT_TRUE(f.Export(4).contains("\">\r\nbcd\r\n</PRE>"));
    EXPECT_TRUE(f.Export(2).endsWith("\\cb1 bcd\r\n}}"));
    // Up to and including a CR: the line once, no empty line after it.
    f.Editor.SetSelection(0, 7, true);
    EXPECT_TRUE(f.Export(4).contains("\">\r\nabcdef\r\n</PRE>"));

    const QString long300(300, u'x');
    f.Load(long300);
    f.Editor.SelectAll();
    EXPECT_TRUE(f.Export(4).contains("\r\n" + long300.toLatin1() + "\r\n</PRE>"));

    // A line of 5,000 characters is three rows; wrapped, many more.
    QString words;
    while (words.size() < 5000)
        words += QStringLiteral("word ");
    f.Load(words);
    f.Editor.SetWordWrap(true);
    ASSERT_GT(f.Editor.Store().RowCount(), 3);
    f.Editor.SelectAll();
    const QByteArray html = f.Export(4);
    const qsizetype body = html.indexOf("\">\r\n", html.indexOf("<PRE>")) + 4;
    EXPECT_EQ(html.mid(body), words.toLatin1() + "\r\n</PRE></FONT></BODY></HTML>\r\n");
    const QByteArray rtf = f.Export(2);
    EXPECT_EQ(rtf.mid(rtf.indexOf("\\cb1 ") + 5), words.toLatin1() + "\r\n}}");
}

// Colours come from the settings as painting takes them: a style's default
// foreground is style 0's, and style 0's default colours are the system's.
TEST(SyntaxEditorExport, DefaultColoursResolveToTheSystemColours)
{
    TExportFixture f;
    TStyleRecord s0 = f.Editor.Settings().GetStyle(0);
    s0.DefaultForeground = 1;
    s0.DefaultBackground = 1;
    f.Editor.Settings().SetStyle(0, s0);
    f.Load(QStringLiteral("ab"));
    SetRowStyles(f.Editor, 0, "03");
    f.Editor.SelectAll();
    const orv::TColor text = orv::ColorToRGB(orv::clWindowText, f.Editor.palette());
    const orv::TColor window = orv::ColorToRGB(orv::clWindow, f.Editor.palette());
    auto hex = [](orv::TColor c) {
        const int v = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        return QByteArray::number(v, 16).rightJustified(6, '0');
    };
    const QByteArray html = f.Export(4);
    EXPECT_TRUE(html.contains("<BODY TEXT=\"#" + hex(text) + "\" BGCOLOR=\"#" + hex(window) + "\">"));
    // Style 3 takes style 0's resolved foreground: no colour change, only bold.
    EXPECT_TRUE(html.contains("\">\r\na<B>b\r\n</PRE>")) << html.constData();
}

// Saving in the HTML and RTF formats writes the whole text, whatever is selected.
TEST(SyntaxEditorExport, SaveToStreamWritesTheWholeTextInTheRichFormats)
{
    TExportFixture f;
    f.Load(QStringLiteral("one\rtwo"));
    f.Editor.SetSelection(1, 2, true);
    for (const TSaveFormat format : {sfHTML, sfRTF}) {
        f.Editor.SetSaveFormat(format);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        f.Editor.SaveToStream(&buffer);
        const QByteArray bytes = buffer.data();
        EXPECT_TRUE(bytes.contains(format == sfHTML ? "one\r\ntwo\r\n" : "one\\line \r\ntwo\r\n")) << bytes.constData();
        EXPECT_EQ(f.Editor.SelStart(), 1);
        EXPECT_EQ(f.Editor.SelLength(), 1);
    }
}

// A page of megabytes goes to the stream in pieces; the bytes are those of the
// page made whole.
TEST(SyntaxEditorExport, AStreamGetsTheSameBytesInPieces)
{
    TExportFixture f;
    QString text;
    for (int i = 0; text.size() < 1500000; ++i)
        text += QStringLiteral("<p>row %1 & \"more\" caf\u00e9</p>\r").arg(i);
    f.Load(text);
    f.Editor.SetSelection(0, f.Editor.Store().CharCount(), true);
    for (const int format : {4, 2}) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (format == 4)
            f.Editor.ExportHTML(buffer);
        else
            f.Editor.ExportRTF(buffer);
        // A save holds the page whole before it writes it.
        f.Editor.SetSaveFormat(format == 4 ? sfHTML : sfRTF);
        QBuffer whole;
        whole.open(QIODevice::WriteOnly);
        f.Editor.SaveToStream(&whole);
        EXPECT_EQ(buffer.data(), whole.data()) << format;
        EXPECT_GT(buffer.data().size(), 1500000) << format;
    }
}
