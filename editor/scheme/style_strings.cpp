// Style strings: writing the tagged form, reading it and the older positional forms.
#include "editor/scheme/style_strings.h"

#include "editor/scheme/scheme_settings.h"
#include "editor/text/syntax_editor_error.h"
#include "editor/text/tab_columns.h"

#include <iterator>
#include <limits>

namespace {

// Eight characters, with the version digit at index 6. Both readers therefore start at position 8.
const QString kHeader = QStringLiteral("Kavrin6:");
// readTagged has no test for this mark. It sees an empty tag before the first "#", then no digits
// and an "E" where the second "#" belongs, and stops there.
const QString kEnd = QStringLiteral("#END#");

// The reading stops here and keeps what it read: a cut-off or unreadable rest.
struct TStopReading {};

[[noreturn]] void invalidData()
{
    throw ESyntaxEditor(QString::fromLatin1(SInvalidStyleString));
}

QString effectsText(const TSM_Settings &settings)
{
    int defined = 0;
    // The count goes in front of the entries, so it takes a pass of its own.
    for (int k = 0; k < TSM_Settings::StyleCount; ++k)
        defined += settings.GetStyle(k).Defined ? 1 : 0;
    // All 256 defined are counted as 256, so that the last one is read back.
    QString out = QString::number(defined);
    if (defined > 0)
        out += u',';
    for (int k = 0; k < TSM_Settings::StyleCount; ++k) {
        const TStyleRecord style = settings.GetStyle(k);
        if (!style.Defined)
            continue;
        // An entry is index, foreground, background, then flag letters and ";". Bold style 3 with
        // foreground 255 on white is written as "3,255,16777215,B;". The Hotspot flag has no
        // letter and is not written.
        out += QString::number(k) + u',' + QString::number(style.Foreground) + u','
               + QString::number(style.Background) + u',';
        if (style.DefaultBackground)
            out += u'X';
        if (style.DefaultForeground)
            out += u'Y';
        if (style.FontStyle & fsBold)
            out += u'B';
        if (style.FontStyle & fsItalic)
            out += u'I';
        if (style.FontStyle & fsUnderline)
            out += u'U';
        out += u';';
    }
    return out;
}

// The letters of the LNE value. storeTagged looks for each letter anywhere in the value, so their
// order does not matter there.
QString fontStyleLetters(quint8 style)
{
    QString out;
    if (style & fsItalic)
        out += u'I';
    if (style & fsBold)
        out += u'B';
    if (style & fsUnderline)
        out += u'U';
    if (style & fsStrikeOut)
        out += u'S';
    return out;
}

TTabColumnArray tabColumns(const TSM_Settings &settings)
{
    TTabColumnArray columns{};
    for (int k = 0; k < TSM_Settings::TabColumnCount; ++k)
        columns[size_t(k)] = settings.GetTabColumn(k);
    return columns;
}

void setTabColumns(TSM_Settings &settings, const TTabColumnArray &columns)
{
    for (int k = 0; k < TSM_Settings::TabColumnCount; ++k)
        settings.SetTabColumn(k, columns[size_t(k)]);
}

void clearTabColumns(TSM_Settings &settings)
{
    TTabColumnArray none;
    // -1 marks a column without a tab stop; 0 would not.
    none.fill(-1);
    setTabColumns(settings, none);
}

// A reading place in a text: the positional forms and the effects lists.
class TFieldReader {
public:
    TFieldReader(const QString &text, qsizetype pos) : FText(text), FPos(pos) {}

    bool AtEnd() const { return FPos >= FText.size(); }
    // At the end this is the null character, which matches no digit, comma or style letter, so
    // callers can compare it without a separate end test.
    QChar Peek() const { return AtEnd() ? QChar() : FText[FPos]; }
    // Does not test for the end; callers have to make sure that a character is left.
    void Skip() { ++FPos; }
    qsizetype Pos() const { return FPos; }

    // A number and the "," after it; an empty field gives the default and is
    // skipped, any other character gives it and stays. Digits beyond what 32 bits
    // hold stop the reading.
    qint64 Number(qint64 fallback, bool signedValue)
    {
        if (AtEnd())
            return fallback;
        // An empty field uses up its comma so that later fields stay in step: in ",5," the first
        // call gives its default and the second gives 5.
        if (Peek() == u',') {
            Skip();
            return fallback;
        }
        const qsizetype start = FPos;
        bool negative = false;
        if (signedValue && Peek() == u'-') {
            negative = true;
            Skip();
        }
        if (AtEnd() || !isDigit(Peek())) {
            // A "-" without a digit after it is put back, so the caller finds the place unchanged.
            FPos = start;
            return fallback;
        }
        qint64 value = 0;
        while (!AtEnd() && isDigit(Peek())) {
            value = value * 10 + (Peek().unicode() - u'0');
            // Testing after each digit keeps value far below the 64-bit limit before the next
            // multiplication. 4294967295 is still accepted, 4294967296 stops the reading.
            if (value > qint64(std::numeric_limits<quint32>::max()))
                throw TStopReading{};
            Skip();
        }
        if (!AtEnd() && Peek() == u',')
            Skip();
        if (negative) {
            // The lowest number accepted is -2147483648, the smallest 32-bit value.
            if (value > qint64(1) << 31)
                throw TStopReading{};
            return -value;
        }
        return value;
    }

    // A count, ",", that many characters and one separator after them.
    QString CountedText()
    {
        const qint64 n = Number(0, false);
        // The count is checked against the characters left, so a damaged count stops the reading
        // instead of giving a shortened text.
        if (n > FText.size() - FPos)
            throw TStopReading{};
        // From "5,Arial,10," this takes "Arial"; the comma after it is then skipped and the next
        // Number gives 10.
        const QString text = FText.mid(FPos, qsizetype(n));
        FPos += qsizetype(n);
        if (!AtEnd())
            Skip();
        return text;
    }

private:
    static bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

    // A reference, not a copy: the string given to the constructor must outlive the reader.
    const QString &FText;
    qsizetype FPos;
};

// Numbers of the effects list hold a colour, a style index or a count: 32 bits.
qint32 color32(qint64 value)
{
    // Unsigned and signed spellings of the same 32 bits give one value: 4294967295 and -1 both
    // become -1.
    return qint32(quint32(value));
}

void readEffectEntry(TSM_Settings &settings, TFieldReader &in)
{
    const qint64 index = in.Number(255, true);
    // The index is checked before GetStyle and SetStyle use it. Unlike a cut-off text this raises
    // ESyntaxEditor, which makes the callers reset the settings.
    if (index < 0 || index >= TSM_Settings::StyleCount)
        invalidData();
    // Starting from the present record keeps its Hotspot flag, which the list does not carry.
    TStyleRecord style = settings.GetStyle(int(index));
    style.Foreground = color32(in.Number(0, true));
    style.Background = color32(in.Number(0xFFFFFF, true));
    // The flags are cleared first so that the letters of the entry alone decide them.
    style.FontStyle = 0;
    style.DefaultForeground = 0;
    style.DefaultBackground = 0;
    style.Defined = 1;
    for (bool more = true; more && !in.AtEnd();) {
        // Letters count in either case, in any order, and may repeat.
        switch (in.Peek().toLower().unicode()) {
        case 'b': style.FontStyle |= fsBold; break;
        case 'i': style.FontStyle |= fsItalic; break;
        case 'u': style.FontStyle |= fsUnderline; break;
        case 'x': style.DefaultBackground = 1; break;
        case 'y': style.DefaultForeground = 1; break;
        // The break leaves only the switch, so the Skip below still consumes the ";" before the
        // loop ends.
        case ';': more = false; break;
        // An unknown character ends the entry but is not consumed, because continue passes over
        // the Skip. The next entry starts reading at it.
        default: more = false; continue;
        }
        in.Skip();
    }
    settings.SetStyle(int(index), style);
}

// The count and its entries. Older writers counted 256 defined styles as 255 and
// still wrote all 256 entries: a 256th one after 255 is read too.
void readEffects(TSM_Settings &settings, TFieldReader &in)
{
    // A missing or negative count gives no entries.
    const qint64 count = in.Number(0, true);
    qint64 k = 0;
    for (; k < count; ++k)
        readEffectEntry(settings, in);
    // After 255 entries, a digit or "-" can only be the start of one more entry's index.
    const QChar next = in.Peek();
    if (count == 255 && !in.AtEnd() && (next.isDigit() || next == u'-'))
        readEffectEntry(settings, in);
}

// Versions 1 to 4.
void readPositional(TSM_Settings &settings, const QString &text, int version)
{
    TFieldReader in(text, 8);
    // Holds the leading fields until the effects list has been read. A field that the reading does
    // not reach keeps the default given here.
    struct TLater {
        quint32 Options = TSM_Settings::DefaultOptions;
        qint32 GutterWidth = 34;
        qint32 WrapColumn = 0;
        qint32 IndentStep = 1;
        QString WrapOverride;
    } later;
    bool stopped = false;
    // Runs a step unless an earlier one stopped: after a stop the reader's place no longer matches
    // a field, so all later steps are skipped. Only TStopReading is caught; an ESyntaxEditor
    // passes through to the caller.
    const auto reading = [&stopped](auto &&step) {
        if (stopped)
            return;
        try {
            step();
        } catch (const TStopReading &) {
            stopped = true;
        }
    };
    reading([&] {
        later.Options = quint32(in.Number(TSM_Settings::DefaultOptions, false));
        later.GutterWidth = qint32(in.Number(34, false));
        later.WrapColumn = qint32(in.Number(0, false));
        later.IndentStep = qint32(in.Number(1, false));
        // The override is cut to 20 characters, but the reader still moves past the whole counted
        // text.
        later.WrapOverride = in.CountedText().left(20);
    });
    // Version 1 goes straight from the wrap override to the effects list, so font, selection
    // colours and tabs get fixed values.
    if (version == 1) {
        settings.FontName = QStringLiteral("Courier New");
        settings.FontSize = 10;
        settings.FontCharSet = DEFAULT_CHARSET;
        settings.SelTextColor = orv::clHighlightText;
        settings.SelTextBack = orv::clHighlight;
        clearTabColumns(settings);
        settings.TabDefault = 4;
    } else {
        // Each value is stored as it is read; what the string no longer holds gets its default.
        settings.FontSize = 10;
        settings.SelTextColor = orv::clHighlightText;
        settings.SelTextBack = orv::clHighlight;
        clearTabColumns(settings);
        settings.TabDefault = 4;
        reading([&] {
            settings.FontName = in.CountedText();
            settings.FontSize = qint32(in.Number(10, false));
            // The layout grew by version: 2 has the font name and size, 3 adds the selection
            // colours, 4 adds the tab columns and the default tab width.
            if (version >= 3) {
                settings.SelTextColor = color32(in.Number(orv::clHighlightText, false));
                settings.SelTextBack = color32(in.Number(orv::clHighlight, false));
            }
            if (version == 4) {
                TTabColumnArray columns;
                columns.fill(-1);
                // A bad list raises as it comes.
                ParseTabColumns(in.CountedText(), columns);
                setTabColumns(settings, columns);
                settings.TabDefault = qint32(in.Number(4, false));
            }
        });
    }
    try {
        reading([&] { readEffects(settings, in); });
        // Also reached when the list was cut off, since reading swallows TStopReading. Only a bad
        // style index skips these lines.
        settings.Options = later.Options;
        settings.WrapOverride = later.WrapOverride;
        settings.GutterWidth = later.GutterWidth;
        settings.IndentStep = later.IndentStep;
        settings.WrapColumn = later.WrapColumn;
    } catch (const ESyntaxEditor &) {
        // One damaged old string loses its settings, not the scheme's highlighting.
        settings.SetDefaults();
        // Raised again after the reset, so the caller still learns that the string was refused.
        throw;
    }
}

enum class TValueKind { Number, Text, Flag, Tabs, Effects, FontStyle };

struct TTag {
    const char *Name;
    TValueKind Kind;
};

// The order is that of the values array in StylesToString, which pairs names and values by
// position. Reading goes by name and does not depend on it.
constexpr TTag kTags[] = {
    {"OPT", TValueKind::Number}, {"GWD", TValueKind::Number},  {"GCL", TValueKind::Number},
    {"WRC", TValueKind::Number}, {"IDS", TValueKind::Number},  {"WRO", TValueKind::Text},
    {"FON", TValueKind::Text},   {"FOS", TValueKind::Number},  {"STC", TValueKind::Number},
    {"STB", TValueKind::Number}, {"TBC", TValueKind::Tabs},    {"TBD", TValueKind::Number},
    {"EFF", TValueKind::Effects}, {"GDF", TValueKind::Flag},   {"MDF", TValueKind::Flag},
    {"SDF", TValueKind::Flag},   {"BDF", TValueKind::Flag},    {"FOC", TValueKind::Number},
    {"RMG", TValueKind::Number}, {"LNN", TValueKind::Text},    {"LNS", TValueKind::Number},
    {"LNC", TValueKind::Number}, {"LNT", TValueKind::Number},  {"LNE", TValueKind::FontStyle},
};

qint32 tagNumber(const QString &tag, const QString &value)
{
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    // The range is the signed one: 3000000000 is refused. Values with the top bit set have to be
    // written as negative numbers, as StylesToString does for Options.
    if (!ok || number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        throw ESyntaxEditor(QStringLiteral("'%1' is not a valid integer value for %2").arg(value, tag));
    return qint32(number);
}

void storeTagged(TSM_Settings &settings, const QString &tag, const QString &value)
{
    TSchemeFont &gutter = settings.GutterFont();
    // Called only in the branches that need a number, so text values such as a font name are not
    // parsed as integers.
    const auto number = [&] { return tagNumber(tag, value); };
    if (tag == u"OPT")
        settings.Options = quint32(number());
    else if (tag == u"GWD")
        settings.GutterWidth = number();
    else if (tag == u"GCL")
        settings.GutterColor = number();
    else if (tag == u"WRC")
        settings.WrapColumn = number();
    else if (tag == u"IDS")
        settings.IndentStep = number();
    else if (tag == u"WRO")
        settings.WrapOverride = value;
    else if (tag == u"FON")
        settings.FontName = value;
    else if (tag == u"FOS")
        settings.FontSize = number();
    else if (tag == u"STC")
        settings.SelTextColor = number();
    else if (tag == u"STB")
        settings.SelTextBack = number();
    else if (tag == u"TBC") {
        // The list is parsed into a local array first. If it raises, the tab columns already in
        // the settings stay as they were.
        TTabColumnArray columns;
        columns.fill(-1);
        ParseTabColumns(value, columns);
        setTabColumns(settings, columns);
    } else if (tag == u"TBD")
        settings.TabDefault = number();
    else if (tag == u"EFF") {
        // Two kinds of failure part here. An unreadable rest ends the list and keeps the entries
        // read so far, while a bad style index calls SetDefaults, which also drops values stored
        // by earlier tags, and raises again.
        try {
            TFieldReader in(value, 0);
            try {
                readEffects(settings, in);
            } catch (const TStopReading &) {
                // An unreadable rest of the list ends it, as a cut-off string would.
            }
        } catch (const ESyntaxEditor &) {
            settings.SetDefaults();
            throw;
        }
    } else if (tag == u"GDF")
        settings.GutterDefault = value == u"1";
    else if (tag == u"MDF")
        settings.MarginDefault = value == u"1";
    else if (tag == u"SDF")
        settings.SelTextDefault = value == u"1";
    else if (tag == u"BDF")
        settings.SelBackDefault = value == u"1";
    else if (tag == u"FOC")
        settings.FontCharSet = quint8(number());
    else if (tag == u"RMG")
        settings.RightMargin = number();
    else if (tag == u"LNN")
        gutter.SetName(value);
    else if (tag == u"LNS")
        gutter.SetSize(number());
    else if (tag == u"LNC")
        gutter.SetColor(number());
    else if (tag == u"LNT")
        gutter.SetCharSet(quint8(number()));
    else if (tag == u"LNE") {
        // Starts from zero, so an empty value clears the font style.
        quint8 style = 0;
        if (value.contains(u'I'))
            style |= fsItalic;
        if (value.contains(u'B'))
            style |= fsBold;
        if (value.contains(u'U'))
            style |= fsUnderline;
        if (value.contains(u'S'))
            style |= fsStrikeOut;
        gutter.SetStyle(style);
    }
}

bool isTag(const QString &tag)
{
    for (const TTag &t : kTags)
        if (tag == QLatin1String(t.Name))
            return true;
    return false;
}

// Versions 5 to 9: tagged items in any order, until one does not fit.
void readTagged(TSM_Settings &settings, const QString &text)
{
    const qsizetype n = text.size();
    qsizetype pos = 8;
    const auto isDigit = [](QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; };
    for (;;) {
        const qsizetype tagStart = pos;
        while (pos < n && (isDigit(text[pos]) || (text[pos].unicode() < 0x80 && text[pos].isLetter())))
            ++pos;
        // pos has passed the whole run, but at most four characters are kept. That is enough to
        // reject a longer run: "FONTS" becomes "FONT", which is not in the table, rather than
        // passing as "FON".
        const QString tag = text.mid(tagStart, std::min<qsizetype>(pos - tagStart, 4));
        // Each return in this loop keeps the items stored so far, and nothing is raised for a
        // cut-off string.
        if (pos >= n || text[pos] != u'#')
            return;
        ++pos;
        qint64 length = 0;
        while (pos < n && isDigit(text[pos])) {
            length = length * 10 + (text[pos].unicode() - u'0');
            // A length beyond the whole text cannot fit, and stopping here also keeps a long run
            // of digits from overflowing.
            if (length > n)
                return;
            ++pos;
        }
        if (pos >= n || text[pos] != u'#')
            return;
        ++pos;
        if (length > n - pos)
            return;
        // The value is taken by its length alone, so it may contain "#", and the next tag follows
        // directly. In "GWD#2#34WRC#1#0" the value "34" ends where "WRC" begins.
        const QString value = text.mid(pos, qsizetype(length));
        pos += qsizetype(length);
        // An unknown tag ends the reading; it is not skipped, so items after it are ignored.
        if (!isTag(tag))
            return;
        storeTagged(settings, tag, value);
    }
}

} // namespace

QString StylesToString(const TSM_Settings &settings)
{
    const TSchemeFont &gutter = settings.GutterFont();
    const auto flag = [](quint8 on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // One value per row of kTags, in the same order. Options goes through qint32 because tagNumber
    // refuses numbers above the signed 32-bit range.
    const QString values[] = {
        QString::number(qint32(settings.Options)),
        QString::number(settings.GutterWidth),
        QString::number(settings.GutterColor),
        QString::number(settings.WrapColumn),
        QString::number(settings.IndentStep),
        settings.WrapOverride,
        settings.FontName,
        QString::number(settings.FontSize),
        QString::number(settings.SelTextColor),
        QString::number(settings.SelTextBack),
        TabColumnsText(tabColumns(settings)),
        QString::number(settings.TabDefault),
        effectsText(settings),
        flag(settings.GutterDefault),
        flag(settings.MarginDefault),
        flag(settings.SelTextDefault),
        flag(settings.SelBackDefault),
        QString::number(settings.FontCharSet),
        QString::number(settings.RightMargin),
        gutter.Name(),
        QString::number(gutter.Size()),
        QString::number(gutter.Color()),
        QString::number(gutter.CharSet()),
        fontStyleLetters(gutter.Style()),
    };
    // Catches a value or tag added on one side only; two entries swapped within one list would
    // still compile.
    static_assert(std::size(values) == std::size(kTags));
    QString out = kHeader;
    for (size_t k = 0; k < std::size(kTags); ++k)
        out += QLatin1String(kTags[k].Name) + u'#' + QString::number(values[k].size()) + u'#' + values[k];
    out += kEnd;
    return out;
}

void StylesFromString(TSM_Settings &settings, const QString &text)
{
    // The length is tested first because text[6] is read in the same condition. The character
    // after the version digit is not checked.
    if (text.size() < 7 || !text.startsWith(QLatin1String("Kavrin")) || text[6] < u'1' || text[6] > u'9')
        invalidData();
    const int version = text[6].unicode() - u'0';
    // Settings are not reset beforehand: with the tagged form, a field whose tag is absent keeps
    // the value it had before the call.
    if (version <= 4)
        readPositional(settings, text, version);
    else
        readTagged(settings, text);
}
