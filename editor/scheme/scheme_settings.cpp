// The settings of a highlighting scheme: defaults, accessors, keyword tables and
// the settings record.
#include "editor/scheme/scheme_settings.h"

#include "editor/scheme/char_group.h"
#include "editor/scheme/editor_commands.h"
#include "editor/scheme/scheme_stream.h"
#include "editor/scheme/scheme_strings.h"
#include "editor/scheme/style_fonts.h"
#include "platform/delphi_format.h"
#include "platform/font_names.h"

#include <QFontDatabase>

#include <algorithm>

using orv::TColor;

namespace {

[[noreturn]] void raiseIndex(int index)
{
    throw ESyntaxEditor(orv::Format(QString::fromUtf8(SIndexOutOfBounds), {index}));
}

// Accepts 0 to count - 1. Callers with one-based numbers subtract one first, so the number in the
// message is the zero-based one.
void checkIndex(int index, int count)
{
    if (index < 0 || index >= count)
        raiseIndex(index);
}

// At most max UTF-16 units, never half a surrogate pair.
QString cutName(const QString &name, int max)
{
    if (name.size() <= max)
        return name;
    // The name is longer than max here. With max 10, a high surrogate at index 9 has its low half
    // at index 10, outside the cut, so nine units are kept. A max below 1 would make the index
    // below negative.
    qsizetype n = max;
    if (name[n - 1].isHighSurrogate())
        --n;
    return name.left(n);
}

// Checks a count read from the stream before a loop or a reserve relies on it. itemSize is the
// smallest size one item can take, so items with longer strings still pass.
void checkCount(QIODevice &stream, qint32 count, qint64 itemSize)
{
    if (!StreamCanHold(stream, count, itemSize))
        throw EReadError(QString::fromUtf8(SStreamReadError));
}

} // namespace

// The three helper objects are created in the initialiser list because SetDefaults dereferences
// them.
TSM_Settings::TSM_Settings()
    : FKeyMap(std::make_unique<TKeyboardActionContoller>()),
      FAutoReplace(std::make_unique<TAutoReplace>()),
      FCodeTemplates(std::make_unique<TCodeTemplates>())
{
    // The handler captures this, so it is valid just as long as this object stays at its address.
    FGutterFont.OnChange = [this] { GutterFontChanged(); };
    SetDefaults();
}

TSM_Settings::~TSM_Settings()
{
    // Cut the link back to this object before its members are destroyed.
    FGutterFont.OnChange = nullptr;
    FreeFonts();
}

std::unique_ptr<TSM_Base> TSM_Settings::NewInstance() const
{
    // The new object holds default settings; nothing is copied from this one.
    return std::make_unique<TSM_Settings>();
}

void TSM_Settings::SetDefaults()
{
    // Fonts built for the old styles no longer match. They are not rebuilt here, so StyleFont
    // answers null until RefreshFonts or CreateFonts runs.
    FreeFonts();
    LanguageName = SchemeString(SCustomLanguage);
    ExampleText.clear();
    FEditableStyles.fill(TEditableStyle());
    FStyles.fill(TStyleRecord());
    FTokenStyles.fill(0);
    FKeywordTables.clear();
    FKeywordTrie.reset();
    // The fill above maps all tokens to style 0, so that style has to exist even in an empty
    // scheme.
    FStyles[0].Defined = 1;

    Options = DefaultOptions;
    WrapColumn = 0;
    IndentStep = 1;
    WrapOverride = QStringLiteral(">|:");
    GutterWidth = 34;
    // Plain values, read now: a later theme change does not alter them.
    SelTextColor = orv::ColorToRGB(orv::clHighlightText);
    SelTextBack = orv::ColorToRGB(orv::clHighlight);
    MarginColor = 0xFFFFFF;
    MarginWidth = 2;
    // Kept as the system colour constant, unlike the two selection colours above, which are
    // resolved to plain values.
    GutterColor = orv::clBtnFace;
    RightMargin = 80;
    MarginDefault = 0;
    SelTextDefault = 0;
    SelBackDefault = 0;
    GutterDefault = 0;
    FontName = QStringLiteral("Courier New");
    FontSize = 10;
    FontCharSet = DEFAULT_CHARSET;
    FTabColumns.fill(-1);
    TabDefault = 4;
    // Forces the next HasHotspots to scan the styles, so the cached false set below is not what it
    // answers.
    FStylesChanged = true;
    FHotspotCache = false;

    // The helper objects are refilled rather than replaced, so pointers to them stay valid across
    // a reset or a load.
    FKeyMap->Assign(DefaultKeyMap());
    FAutoReplace->Reset();
    FCodeTemplates->Reset();
}

// Returns a copy; a changed record takes effect when it is passed to SetStyle.
TStyleRecord TSM_Settings::GetStyle(int index) const
{
    checkIndex(index, StyleCount);
    return FStyles[size_t(index)];
}

// Marks the hotspot cache stale but leaves the built fonts alone. A new FontStyle or Defined value
// shows in StyleFont after RefreshFonts.
void TSM_Settings::SetStyle(int index, const TStyleRecord &record)
{
    checkIndex(index, StyleCount);
    FStyles[size_t(index)] = record;
    FStylesChanged = true;
}

quint8 TSM_Settings::GetTokenStyle(int token) const
{
    checkIndex(token, StyleCount);
    return FTokenStyles[size_t(token)];
}

// The token is range-checked, but the style number is stored as given, whether or not that style
// is defined.
void TSM_Settings::SetTokenStyle(int token, quint8 style)
{
    checkIndex(token, StyleCount);
    FTokenStyles[size_t(token)] = style;
}

// Editable styles are numbered from one: n = 1 reads slot 0, and n = 0 is out of bounds.
TEditableStyle TSM_Settings::GetEditableStyle(int n) const
{
    checkIndex(n - 1, EditableStyleCount);
    return FEditableStyles[size_t(n - 1)];
}

// An empty name marks the slot as unused, and SaveToStream then leaves it out.
void TSM_Settings::SetEditableStyle(int n, const TEditableStyle &entry)
{
    checkIndex(n - 1, EditableStyleCount);
    FEditableStyles[size_t(n - 1)] = {cutName(entry.Name, EditableStyleNameMax), entry.StyleIndex};
}

// Unlike the editable styles, tab columns are numbered from zero.
qint32 TSM_Settings::GetTabColumn(int n) const
{
    checkIndex(n, TabColumnCount);
    return FTabColumns[size_t(n)];
}

void TSM_Settings::SetTabColumn(int n, qint32 value)
{
    checkIndex(n, TabColumnCount);
    FTabColumns[size_t(n)] = value;
}

// Scans the styles once after a change and answers from the cache until the next one. Code that
// writes FStyles must therefore set FStylesChanged, or the answer goes stale.
bool TSM_Settings::HasHotspots()
{
    if (!FStylesChanged)
        return FHotspotCache;
    bool found = false;
    for (const TStyleRecord &style : FStyles)
        if (style.Defined && style.Hotspot) {
            found = true;
            break;
        }
    FHotspotCache = found;
    FStylesChanged = false;
    return found;
}

void TSM_Settings::AttachEditor(TAttachedEditor *editor)
{
    // The count is raised before RefreshFonts runs, because that method does nothing while the
    // count is zero. Null and repeated editors are counted too.
    if (FAttachedCount++ == 0)
        RefreshFonts();
    // The list holds an editor at most once, so a gutter font change repaints it once.
    if (editor && std::find(FEditors.begin(), FEditors.end(), editor) == FEditors.end())
        FEditors.push_back(editor);
}

void TSM_Settings::DetachMemo(TAttachedEditor *editor)
{
    // The first test keeps surplus calls from taking the count below zero. When the last
    // attachment goes, from 1 to 0, the fonts are released.
    if (FAttachedCount > 0 && --FAttachedCount == 0)
        FreeFonts();
    auto it = std::find(FEditors.begin(), FEditors.end(), editor);
    if (it != FEditors.end())
        FEditors.erase(it);
}

void TSM_Settings::RefreshFonts()
{
    // With nobody attached there is no one to use the fonts; the first AttachEditor builds them.
    if (FAttachedCount <= 0)
        return;
    // CreateFonts assigns fonts to defined styles alone, so without this a style that is no longer
    // defined would keep its old font.
    FreeFonts();
    CreateFonts();
}

// Ends the life of the fonts that StyleFont handed out pointers to. The glyph images stay until
// CreateFonts replaces them.
void TSM_Settings::FreeFonts()
{
    for (std::optional<QFont> &font : FStyleFonts)
        font.reset();
}

// Builds the style fonts and the marker glyphs for the screen, or for the printer when Printing is
// non-zero. Existing fonts of undefined styles are not cleared here; RefreshFonts does that first.
void TSM_Settings::CreateFonts(const QPaintDevice *printer)
{
    const bool forPrinter = Printing != 0;
    for (int i = 0; i < StyleCount; ++i) {
        const TStyleRecord &style = FStyles[size_t(i)];
        if (style.Defined)
            FStyleFonts[size_t(i)] = CreateStyleFont(FontName, FontSize, style.FontStyle, forPrinter, FontCharSet,
                                                     printer);
    }
    // Cleared before the option is tested, so turning the option off makes Glyph answer null
    // instead of an old image.
    for (QImage &glyph : FGlyphs)
        glyph = QImage();
    if (!(Options & ShowAllCharactersOption))
        return;
    // The glyphs are measured against the printer just when printing; a null device stands for the
    // screen.
    const QPaintDevice *device = forPrinter ? printer : nullptr;
    QFont variable = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    variable.setPixelSize(PointsToPixels(FontSize, device));
    // The line end keeps its pilcrow; the wrapped-row end and the TAB are the
    // arrows of the symbol font, drawn from the same font as Unicode characters.
    FGlyphs[0] = CreateGlyphBitmap(variable, QChar(182), device);
    FGlyphs[1] = CreateGlyphBitmap(variable, orv::SymbolFontCharacter(174), device);
    FGlyphs[2] = CreateGlyphBitmap(variable, orv::SymbolFontCharacter(191), device);
}

// Null means the glyph has not been built or the option is off. The pointer refers to the member
// array, whose images CreateFonts overwrites.
const QImage *TSM_Settings::Glyph(int n) const
{
    checkIndex(n, int(FGlyphs.size()));
    return FGlyphs[size_t(n)].isNull() ? nullptr : &FGlyphs[size_t(n)];
}

// Null for a style without a built font. The pointer refers to storage inside this object, so
// fetch it again after FreeFonts or CreateFonts.
const QFont *TSM_Settings::StyleFont(int index) const
{
    checkIndex(index, StyleCount);
    const std::optional<QFont> &font = FStyleFonts[size_t(index)];
    return font ? &*font : nullptr;
}

void TSM_Settings::GutterFontChanged()
{
    // A copy: an editor may detach itself while it repaints.
    const std::vector<TAttachedEditor *> editors = FEditors;
    for (TAttachedEditor *editor : editors) {
        // An exception from one editor is dropped, so the others still repaint and the caller that
        // changed the font does not see it.
        try {
            editor->Invalidate();
        } catch (...) {
        }
    }
}

// Finds the slot for a table with these states: an existing slot to replace, or the list's size to
// append. With tables for {0} and {1, 2}, the set {1, 2} gives 1, {3} gives 2, and {2, 3} throws.
// This keeps the stored sets disjoint, so the first table that meets the set settles the answer.
size_t TSM_Settings::placeOfKeywordTable(const TByteSet &states) const
{
    for (size_t place = 0; place < FKeywordTables.size(); ++place) {
        const TByteSet &existing = FKeywordTables[place].States;
        if (!existing.Meets(states))
            continue;
        if (existing == states)
            return place;
        throw EKeywords(QString::fromUtf8(SAmbiguousKeyTable));
    }
    // Reached for a new table alone, so an existing one can still be replaced when the list is
    // full.
    if (FKeywordTables.size() >= size_t(MaxKeywordTables))
        throw EKeywords(QString::fromUtf8(STooManyKeywordTables));
    return FKeywordTables.size();
}

// Builds one trie from all the given tables. No tables gives null, while tables without words give
// an empty trie.
std::unique_ptr<TKeywords> TSM_Settings::buildKeywordTrie(const std::vector<const TKeywordDefinitions *> &tables)
{
    std::unique_ptr<TKeywords> trie;
    for (const TKeywordDefinitions *table : tables) {
        if (!trie)
            trie = std::make_unique<TKeywords>();
        // Skipped before EndsWith is parsed, so the end group of a table without words is not
        // examined.
        if (table->Words.empty())
            continue;
        TSM_CharGroup endGroup;
        if (table->EndsWith.isEmpty()) {
            // No EndsWith means that the end group holds the full set.
            endGroup.Chars = TByteSet::Full();
        } else {
            int position = 1;
            ParseCharGroup(table->EndsWith, position, endGroup);
        }
        for (const TKeywordEntry &entry : table->Words)
            if (!entry.Word.isEmpty())
                trie->AddKeyword(entry.Word, table->CaseSensitive != 0, entry.Token, table->States, endGroup);
    }
    return trie;
}

// Adds a table, or replaces the one with the same states, then swaps in a trie rebuilt from all
// tables.
void TSM_Settings::AddKeywordTable(const TByteSet &states, const QString &endsWith, bool caseSensitive,
                                   const std::vector<TKeywordEntry> &words)
{
    TKeywordDefinitions table;
    // A table given without states is filed under state 0, so it also replaces an earlier table
    // for {0}.
    table.States = states.IsEmpty() ? TByteSet{0} : states;
    table.EndsWith = endsWith;
    table.CaseSensitive = caseSensitive ? 1 : 0;
    table.Words = words;

    const size_t place = placeOfKeywordTable(table.States);
    // The trie is built before anything is stored, so that a table the trie
    // rejects leaves the tables and the trie as they were.
    std::vector<const TKeywordDefinitions *> tables;
    // Lists the tables as they will stand afterwards. With three tables and place 1 the list is
    // old 0, new, old 2; with place 3 the loop takes all three and the new one is appended below.
    for (size_t i = 0; i < FKeywordTables.size(); ++i)
        tables.push_back(i == place ? &table : &FKeywordTables[i]);
    if (place == FKeywordTables.size())
        tables.push_back(&table);
    std::unique_ptr<TKeywords> trie = buildKeywordTrie(tables);

    // The pointers in the list are stale from here on, since storing moves the new table and may
    // move the others.
    if (place == FKeywordTables.size())
        FKeywordTables.push_back(std::move(table));
    else
        FKeywordTables[place] = std::move(table);
    FKeywordTrie = std::move(trie);
}

// The settings record:
//  long strings ExampleText, LanguageName, WrapOverride;
//  i32 Options, MarginWidth, RightMargin, WrapColumn, GutterWidth, IndentStep,
//      MarginColor, GutterColor, SelTextColor, SelTextBack, TabDefault;
//  i32 count, per defined style: u8 index, u8 FontStyle, i32 Foreground, i32 Background,
//      u8 DefaultForeground, u8 DefaultBackground, u8 Hotspot, i32 Defined;
//  i32 count, per non-zero token style: u8 token, u8 style;
//  i32 count, per used editable style: long string name, u8 style index;
//  32 × i32 tab columns;
//  long string FontName, i32 FontSize, u8 FontCharSet;
//  u8 MarginDefault, SelTextDefault, SelBackDefault, GutterDefault;
//  i32 count, per keyword table: 32-byte states, long string EndsWith,
//      i32 CaseSensitive, i32 count, per word: long string, i32 token;
//  the auto-replace list, the code templates, the key map;
//  above version 50: the gutter font as long string name, i32 size, u8 character
//      set, i32 colour, u8 style bits.
void TSM_Settings::SaveToStream(QIODevice &stream) const
{
    // Fields carry no tags, so their order and widths must match LoadFromStream exactly.
    WriteLongString(stream, ExampleText);
    WriteLongString(stream, LanguageName);
    WriteLongString(stream, WrapOverride);

    for (qint32 value : {qint32(Options), MarginWidth, RightMargin, WrapColumn, GutterWidth, IndentStep,
                         MarginColor, GutterColor, SelTextColor, SelTextBack, TabDefault})
        WriteI32(stream, value);

    // The count is written before the items, so this test must stay the same as the one in the
    // writing loop, or the reader loses its place. The two lists below work the same way.
    qint32 defined = 0;
    for (const TStyleRecord &style : FStyles)
        if (style.Defined)
            ++defined;
    WriteI32(stream, defined);
    for (int i = 0; i < StyleCount; ++i) {
        const TStyleRecord &style = FStyles[size_t(i)];
        if (!style.Defined)
            continue;
        WriteU8(stream, quint8(i));
        WriteU8(stream, style.FontStyle);
        WriteI32(stream, style.Foreground);
        WriteI32(stream, style.Background);
        WriteU8(stream, style.DefaultForeground);
        WriteU8(stream, style.DefaultBackground);
        WriteU8(stream, style.Hotspot);
        WriteI32(stream, style.Defined);
    }

    qint32 tokens = 0;
    // Zero entries can be left out because LoadFromStream starts from SetDefaults, which fills the
    // table with zeros.
    for (quint8 style : FTokenStyles)
        if (style)
            ++tokens;
    WriteI32(stream, tokens);
    for (int token = 0; token < StyleCount; ++token) {
        if (!FTokenStyles[size_t(token)])
            continue;
        WriteU8(stream, quint8(token));
        WriteU8(stream, FTokenStyles[size_t(token)]);
    }

    qint32 used = 0;
    for (const TEditableStyle &entry : FEditableStyles)
        if (!entry.Name.isEmpty())
            ++used;
    WriteI32(stream, used);
    // Slot numbers are not stored, so gaps close up on loading: names in slots 1 and 3 come back
    // in slots 1 and 2.
    for (const TEditableStyle &entry : FEditableStyles) {
        if (entry.Name.isEmpty())
            continue;
        WriteLongString(stream, entry.Name);
        WriteU8(stream, entry.StyleIndex);
    }

    // Written without a count, so the length of this array is part of the format.
    for (qint32 column : FTabColumns)
        WriteI32(stream, column);

    WriteLongString(stream, FontName);
    WriteI32(stream, FontSize);
    WriteU8(stream, FontCharSet);

    WriteU8(stream, MarginDefault);
    WriteU8(stream, SelTextDefault);
    WriteU8(stream, SelBackDefault);
    WriteU8(stream, GutterDefault);

    WriteI32(stream, qint32(FKeywordTables.size()));
    for (const TKeywordDefinitions &table : FKeywordTables) {
        WriteSet(stream, table.States);
        WriteLongString(stream, table.EndsWith);
        WriteI32(stream, table.CaseSensitive);
        WriteI32(stream, qint32(table.Words.size()));
        for (const TKeywordEntry &entry : table.Words) {
            WriteLongString(stream, entry.Word);
            WriteI32(stream, entry.Token);
        }
    }

    FAutoReplace->SaveToStream(stream);
    FCodeTemplates->SaveToStream(stream);
    FKeyMap->SaveToStream(stream);

    if (StreamVersion > LastVersionWithoutGutterFont) {
        WriteLongString(stream, FGutterFont.Name());
        WriteI32(stream, FGutterFont.Size());
        WriteU8(stream, FGutterFont.CharSet());
        WriteI32(stream, FGutterFont.Color());
        WriteU8(stream, FGutterFont.Style());
    }
}

void TSM_Settings::LoadFromStream(QIODevice &stream)
{
    // The record leaves out undefined styles, zero token styles and unused names, so old values
    // must be cleared first. If a later step throws, the fields read so far stay changed.
    SetDefaults();

    ExampleText = ReadLongString(stream);
    LanguageName = ReadLongString(stream);
    WrapOverride = ReadLongString(stream);

    Options = quint32(ReadI32(stream));
    MarginWidth = ReadI32(stream);
    RightMargin = ReadI32(stream);
    WrapColumn = ReadI32(stream);
    GutterWidth = ReadI32(stream);
    IndentStep = ReadI32(stream);
    MarginColor = ReadI32(stream);
    GutterColor = ReadI32(stream);
    SelTextColor = ReadI32(stream);
    SelTextBack = ReadI32(stream);
    TabDefault = ReadI32(stream);

    const qint32 styles = ReadI32(stream);
    // 17 bytes per style: 1 + 1 for index and font style, 4 + 4 for the colours, 1 + 1 + 1 for the
    // flags, 4 for Defined.
    checkCount(stream, styles, 17);
    for (qint32 i = 0; i < styles; ++i) {
        const quint8 index = ReadU8(stream);
        TStyleRecord style;
        style.FontStyle = ReadU8(stream);
        style.Foreground = ReadI32(stream);
        style.Background = ReadI32(stream);
        style.DefaultForeground = ReadU8(stream);
        style.DefaultBackground = ReadU8(stream);
        style.Hotspot = ReadU8(stream);
        style.Defined = ReadI32(stream);
        // Written past SetStyle, which is sound for HasHotspots because SetDefaults has already
        // set FStylesChanged. If an index occurs twice, the later record wins.
        FStyles[index] = style;
    }

    const qint32 tokens = ReadI32(stream);
    checkCount(stream, tokens, 2);
    for (qint32 i = 0; i < tokens; ++i) {
        const quint8 token = ReadU8(stream);
        FTokenStyles[token] = ReadU8(stream);
    }

    const qint32 editable = ReadI32(stream);
    // An entry takes at least 5 bytes: 4 for an empty long string and 1 for the style index.
    checkCount(stream, editable, 5);
    for (qint32 i = 0; i < editable; ++i) {
        const QString name = ReadLongString(stream);
        const quint8 index = ReadU8(stream);
        // Entries beyond the table's size are read past, so that what follows them
        // stays readable.
        if (i < EditableStyleCount)
            FEditableStyles[size_t(i)] = {cutName(name, EditableStyleNameMax), index};
    }

    for (qint32 &column : FTabColumns)
        column = ReadI32(stream);

    FontName = ReadLongString(stream);
    FontSize = ReadI32(stream);
    FontCharSet = ReadU8(stream);

    MarginDefault = ReadU8(stream);
    SelTextDefault = ReadU8(stream);
    SelBackDefault = ReadU8(stream);
    GutterDefault = ReadU8(stream);

    const qint32 tables = ReadI32(stream);
    // The smallest table: 32 bytes of states, then 4 each for an empty EndsWith, CaseSensitive and
    // the word count.
    checkCount(stream, tables, 32 + 4 + 4 + 4);
    for (qint32 i = 0; i < tables; ++i) {
        const TByteSet states = ReadSet(stream);
        const QString endsWith = ReadLongString(stream);
        const bool caseSensitive = ReadI32(stream) != 0;
        const qint32 count = ReadI32(stream);
        checkCount(stream, count, 8);
        std::vector<TKeywordEntry> words;
        // The count has passed checkCount, so the stream bounds this reservation. qMax keeps a
        // negative value from turning into a huge size_t.
        words.reserve(size_t(qMax(count, 0)));
        for (qint32 w = 0; w < count; ++w) {
            TKeywordEntry entry;
            entry.Word = ReadLongString(stream);
            entry.Token = ReadI32(stream);
            words.push_back(std::move(entry));
        }
        // Loaded tables obey the same rules as added ones: partly overlapping states or too many
        // tables throw, and a repeated state set replaces the earlier table. The trie is rebuilt
        // for each table read.
        AddKeywordTable(states, endsWith, caseSensitive, words);
    }

    FAutoReplace->LoadFromStream(stream);
    FCodeTemplates->LoadFromStream(stream);
    FKeyMap->LoadFromStream(stream);

    // SaveToStream makes the same test, so StreamVersion must match the version the record was
    // written with. Without this part the gutter font keeps its present values.
    if (StreamVersion > LastVersionWithoutGutterFont) {
        const QString name = ReadLongString(stream);
        const qint32 size = ReadI32(stream);
        const quint8 charSet = ReadU8(stream);
        const TColor color = ReadI32(stream);
        const quint8 style = ReadU8(stream);
        // Set after all five values are read, so the editors get at most one repaint and none sees
        // a half-changed font. Equal values fire no event.
        FGutterFont.Set(name, size, charSet, color, style);
    }
}
