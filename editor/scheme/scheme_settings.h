// TSM_Settings: everything a highlighting scheme holds besides its tokenizer tables:
// editor options, margins, gutter, wrap, indent and tab stops, fonts and colours,
// the 256 display styles and the token-to-style map, the keyword tables, the hot-word
// lists and the key map; with their defaults and their stream form.
#pragma once

#include "editor/scheme/code_templates.h"
#include "editor/scheme/key_map.h"
#include "editor/scheme/keywords.h"
#include "editor/scheme/scheme_base.h"
#include "editor/scheme/scheme_font.h"
#include "platform/win_colors.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

// One display style.
struct TStyleRecord {
    // fsBold, fsItalic, fsUnderline.
    quint8 FontStyle = 0;
    orv::TColor Foreground = 0;
    orv::TColor Background = 0xFFFFFF;
    // The style paints with the default foreground or background instead of its own.
    quint8 DefaultForeground = 0;
    quint8 DefaultBackground = 0;
    // Text of this style is a hyperlink hotspot.
    quint8 Hotspot = 0;
    // 0 or 1: the style has been set.
    qint32 Defined = 0;

    bool operator==(const TStyleRecord &) const = default;
};

// A named style the user may edit; an empty name marks a free entry.
struct TEditableStyle {
    QString Name;
    quint8 StyleIndex = 0;

    bool operator==(const TEditableStyle &) const = default;
};

struct TKeywordEntry {
    QString Word;
    qint32 Token = 0;

    bool operator==(const TKeywordEntry &) const = default;
};

// One keyword table: words valid in some tokenizer states.
struct TKeywordDefinitions {
    TByteSet States;
    // The characters that may follow a keyword, as a character group text; empty means any.
    QString EndsWith;
    quint8 CaseSensitive = 0;
    std::vector<TKeywordEntry> Words;
};

// What the settings need of an editor control that paints with them.
class TAttachedEditor {
public:
    virtual ~TAttachedEditor() = default;
    // Repaint everything.
    virtual void Invalidate() = 0;
};

class QPaintDevice;

// The option bit that shows blanks, TABs and line ends as glyphs.
constexpr quint32 ShowAllCharactersOption = 0x4000000;

class TSM_Settings : public TSM_Base {
public:
    static constexpr int StyleCount = 256;
    static constexpr int EditableStyleCount = 50;
    static constexpr int EditableStyleNameMax = 25;
    static constexpr int TabColumnCount = 32;
    static constexpr int MaxKeywordTables = 21;
    // Compiled tables of this version or below carry no gutter font.
    static constexpr qint32 LastVersionWithoutGutterFont = 50;
    static constexpr quint32 DefaultOptions = 0x3FFDBF0;

    TSM_Settings();
    ~TSM_Settings() override;
    TSM_Settings(const TSM_Settings &) = delete;
    TSM_Settings &operator=(const TSM_Settings &) = delete;

    // Everything but the gutter font, the attached editors, Printing and StreamVersion.
    void SetDefaults();

    // The settings record; see the .cpp for its layout. Reading starts from the
    // defaults, so a field the stream does not carry keeps its default.
    void SaveToStream(QIODevice &stream) const override;
    void LoadFromStream(QIODevice &stream) override;
    QString ClassName() const override { return QStringLiteral("TSM_Settings"); }

    // Indexes out of range raise ESyntaxEditor "List index out of bounds (%d)".
    TStyleRecord GetStyle(int index) const;
    void SetStyle(int index, const TStyleRecord &record);
    quint8 GetTokenStyle(int token) const;
    void SetTokenStyle(int token, quint8 style);
    // n counted from 1; the name is kept within 25 characters.
    TEditableStyle GetEditableStyle(int n) const;
    void SetEditableStyle(int n, const TEditableStyle &entry);
    // n from 0 to 31; -1 is no tab stop.
    qint32 GetTabColumn(int n) const;
    void SetTabColumn(int n, qint32 value);
    const std::array<qint32, TabColumnCount> &TabColumns() const { return FTabColumns; }

    // True when some style is both defined and a hotspot.
    bool HasHotspots();

    // Counts the editor (each attach counts, the list holds it once); the first
    // makes the fonts.
    void AttachEditor(TAttachedEditor *editor);
    // The last detach frees the fonts.
    void DetachMemo(TAttachedEditor *editor);
    int AttachedCount() const { return FAttachedCount; }
    const std::vector<TAttachedEditor *> &Editors() const { return FEditors; }

    // While editors are attached: the fonts made anew.
    void RefreshFonts();
    void FreeFonts();
    // The style fonts, and the show-all-characters glyphs when that option is on;
    // measured on `printer` while Printing is set (the screen when it is null).
    void CreateFonts(const QPaintDevice *printer = nullptr);
    // The font made for a defined style; null while none is made.
    const QFont *StyleFont(int index) const;
    // Show-all-characters glyph n (0 to 2); null while none is made.
    const QImage *Glyph(int n) const;

    // Adds a table, or replaces the one with the same states; an empty state set
    // means state 0. Overlapping states raise EKeywords "Ambigious key table state
    // definition", a 22nd table "Too many keyword tables declared", a word twice in
    // one state "Duplicate keyword - '%s'". A rejected table changes nothing.
    void AddKeywordTable(const TByteSet &states, const QString &endsWith, bool caseSensitive,
                         const std::vector<TKeywordEntry> &words);
    // In the order of their places.
    const std::vector<TKeywordDefinitions> &KeywordTables() const { return FKeywordTables; }
    // Built from the tables; null while there are none.
    const TKeywords *KeywordTrie() const { return FKeywordTrie.get(); }

    // Repaints every attached editor; one that fails does not stop the others.
    void GutterFontChanged();

    TAutoReplace &AutoReplace() { return *FAutoReplace; }
    const TAutoReplace &AutoReplace() const { return *FAutoReplace; }
    TCodeTemplates &CodeTemplates() { return *FCodeTemplates; }
    const TCodeTemplates &CodeTemplates() const { return *FCodeTemplates; }
    TKeyboardActionContoller &KeyMap() { return *FKeyMap; }
    const TKeyboardActionContoller &KeyMap() const { return *FKeyMap; }
    TSchemeFont &GutterFont() { return FGutterFont; }
    const TSchemeFont &GutterFont() const { return FGutterFont; }

    // Sample text of the options dialog.
    QString ExampleText;
    QString LanguageName;
    // Extra break characters of word wrap.
    QString WrapOverride;
    quint8 FontCharSet = DEFAULT_CHARSET;
    // The editor control's option bits.
    quint32 Options = DefaultOptions;
    // Tab width beyond the last tab column.
    qint32 TabDefault = 4;
    // Between gutter and text.
    qint32 MarginWidth = 2;
    qint32 RightMargin = 80;
    // 0: wrap at the window width.
    qint32 WrapColumn = 0;
    qint32 GutterWidth = 34;
    qint32 IndentStep = 1;
    orv::TColor MarginColor = 0xFFFFFF;
    orv::TColor GutterColor = orv::clBtnFace;
    orv::TColor SelTextColor = 0;
    orv::TColor SelTextBack = 0;
    QString FontName;
    qint32 FontSize = 10;
    // The margin, selected text, selection background and gutter use the default
    // colour instead of their own.
    quint8 MarginDefault = 0;
    quint8 SelTextDefault = 0;
    quint8 SelBackDefault = 0;
    quint8 GutterDefault = 0;
    // Set while printing, so that fonts are made for the printer.
    quint8 Printing = 0;
    // The table version while a compiled scheme is read or written.
    qint32 StreamVersion = std::numeric_limits<qint32>::max();

protected:
    std::unique_ptr<TSM_Base> NewInstance() const override;

private:
    // The place the table goes to: an equal table's, else the first free one.
    size_t placeOfKeywordTable(const TByteSet &states) const;
    static std::unique_ptr<TKeywords> buildKeywordTrie(const std::vector<const TKeywordDefinitions *> &tables);

    std::unique_ptr<TKeyboardActionContoller> FKeyMap;
    std::unique_ptr<TAutoReplace> FAutoReplace;
    std::unique_ptr<TCodeTemplates> FCodeTemplates;
    TSchemeFont FGutterFont;
    std::vector<TAttachedEditor *> FEditors;
    int FAttachedCount = 0;

    std::array<TEditableStyle, EditableStyleCount> FEditableStyles;
    std::array<TStyleRecord, StyleCount> FStyles;
    std::array<std::optional<QFont>, StyleCount> FStyleFonts;
    std::array<QImage, 3> FGlyphs;
    std::array<quint8, StyleCount> FTokenStyles{};
    std::array<qint32, TabColumnCount> FTabColumns{};
    std::vector<TKeywordDefinitions> FKeywordTables;
    std::unique_ptr<TKeywords> FKeywordTrie;
    // HasHotspots answers from the cache while no style changed.
    bool FStylesChanged = true;
    bool FHotspotCache = false;
};
