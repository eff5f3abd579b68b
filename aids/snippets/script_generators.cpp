/*
 * Builds the HTML and JavaScript that the snippet library inserts, as lists of lines that each say
 * whether the tag case setting applies to them. Generators that need user input turn empty input
 * away through refused(), which leaves both line lists empty; otherwise they fill AtCaret, InHead
 * or both, and some add a Note. Text for the scroller, ticker and marquee becomes part of a script
 * through JavaScriptStringLiteral(). BodyBackground() and FadeStartColour() give colours in the
 * form that FadeScript() writes into its calls. The functions keep no state between calls.
 */
#include "aids/snippets/script_generators.h"

#include "platform/hex_digit.h"
#include "platform/tag_attributes.h"
#include "platform/attribute_quotes.h"
#include "platform/translation.h"

#include <initializer_list>

namespace orv {

namespace {

// JavaScript is case-sensitive, so these lines are marked as not tag-cased; a changed letter in a
// name such as setTimeout would break the script.
TScriptLines plain(std::initializer_list<const char *> lines)
{
    TScriptLines out;
    for (const char *line : lines)
        out << TScriptLine{QString::fromUtf8(line), false};
    return out;
}

// For lines of markup, where the case of a tag name does not matter to HTML.
TScriptLine cased(const QString &text) { return TScriptLine{text, true}; }

// The message is translated here, so callers pass the untranslated text. AtCaret and InHead stay
// empty, and a filled Refusal is what tells the caller that nothing is to be written.
TGeneratedScript refused(const char *message)
{
    TGeneratedScript script;
    script.Refusal = Translate(QString::fromUtf8(message));
    return script;
}

// Expects the digits without the "#". Three-digit colours such as "fff" fail on the length, which
// keeps the fixed offsets used by BodyBackground() within the string.
bool isSixHexDigits(QStringView digits)
{
    if (digits.size() != 6)
        return false;
    for (QChar c : digits)
        if (HexDigitValue(c) < 0)
            return false;
    return true;
}

// The components are kept as text because they are copied as they stand into the generated script,
// where JavaScript reads "0xC0" as a number.
struct TNamedColour {
    const char *Name;
    const char *Red, *Green, *Blue;
};

// The sixteen colour names of HTML with their published values.
constexpr TNamedColour NamedColours[] = {
    {"black", "0x00", "0x00", "0x00"},   {"silver", "0xC0", "0xC0", "0xC0"}, {"gray", "0x80", "0x80", "0x80"},
    {"white", "0xFF", "0xFF", "0xFF"},   {"maroon", "0x80", "0x00", "0x00"}, {"red", "0xFF", "0x00", "0x00"},
    {"purple", "0x80", "0x00", "0x80"},  {"fuchsia", "0xFF", "0x00", "0xFF"}, {"green", "0x00", "0x80", "0x00"},
    {"lime", "0x00", "0xFF", "0x00"},    {"olive", "0x80", "0x80", "0x00"},  {"yellow", "0xFF", "0xFF", "0x00"},
    {"navy", "0x00", "0x00", "0x80"},    {"blue", "0x00", "0x00", "0xFF"},   {"teal", "0x00", "0x80", "0x80"},
    {"aqua", "0x00", "0xFF", "0xFF"},
};

// Gives three arguments of the script's fade() function, for example "0xff,0xcc,0x00".
QString joined(const TFadeColour &c) { return c.Red + u',' + c.Green + u',' + c.Blue; }

} // namespace

// Works through the source text one character at a time and never looks at its own output, so an
// added backslash is not escaped again. For example a"</b becomes "a\"<\/b", and JavaScript reads
// "\/" as a plain "/".
QString JavaScriptStringLiteral(const QString &text)
{
    QString out;
    // Room for the two quotes; escapes may make the string grow further.
    out.reserve(text.size() + 2);
    out += u'"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The backslash has to be escaped as well as the quote, or one at the end of the text
        // would escape the closing quote.
        if (c == u'\\' || c == u'"')
            out += u'\\';
        out += c;
        // "</" would end the script element in the middle of the literal.
        if (c == u'<' && i + 1 < text.size() && text[i + 1] == u'/')
            out += u'\\';
    }
    out += u'"';
    return out;
}

// Brings all line ends to "\n" and then splits. "a\r\nb\r" becomes "a\nb\n", loses its last line
// end and gives the two lines "a" and "b".
QStringList MemoLines(const QString &text)
{
    QString t = text;
    // The pairs go first; replacing single "\r" first would turn each pair into two line ends and
    // add an empty line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    // Splitting an empty string would give one empty line, whereas an empty field has none.
    if (t.isEmpty())
        return {};
    // Only one line end is removed, so "a\n\n" still gives "a" and an empty line, and "\n" alone
    // gives one empty line.
    if (t.endsWith(u'\n'))
        t.chop(1);
    return t.split(u'\n');
}

// Writes a selection list with a button at the caret, and into the head the jump() function that
// the button calls. The names URLJump and urls in the form are the ones the button's handler looks
// up, so they have to change together.
TGeneratedScript UrlSelectorScript(const QList<TUrlRow> &rows)
{
    TGeneratedScript script;
    bool first = true;
    TScriptLines options;
    for (const TUrlRow &row : rows) {
        // A row with only one of the two fields filled is kept; only a wholly blank one is passed
        // over.
        if (row.Description.isEmpty() && row.Url.isEmpty())
            continue;
        options << cased((first ? QStringLiteral("<OPTION SELECTED VALUE=") : QStringLiteral("<OPTION VALUE=")) +
                         QuotedAttributeValue(row.Url) + u'>' + row.Description);
        // Cleared after a row was written, not after the first row seen, so that SELECTED goes to
        // the first option even when blank rows come before it.
        first = false;
    }
    // Tests the options rather than the rows, so a list of nothing but blank rows is refused too.
    if (options.isEmpty())
        return refused("No URLs or descriptions specified.");
    script.AtCaret << cased(QStringLiteral("<FORM NAME=\"URLJump\">"))
                   << cased(QStringLiteral(
                          "<SELECT NAME=\"urls\" onChange=\"window.status=this.options[this.selectedIndex].text\">"))
                   << options << cased(QStringLiteral("</SELECT>"))
                   << cased(QStringLiteral("<INPUT VALUE=\"Jump\" TYPE=\"button\" onClick=\"jump "
                                           "(document.URLJump.urls.options[urls.selectedIndex].value)\"><BR>"))
                   << cased(QStringLiteral("</FORM>"));
    script.InHead << cased(QStringLiteral("  <script language=\"JavaScript\">"))
                  << plain({"  <!--", "  function jump (page) {", "  window.location = page;", "  }", "  //-->"})
                  << cased(QStringLiteral("  </script>"));
    return script;
}

// Milliseconds between two steps of the scroller, so a smaller number scrolls faster. Index 2 and
// any index out of range give the middle value of 50.
int ScrollerDelay(int speedIndex)
{
    switch (speedIndex) {
    case 4:
        return 10;
    case 3:
        return 30;
    case 1:
        return 70;
    case 0:
        return 90;
    default:
        return 50;
    }
}

// The script redraws the status bar on each timer tick with one blank fewer before the message.
// Once pos is negative it cuts that many characters off the front instead, and after the whole
// message has gone it starts again at POSITION. A message of 5 characters runs from pos 100 down
// to -5, which is 106 ticks, or 5.3 seconds at a delay of 50.
TGeneratedScript ScrollerScript(const QString &text, int speedIndex)
{
    if (text.isEmpty())
        return refused("No text specified.");
    TGeneratedScript script;
    // The order of these lines matters: statusMessageObject() reads MESSAGE, POSITION and DELAY
    // when it runs, so the three variables have to be written before the line that creates the
    // scroll object.
    script.InHead << cased(QStringLiteral("<SCRIPT LANGUAGE=\"JavaScript\">"))
                  << plain({"<!--",
                            "// Start this script with onLoad=\"scroller()\" in the body tag.",
                            "// It scrolls the message in the browser's status bar; POSITION is",
                            "// how many blanks stand before it when it starts.",
                            "function statusMessageObject() {",
                            "  this.msg = MESSAGE;",
                            "  this.out = \" \";",
                            "  this.pos = POSITION;",
                            "  this.delay = DELAY;",
                            "  this.i = 0;",
                            "  this.reset = clearMessage;",
                            "}",
                            "function clearMessage() {",
                            "  this.pos = POSITION;",
                            "}"})
                  << TScriptLine{QStringLiteral("var POSITION = 100")}
                  << TScriptLine{QStringLiteral("var DELAY    = ") + QString::number(ScrollerDelay(speedIndex))}
                  << TScriptLine{QStringLiteral("var MESSAGE  = ") + JavaScriptStringLiteral(text)}
                  << plain({"var scroll = new statusMessageObject();",
                            "function scroller() {",
                            "  for (scroll.i = 0; scroll.i < scroll.pos; scroll.i++) {",
                            "    scroll.out += \" \";",
                            "  }",
                            "  if (scroll.pos >= 0)",
                            "    scroll.out += scroll.msg;",
                            "  else",
                            "    scroll.out = scroll.msg.substring(-scroll.pos, scroll.msg.length);",
                            "  window.status = scroll.out;",
                            "  scroll.out = \" \";",
                            "  scroll.pos--;",
                            "  if (scroll.pos < -(scroll.msg.length)) {",
                            "    scroll.reset();",
                            "  }",
                            "  setTimeout(\"scroller()\", scroll.delay);",
                            "}",
                            "//-->"})
                  << cased(QStringLiteral("</SCRIPT>"));
    script.Note = Translate(QStringLiteral("Active this Javascript by inserting onLoad=\"scroller()\" in the body tag."));
    return script;
}

// Counts lines as MemoLines() does, so line ends add nothing to the length. Empty text gives 0.
int LongestLineLength(const QString &text)
{
    qsizetype longest = 0;
    for (const QString &line : MemoLines(text))
        longest = qMax(longest, line.size());
    return int(longest);
}

// The script types one line at a time into the field, with "_" as a cursor. For "ab" it shows "_",
// "a_" and "ab_" at steps of 50 ms, then waits a second and takes the next line, going back to the
// first after the last.
TGeneratedScript TickerScript(const QString &text, int width)
{
    if (text.isEmpty())
        return refused("No ticker text specified.");
    TGeneratedScript script;
    // The names tickform and tickfield are used again by the script in the head, which finds the
    // field through them.
    script.AtCaret << cased(QStringLiteral("<form name=\"tickform\"><input type=text name=\"tickfield\" size=") +
                            QString::number(width) + QStringLiteral("></form>"));
    script.InHead << cased(QStringLiteral("<script language=\"JavaScript\">"))
                  << plain({"<!--", "// Start this script with onLoad=\"textticker()\" in the body tag.",
                            "// It types each line into the field, then waits and goes on with the next.",
                            "var tl = new Array("});
    // A JavaScript string in double quotes cannot run over a line end, so the text is split and
    // each line becomes one array element. As the text is not empty there is at least one line,
    // which keeps the script's "% tl.length" from dividing by zero.
    const QStringList lines = MemoLines(text);
    // A comma follows each element but the last, as one more would leave a stray comma before the
    // closing bracket.
    for (qsizetype i = 0; i < lines.size(); ++i)
        script.InHead << TScriptLine{JavaScriptStringLiteral(lines[i]) +
                                      (i + 1 < lines.size() ? QStringLiteral(",") : QString())};
    script.InHead << plain({");",
                            "var tickline = 0;",
                            "var tickpos = 0;",
                            "function textticker() {",
                            "  var line = tl[tickline];",
                            "  document.tickform.tickfield.value = line.substring(0, tickpos) + \"_\";",
                            "  if (tickpos++ < line.length) {",
                            "    setTimeout(\"textticker()\", 50);",
                            "  } else {",
                            "    tickpos = 0;",
                            "    tickline = (tickline + 1) % tl.length;",
                            "    setTimeout(\"textticker()\", 1000);",
                            "  }",
                            "}",
                            "//-->"})
                  << cased(QStringLiteral("</script>"));
    // This note has always been shown as it stands, whatever the language.
    script.Note = QString::fromUtf8("Activate this Javascript by inserting \u00B4onLoad=\"textticker()\"\u00B4 in the body tag.");
    return script;
}

// The script repeats the padded text in msg and shows a window of it that moves on by one
// character every 100 ms. action() is written for the page's author to call; it stops the timer or
// starts the movement again.
TGeneratedScript MarqueeScript(const QString &text, int width)
{
    if (text.isEmpty())
        return refused("No marquee text specified.");
    TGeneratedScript script;
    script.AtCaret << cased(QStringLiteral("<form name=\"marqueeform\"><input type=\"text\" name=\"marquee\" size=\"") +
                            QString::number(width) + QStringLiteral("\"></form>"));
    // The wrap limit belongs to the padding: 21 blanks before the text and 13 after it make the 34
    // added to its length. With the blank between two copies, msg repeats every length + 35
    // characters, and positions 0 to length + 34 cover that once, so the jump back to 0 does not
    // show. For 6 characters the period is 41 and the positions run from 0 to 40. Changing the
    // padding means changing the 34 as well.
    script.InHead << cased(QStringLiteral("<script language=\"JavaScript\">"))
                  << plain({"<!--", "// Start this script with onLoad=\"marquee()\" in the body tag;",
                            "// action() pauses the marquee and lets it run on.", "var timerID = null;",
                            "var timerRunning = false;", "var id = 0;", "var pause = 0;", "var position = 0;",
                            "function marquee() {", "  var i, k;"})
                  << TScriptLine{QStringLiteral("  var text = \"                     \" + ") +
                                 JavaScriptStringLiteral(text) + QStringLiteral(" + \"             \";")}
                  << plain({"  var msg = text;", "  k = Math.floor(75 / text.length) + 1;",
                            "  for (i = 0; i < k; i++) msg += \" \" + text;",
                            "  document.marqueeform.marquee.value = msg.substring(position, position + 120);",
                            "  position++;"})
                  << TScriptLine{QStringLiteral("  if (position > ") + QString::number(text.size() + 34) +
                                 QStringLiteral(") position = 0;")}
                  << plain({"  id = setTimeout(\"marquee()\", 1000 / 10);", "  timerID = id;", "  timerRunning = true;",
                            "}", "function action() {", "  if (!pause) {", "    clearTimeout(id);",
                            "    timerRunning = false;", "    pause = 1;", "  } else {", "    pause = 0;",
                            "    marquee();", "  }", "}", "//-->"})
                  << cased(QStringLiteral("</script>"));
    return script;
}

// Finds the value in the split tag, strips blanks and quotes, and then reads it as hex digits or
// as a name. For example bgcolor="#FFCC00" gives 0xff, 0xcc and 0x00. An empty result means a
// value that could not be read, which differs from having no bgcolor at all.
std::optional<TFadeColour> BodyBackground(const QString &bodyTag)
{
    QStringList attributes;
    SplitTagAttributes(bodyTag, attributes);
    QString value;
    // Needed besides value, because "bgcolor=" with nothing after it is present but unreadable and
    // must not count as white.
    bool found = false;
    // The loop does not stop at a match, so a later bgcolor replaces an earlier one.
    for (const QString &a : std::as_const(attributes)) {
        if (a.toLower().startsWith(QStringLiteral("bgcolor="))) {
            // 8 is the length of "bgcolor=".
            value = a.mid(8);
            found = true;
        }
    }
    if (!found)
        return TFadeColour{QStringLiteral("255"), QStringLiteral("255"), QStringLiteral("255")};
    value = value.trimmed();
    // Either quote may stand around the value.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    // The names in the table are in lower case, so the value has to be as well. The second trim
    // removes blanks that stood inside the quotes.
    value = value.toLower().trimmed();
    if (value.startsWith(u'#')) {
        // Checked before the digits are cut out in pairs, so that each component has exactly two.
        if (!isSixHexDigits(QStringView(value).mid(1)))
            return std::nullopt;
        return TFadeColour{QStringLiteral("0x") + value.mid(1, 2), QStringLiteral("0x") + value.mid(3, 2),
                           QStringLiteral("0x") + value.mid(5, 2)};
    }
    for (const TNamedColour &c : NamedColours)
        if (value == QLatin1StringView(c.Name))
            return TFadeColour{QString::fromLatin1(c.Red), QString::fromLatin1(c.Green), QString::fromLatin1(c.Blue)};
    return std::nullopt;
}

// Any other value of startKind also gives black.
TFadeColour FadeStartColour(int startKind)
{
    const QString component = startKind == 1 ? QStringLiteral("255") : startKind == 2 ? QStringLiteral("180")
                                                                                       : QStringLiteral("0");
    return TFadeColour{component, component, component};
}

// Writes the same two colours into fadein() and fadeout() in opposite order. Each call passes
// seven arguments: three start components, three end components and the step count, which is taken
// from speed unchanged. The script's loop runs from 0 to step inclusive, so it sets step + 1
// colours, the first being the start and the last the end.
TGeneratedScript FadeScript(const TFadeColour &start, const TFadeColour &end, const QString &speed)
{
    TGeneratedScript script;
    // The script's hex() limits a component to 0 to 255 and writes it as two digits; 180 gives 11
    // and 4, hence "b4". The call of fadein() is written as a comment, so the page does not fade
    // in until the user uncomments it.
    script.InHead << cased(QStringLiteral("<script language=\"JavaScript\">"))
                  << plain({"<!--",
                            "// Fades the page in: uncomment the call of fadein() at the end. Add",
                            "// onUnLoad=\"fadeout()\" to the body tag to fade it out when it is left.",
                            "function makearray(n) {",
                            "  this.length = n;",
                            "  for (var i = 1; i <= n; i++)",
                            "    this[i] = 0;",
                            "  return this;",
                            "}",
                            "var hexa = new makearray(16);",
                            "for (var i = 0; i < 10; i++)",
                            "  hexa[i] = i;",
                            "hexa[10] = \"a\"; hexa[11] = \"b\"; hexa[12] = \"c\";",
                            "hexa[13] = \"d\"; hexa[14] = \"e\"; hexa[15] = \"f\";",
                            "function hex(i) {",
                            "  if (i < 0)",
                            "    return \"00\";",
                            "  else if (i > 255)",
                            "    return \"ff\";",
                            "  else",
                            "    return \"\" + hexa[Math.floor(i / 16)] + hexa[i % 16];",
                            "}",
                            "function setbgColor(r, g, b) {",
                            "  document.bgColor = \"#\" + hex(r) + hex(g) + hex(b);",
                            "}",
                            "function fade(sr, sg, sb, er, eg, eb, step) {",
                            "  for (var i = 0; i <= step; i++) {",
                            "    setbgColor(",
                            "      Math.floor(sr * ((step - i) / step) + er * (i / step)),",
                            "      Math.floor(sg * ((step - i) / step) + eg * (i / step)),",
                            "      Math.floor(sb * ((step - i) / step) + eb * (i / step)));",
                            "  }",
                            "}",
                            "// Usage: fadein() fades from the start colour to the page's background,",
                            "// fadeout() back again; the last number is the number of steps.",
                            "function fadein() {"})
                  << TScriptLine{QStringLiteral("  fade(") + joined(start) + QStringLiteral(", ") + joined(end) +
                                 QStringLiteral(", ") + speed + QStringLiteral(");")}
                  << plain({"}", "function fadeout() {"})
                  << TScriptLine{QStringLiteral("  fade(") + joined(end) + QStringLiteral(", ") + joined(start) +
                                 QStringLiteral(", ") + speed + QStringLiteral(");")}
                  << plain({"}", "// fadein()", "//-->"}) << cased(QStringLiteral("</script>"));
    script.Note = Translate(QStringLiteral("To activate the fadein effect uncomment the last line in the script. "
                                           "For the fadeout effect add onUnLoad=\"fadeout()\" to the body tag."));
    return script;
}

// showtime() writes the date and sets a timer for itself every second. startclock() calls
// stopclock() first, so starting the clock twice does not leave two timers running.
TGeneratedScript TimeDateScript()
{
    TGeneratedScript script;
    script.AtCaret << cased(QStringLiteral(
        "<form name=\"clock\" onSubmit=\"0\"><input type=\"text\" name=\"IN\" size=20 value=\"\"></form>"));
    script.InHead << cased(QStringLiteral("<script language=\"JavaScript\">"))
                  << plain({"<!--",
                            "// Start this script with onLoad=\"startclock()\" in the body tag.",
                            "var timerID = null;",
                            "var timerRunning = false;",
                            "function stopclock() {",
                            "  if (timerRunning)",
                            "    clearTimeout(timerID);",
                            "  timerRunning = false;",
                            "}",
                            "function startclock() {",
                            "  stopclock();",
                            "  showtime();",
                            "}",
                            "function showtime() {",
                            "  document.clock.IN.value = new Date();",
                            "  timerID = setTimeout(\"showtime()\", 1000);",
                            "  timerRunning = true;",
                            "}",
                            "//-->"})
                  << cased(QStringLiteral("</script>"));
    return script;
}

// Wraps every character in a FONT element of its own, with either a colour or a size. Colours go
// round the list in order, while sizes rise and fall between the two limits.
TGeneratedScript TextEffectsScript(const QString &text, bool colourVariation, int lowSize, int highSize)
{
    if (text.isEmpty())
        return refused("Please enter the text you want the effect apply to.");
    static const char *const colours[] = {"Red",     "Purple", "Yellow", "Navy", "Fuchsia",
                                          "Aqua",    "Olive",  "Lime",   "Blue", "Maroon"};
    // Taken from the array, so that adding a colour needs no other change.
    constexpr int colourCount = int(std::size(colours));
    // A blank keeps the colour of the character before it; the first one is red.
    int nonBlanks = 0;
    int size = lowSize;
    int step = 1;
    QString out;
    for (QChar c : text) {
        // Only characters other than a blank move the count on. "ab c" gives Red, Purple, Purple,
        // Yellow, and the eleventh non-blank character is Red again. The qMax keeps the index from
        // becoming -1 when the text begins with a blank.
        const int colour = (c == u' ' ? qMax(0, nonBlanks - 1) : nonBlanks++) % colourCount;
        if (colourVariation)
            out += QStringLiteral("<FONT COLOR=\"") + QLatin1StringView(colours[colour]) + QStringLiteral("\">");
        else
            out += QStringLiteral("<FONT SIZE=\"") + QString::number(size) + QStringLiteral("\">");
        out += c;
        out += QStringLiteral("</FONT>");
        // Sizes 1 to 3 give 1, 2, 3, 2, 1, 2 and so on. Without a range to move in, every
        // character keeps lowSize. A blank is written in the current size but does not use up a
        // step.
        if (c != u' ' && highSize > lowSize) {
            size += step;
            if (size >= highSize)
                step = -1;
            else if (size <= lowSize)
                step = 1;
        }
    }
    TGeneratedScript script;
    script.AtCaret << cased(out);
    return script;
}

} // namespace orv
