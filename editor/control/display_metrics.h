// TDisplayMetrics: an editor control's measures (character width, row height,
// fixed-pitch advances, visible columns and rows) and the expansion of one row's
// TABs and wide characters into display columns, with the maps between character
// index and column.
#pragma once

#include "editor/scheme/style_fonts.h"
#include "editor/text/tab_columns.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringView>

#include <array>
#include <vector>

class QPaintDevice;
class TSM_Settings;
class TTextStore;

// Tab widths and tab columns beyond this count as this: settings read from streams,
// style strings and scripts are not checked, and a row must expand in bounded room.
constexpr qint32 MaxTabColumn = 2047;

// The TabColumns property: the text form of the settings' tab columns. Writing
// raises ESyntaxEditor and leaves the settings unchanged on a bad text.
QString GetTabColumns(const TSM_Settings &settings);
void SetTabColumns(TSM_Settings &settings, const QString &text);
// The TabDefault property: 1 to MaxTabColumn, else ESyntaxEditor and no change.
void SetTabDefault(TSM_Settings &settings, qint32 value);

// One row as the expansion reads it.
struct TDisplayRowRef {
    QStringView Text;
    // One per character; null while the row is not scanned.
    const quint8 *Styles = nullptr;
    // The row's TAB flag.
    bool HasTab = false;
    // The row's flag for characters of two display columns.
    bool HasWide = false;
    // Another row follows this one.
    bool RowFollows = false;

    bool EndsInCR() const { return !Text.isEmpty() && Text.back() == u'\r'; }
    // Its columns are not its characters one to one.
    bool Expands() const { return HasTab || HasWide; }
    // Row `row` of the store; Text stays valid until the store changes.
    static TDisplayRowRef FromStore(const TTextStore &store, int row);
};

// What the measuring needs of the control and its device.
struct TMetricsDevice {
    // The control's font; its style is ignored.
    QFont Font;
    // Without a parent window nothing can be measured: the fallback sizes hold.
    bool HasParent = true;
    // The printer while a print run is under way, else null for the screen.
    const QPaintDevice *Printer = nullptr;
    // The printable page, used while Printer is set.
    int PageWidth = 0;
    int PageHeight = 0;
    int GutterWidth = 0;
    // Margin width, plus the gutter width while the gutter is shown.
    int TextOrigin = 0;
};

// What the expansion reads of the tab settings: the default width and the
// tab columns, as the settings hold them.
using TTabStopKey = std::array<qint32, 33>;

class TDisplayMetrics {
public:
    static constexpr int InitialCapacity = 2049;
    static constexpr int CapacityStep = 2048;
    static constexpr int AdvanceTableSize = 301;

    TDisplayMetrics();

    // Recomputes every metric field for the device described.
    void RecalcMetrics(const TMetricsDevice &device);
    // Rebuilds the settings' style fonts and glyphs, for the printer when one is given.
    static void CreateFonts(TSM_Settings &settings, const QPaintDevice *printer = nullptr);

    // The width of `count` characters of a fixed-pitch font, by arithmetic; the
    // advances of the run are written into AdvanceTable, which grows to hold them.
    int MeasureFixedRun(int count);

    // Fills the display description for one row; `row` null is no row. A wide
    // character fills two columns: its own and one of WideFiller after it, both
    // mapping back to it.
    void ExpandDisplayRow(const TDisplayRowRef *row, qint64 selStart, qint64 selEnd, qint64 rowStart,
                          const TSM_Settings &settings);
    void GrowDisplayBuffers();
    // The text of the second column of a wide character: it measures nothing in a
    // proportional font, where the character's own advance is its width.
    static constexpr char16_t WideFiller = u'\u200B';

    // The column at which the character after a TAB at `column` is drawn; always
    // right of `column`, whatever the settings hold.
    static int NextTabStop(int column, const TSM_Settings &settings);
    static int CharToColumn(int index, const TDisplayRowRef *row, const TSM_Settings &settings);
    // CharToColumn walked on from character fromIndex at fromColumn, a place an
    // earlier walk along the same row reached.
    static int CharToColumnFrom(int index, const TDisplayRowRef &row, const TSM_Settings &settings, int fromIndex,
                                int fromColumn);
    static TTabStopKey TabStopKey(const TSM_Settings &settings);
    // Whether the settings' tab stops are still those of the key.
    static bool TabStopsAre(const TTabStopKey &key, const TSM_Settings &settings);
    // Row expansions made: a measure that needs none makes none.
    quint64 Expansions = 0;
    static int ColumnToChar(int column, const TDisplayRowRef *row, const TSM_Settings &settings);

    int GetLineHeight() const { return LineHeight; }
    // Goes up with each RecalcMetrics: what was measured before may no longer hold.
    quint64 Generation = 0;
    // A fixed-pitch font whose first characters of a run advance as the rest do:
    // a run's width is its length times CharWidth, wherever the runs are cut.
    bool UniformAdvance() const { return FixedPitch && CharWidth == FixedAdvance; }
    // The characters in the store; 0 without one.
    static qint64 GetTextSize(const TTextStore *store);

    // Metrics.
    int CharWidth = 7;
    int TextHeight = 17;
    int ExtraLeading = 0;
    int LineHeight = 17;
    bool FixedPitch = false;
    int FixedAdvance = 8;
    // Empty unless FixedPitch.
    std::vector<int> AdvanceTable;
    int VisibleColumns = 80;
    int VisibleRows = 40;
    int ViewWidth = 0;
    int ViewHeight = 0;

    // The current expansion. Pointers stay valid until the next expansion or growth.
    int DisplayCapacity() const { return FCapacity; }
    const char16_t *DisplayText = nullptr;
    const quint8 *DisplayStyles = nullptr;
    int DisplayLength = 0;
    const qint32 *ColumnToCharMap = nullptr;
    const qint32 *CharToColumnMap = nullptr;
    // The selection bounds as display columns of this row; bounds outside the row
    // are kept one place before or after it.
    int SelStartColumn = 0;
    int SelEndColumn = 0;

private:
    void ensureCapacity(qint64 entries);
    void pointAtBuffers(bool expanded);

    int FCapacity = 0;
    std::vector<char16_t> FText;
    std::vector<quint8> FStyles;
    std::vector<qint32> FColumnToChar;
    std::vector<qint32> FCharToColumn;
    std::vector<qint32> FIdentity;
};
