// An editor control's measures and the TAB expansion of its rows.
#include "editor/control/display_metrics.h"

#include "editor/text/char_width.h"
#include "editor/text/row_blocks.h"
#include "editor/scheme/scheme_settings.h"
#include "editor/text/syntax_editor_error.h"
#include "editor/text/text_store.h"

#include <QFontMetrics>
#include <QPaintDevice>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace {

// How many leading characters of a run MeasureFixedRun counts at CharWidth; the rest count at
// FixedAdvance.
constexpr int FixedRunMeasured = 300;
// A row never expands beyond this: every character a TAB at the widest stop.
constexpr qint64 MaxRowChars = std::numeric_limits<int>::max() / (MaxTabColumn + 1) - 1;

// The tab settings as the expansion uses them: every value within its bounds.
struct TTabStops {
    std::array<qint32, TSM_Settings::TabColumnCount> Columns{};
    qint32 Default = 4;

    // The lower bound of 1 keeps Next from dividing by zero. Tab columns are capped only from
    // above, because Next gives values of 0 and below a meaning of their own.
    explicit TTabStops(const TSM_Settings &settings)
        : Default(std::clamp(settings.TabDefault, 1, MaxTabColumn))
    {
        for (int i = 0; i < TSM_Settings::TabColumnCount; ++i)
            Columns[size_t(i)] = std::min(settings.GetTabColumn(i), MaxTabColumn);
    }

    // `k` is a cursor over the columns that a row's TABs keep, as columns only grow.
    int Next(int column, int &k) const
    {
        // With columns 4, 10, -1 and a default of 4, a TAB at column 5 skips the 4 and stops at
        // 10. One at column 10 reaches the -1 and falls back to the next multiple of the default,
        // 10 - 2 + 4 = 12.
        const int count = int(Columns.size());
        while (k < count && Columns[size_t(k)] > 0 && column >= Columns[size_t(k)])
            ++k;
        const int stop = k < count && Columns[size_t(k)] >= 0 ? Columns[size_t(k)]
                                                              : column - column % Default + Default;
        // A stored column of 0 would otherwise draw the next character left of the TAB.
        return std::max(stop, column + 1);
    }
};

// Characters past MaxRowChars, 1048574 of them with MaxTabColumn at 2047, are left out. Even if
// each took 2047 columns the sum would be 2146430978, which still fits an int.
int rowLength(const TDisplayRowRef &row)
{
    return int(std::min<qsizetype>(row.Text.size(), MaxRowChars));
}

// A selection bound relative to the row start; outside the row it stays one place
// before or after it, so that later shifts cannot overflow.
int relativeBound(qint64 bound, qint64 rowStart, int length)
{
    // For a row of 5 characters starting at offset 100, bound 90 gives -1, 103 gives 3, 105 gives
    // 5 and 200 gives 6.
    if (bound < rowStart)
        return -1;
    // The bound is not below the row start here, so the unsigned difference is exact even where a
    // signed one would overflow.
    const quint64 distance = quint64(bound) - quint64(rowStart);
    return distance > quint64(length) ? length + 1 : int(distance);
}

} // namespace

QString GetTabColumns(const TSM_Settings &settings)
{
    TTabColumnArray columns;
    for (int i = 0; i < TSM_Settings::TabColumnCount; ++i)
        columns[size_t(i)] = settings.GetTabColumn(i);
    return TabColumnsText(columns);
}

void SetTabColumns(TSM_Settings &settings, const QString &text)
{
    TTabColumnArray columns;
    // Parsing goes into a local array, so an exception leaves before the first setting is written.
    ParseTabColumns(text, columns);
    for (int i = 0; i < TSM_Settings::TabColumnCount; ++i)
        settings.SetTabColumn(i, columns[size_t(i)]);
}

void SetTabDefault(TSM_Settings &settings, qint32 value)
{
    if (value < 1)
        throw ESyntaxEditor(QStringLiteral("=Illegal default tab stop value, must be > 0"));
    if (value > MaxTabColumn)
        throw ESyntaxEditor(QStringLiteral("=Illegal default tab stop value, must be <= %1").arg(MaxTabColumn));
    settings.TabDefault = value;
}

TDisplayRowRef TDisplayRowRef::FromStore(const TTextStore &store, int row)
{
    TDisplayRowRef ref;
    ref.Text = store.RowText(row);
    ref.Styles = store.RowStyles(row);
    // Expands() trusts these flags and does not search the text: a TAB in a row without rfHasTab
    // would take one column like any other character.
    ref.HasTab = store.RowFlags(row) & rfHasTab;
    ref.HasWide = store.RowFlags(row) & rfHasWide;
    ref.RowFollows = row + 1 < store.RowCount();
    return ref;
}

TDisplayMetrics::TDisplayMetrics()
{
    // Gives both maps the identity to point at, so they can be read before the first
    // ExpandDisplayRow.
    ensureCapacity(InitialCapacity);
    pointAtBuffers(false);
}

// For the screen, ViewWidth and ViewHeight must be set before this call, as the visible columns
// and rows are worked out from them.
void TDisplayMetrics::RecalcMetrics(const TMetricsDevice &device)
{
    ++Generation;
    QFont font = device.Font;
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    if (!device.HasParent) {
        CharWidth = 7;
        TextHeight = 17;
        ExtraLeading = 0;
        FixedPitch = false;
        FixedAdvance = 8;
    } else {
        // Height and leading come from bold italic, also when a fixed pitch later replaces the
        // widths with those of the regular font.
        QFont boldItalic = font;
        boldItalic.setBold(true);
        boldItalic.setItalic(true);
        const QFontMetrics metrics(boldItalic, device.Printer);
        ExtraLeading = metrics.leading() + 1;
        TextHeight = metrics.height();
        CharWidth = metrics.averageCharWidth();
        if (CharWidth <= 0)
            CharWidth = 7;
        if (TextHeight <= 0)
            TextHeight = 17;
        // The pitch is judged by measuring a narrow and a wide letter, not by asking the font for
        // its kind.
        FixedPitch = metrics.horizontalAdvance(u'i') == metrics.horizontalAdvance(u'W');
        if (FixedPitch) {
            const QFontMetrics regular(font, device.Printer);
            FixedAdvance = regular.horizontalAdvance(u'W');
            CharWidth = regular.averageCharWidth();
            if (CharWidth <= 0)
                CharWidth = 7;
        } else {
            FixedAdvance = 8;
        }
    }
    // A font may report a negative leading; a row is still at least one pixel high.
    LineHeight = std::max(1, TextHeight + ExtraLeading);
    // Both divisors are above 0 by now. The divisions drop a partly visible column or row: 805
    // pixels with a text origin of 5 and a CharWidth of 9 give 88 columns. A margin wider than the
    // view gives a negative count, which is raised to 0 below.
    if (device.Printer) {
        VisibleColumns = (device.PageWidth - device.GutterWidth) / CharWidth;
        VisibleRows = device.PageHeight / LineHeight;
    } else {
        VisibleColumns = (ViewWidth - device.TextOrigin) / CharWidth;
        VisibleRows = ViewHeight / LineHeight;
    }
    VisibleColumns = std::max(0, VisibleColumns);
    VisibleRows = std::max(0, VisibleRows);
    // Starting from an empty table drops the widths that MeasureFixedRun wrote for the font used
    // before.
    AdvanceTable.clear();
    if (FixedPitch)
        AdvanceTable.assign(AdvanceTableSize, FixedAdvance);
}

void TDisplayMetrics::CreateFonts(TSM_Settings &settings, const QPaintDevice *printer)
{
    settings.FreeFonts();
    settings.CreateFonts(printer);
}

qint64 TDisplayMetrics::GetTextSize(const TTextStore *store)
{
    return store ? store->CharCount() : 0;
}

int TDisplayMetrics::MeasureFixedRun(int count)
{
    if (count <= 0)
        return 0;
    if (AdvanceTable.size() < size_t(count))
        AdvanceTable.resize(size_t(count), FixedAdvance);
    // With CharWidth 8 and FixedAdvance 9, a run of 350 is 300 * 8 + 50 * 9 = 2850 wide. The sum
    // is made in 64 bits and clamped, so a very long run cannot wrap.
    const int measured = std::min(count, FixedRunMeasured);
    std::fill_n(AdvanceTable.begin(), measured, CharWidth);
    const qint64 width = qint64(measured) * CharWidth + qint64(count - measured) * FixedAdvance;
    return int(std::clamp<qint64>(width, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void TDisplayMetrics::GrowDisplayBuffers()
{
    // All five buffers keep the size FCapacity. Resizing may move them, so pointers handed out
    // earlier must be set again through pointAtBuffers.
    FCapacity += CapacityStep;
    const size_t size = size_t(FCapacity);
    FText.resize(size);
    FStyles.resize(size);
    FColumnToChar.resize(size);
    FCharToColumn.resize(size);
    const size_t old = FIdentity.size();
    // The identity keeps its old entries, so only the added ones need filling.
    FIdentity.resize(size);
    for (size_t i = old; i < size; ++i)
        FIdentity[i] = qint32(i);
}

// Takes a count, not an index: a caller about to write index i asks for i + 1. Growth goes in
// whole steps, so a need of 5000 takes the capacity from 2049 over 4097 to 6145.
void TDisplayMetrics::ensureCapacity(qint64 entries)
{
    if (FCapacity == 0) {
        // The first allocation: InitialCapacity entries, the identity filled in.
        FCapacity = InitialCapacity - CapacityStep;
        GrowDisplayBuffers();
    }
    while (FCapacity < entries)
        GrowDisplayBuffers();
}

void TDisplayMetrics::pointAtBuffers(bool expanded)
{
    if (expanded) {
        DisplayText = FText.data();
        ColumnToCharMap = FColumnToChar.data();
        CharToColumnMap = FCharToColumn.data();
    } else {
        // DisplayText is left alone here, since the caller has already set it to the row's own
        // text or to null.
        ColumnToCharMap = FIdentity.data();
        CharToColumnMap = FIdentity.data();
    }
}

void TDisplayMetrics::ExpandDisplayRow(const TDisplayRowRef *row, qint64 selStart, qint64 selEnd,
                                       qint64 rowStart, const TSM_Settings &settings)
{
    const int length = row ? rowLength(*row) : 0;
    // Both bounds start as character positions. In the loop below each TAB or wide character in
    // front of a bound shifts it, so at the end they are columns. A bound of -1 never moves, and
    // one past the row ends at DisplayLength + 1.
    SelStartColumn = relativeBound(selStart, rowStart, length);
    SelEndColumn = relativeBound(selEnd, rowStart, length);
    if (!row) {
        DisplayText = nullptr;
        DisplayStyles = nullptr;
        DisplayLength = 0;
        pointAtBuffers(false);
        return;
    }
    // One entry more than the characters, because the maps also cover the place after the last
    // one.
    ensureCapacity(qint64(length) + 1);
    if (!row->Expands()) {
        // Nothing is copied for such a row: the display pointers refer to the row's own text and
        // styles, and hold only as long as those do.
        DisplayText = row->Text.utf16();
        DisplayStyles = row->Styles;
        DisplayLength = length;
        pointAtBuffers(false);
        return;
    }
    ++Expansions;
    const TTabStops stops(settings);
    const char16_t *text = row->Text.utf16();
    const quint8 *styles = row->Styles;
    // "a", TAB, "b" with a first stop at 4 puts a at 0, blanks at 1 to 3 and b at 4, so
    // DisplayLength is 5. Characters map to columns 0, 1, 4, 5 and columns to characters 0, 1, 1,
    // 1, 2, 3. A selection bound before b moves from 2 to 4.
    int column = 0;
    int k = 0;
    for (int j = 0; j < length; ++j) {
        ensureCapacity(qint64(column) + 1);
        FCharToColumn[size_t(j)] = column;
        FColumnToChar[size_t(column)] = j;
        const quint8 style = styles ? styles[j] : 0;
        if (text[j] != u'\t') {
            FText[size_t(column)] = text[j];
            FStyles[size_t(column)] = style;
            ++column;
            if (CharColumns(text[j]) == 2) {
                ensureCapacity(qint64(column) + 1);
                FText[size_t(column)] = WideFiller;
                FStyles[size_t(column)] = style;
                FColumnToChar[size_t(column)] = j;
                // A bound after the character moves with the column it added.
                if (SelStartColumn >= column)
                    ++SelStartColumn;
                if (SelEndColumn >= column)
                    ++SelEndColumn;
                ++column;
            }
            continue;
        }
        const int stop = stops.Next(column, k);
        ensureCapacity(qint64(stop) + 1);
        for (int c = column; c < stop; ++c) {
            FText[size_t(c)] = u' ';
            FStyles[size_t(c)] = style;
            FColumnToChar[size_t(c)] = j;
        }
        // A bound after the TAB moves with the columns it added.
        const int added = stop - column - 1;
        if (SelStartColumn > column)
            SelStartColumn += added;
        if (SelEndColumn > column)
            SelEndColumn += added;
        column = stop;
    }
    // The closing pair maps the end of the text to the end of the columns and back, so a bound or
    // caret there can be looked up too.
    ensureCapacity(qint64(column) + 1);
    FCharToColumn[size_t(length)] = column;
    FColumnToChar[size_t(column)] = length;
    DisplayLength = column;
    // Comes after the last growth, which could have moved the buffers.
    pointAtBuffers(true);
    // Styles that were null stay null, although the buffer was filled with zeros.
    DisplayStyles = styles ? FStyles.data() : nullptr;
}

int TDisplayMetrics::NextTabStop(int column, const TSM_Settings &settings)
{
    int k = 0;
    return TTabStops(settings).Next(std::max(0, column), k);
}

int TDisplayMetrics::CharToColumn(int index, const TDisplayRowRef *row, const TSM_Settings &settings)
{
    if (!row)
        return 0;
    index = std::max(0, index);
    const int length = rowLength(*row);
    if (!row->Expands()) {
        if (index < length)
            return index;
        // An index past the end gives the column of the closing CR if another row follows, else
        // the column after the last character: "abc" plus CR gives 3 or 4.
        return length - (row->EndsInCR() && row->RowFollows ? 1 : 0);
    }
    return CharToColumnFrom(index, *row, settings, 0, 0);
}

// The start place must come from a walk with the same text and tab stops, and must not lie past
// index: no step is taken back, and fromColumn would be returned as it is.
int TDisplayMetrics::CharToColumnFrom(int index, const TDisplayRowRef &row, const TSM_Settings &settings,
                                      int fromIndex, int fromColumn)
{
    const int length = rowLength(row);
    // Read once the walk meets a TAB: a walk between two hits seldom does.
    std::optional<TTabStops> stops;
    int column = fromColumn;
    // The cursor over the tab columns only ever moves on: from the first it
    // reaches where the walk from the row's start would have it.
    int k = 0;
    const char16_t *text = row.Text.utf16();
    const int end = std::min(index, length);
    int j = std::max(0, fromIndex);
    if (!row.HasWide) {
        // A column a character up to each TAB.
        while (j < end) {
            // Jumps from TAB to TAB: for "ab", TAB, "c" and index 3 the search adds 2 columns at
            // once, and a stop at 4 then gives column 4.
            const qsizetype found = QStringView(text + j, end - j).indexOf(u'\t');
            const int tab = found < 0 ? end : j + int(found);
            column += tab - j;
            if (tab >= end)
                break;
            if (!stops)
                stops.emplace(settings);
            column = stops->Next(column, k);
            j = tab + 1;
        }
        return column;
    }
    // With wide characters in the row a stretch of text no longer has as many columns as
    // characters, so each one is added up by itself.
    for (; j < end; ++j) {
        if (text[j] != u'\t') {
            column += CharColumns(text[j]);
            continue;
        }
        if (!stops)
            stops.emplace(settings);
        column = stops->Next(column, k);
    }
    return column;
}

bool TDisplayMetrics::TabStopsAre(const TTabStopKey &key, const TSM_Settings &settings)
{
    if (key[0] != settings.TabDefault)
        return false;
    // The stops are read up to the first column that is not above 0: what lies
    // after it never counts.
    const auto &columns = settings.TabColumns();
    // Next cannot move its cursor past an entry of 0 or less, so columns 4, 0, 9 and 4, 0, 12 give
    // the same stops and count as equal.
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] != key[i + 1])
            return false;
        if (columns[i] <= 0)
            return true;
    }
    return true;
}

TTabStopKey TDisplayMetrics::TabStopKey(const TSM_Settings &settings)
{
    // The default takes the first place in the key, which is why TabStopsAre compares column i
    // with entry i + 1.
    static_assert(std::tuple_size_v<TTabStopKey> == 1 + TSM_Settings::TabColumnCount);
    TTabStopKey key{};
    key[0] = settings.TabDefault;
    std::copy(settings.TabColumns().begin(), settings.TabColumns().end(), key.begin() + 1);
    return key;
}

int TDisplayMetrics::ColumnToChar(int column, const TDisplayRowRef *row, const TSM_Settings &settings)
{
    if (!row)
        return 0;
    column = std::max(0, column);
    const int length = rowLength(*row);
    if (!row->Expands()) {
        if (column < length)
            return column;
        // For a column past the end, a row with another after it gives its last character. The
        // text's last row gives the place before its CR, or after its last character without one.
        if (row->RowFollows)
            return std::max(0, length - 1);
        return length - (row->EndsInCR() ? 1 : 0);
    }
    const TTabStops stops(settings);
    int at = 0;
    int k = 0;
    int j = 0;
    // Stops at the first character that begins at or right of the column. For "a", TAB, "b" with a
    // stop at 4, column 2 gives b, index 2, whereas ColumnToCharMap gives the TAB, index 1.
    while (j < length && at < column) {
        at = row->Text[j] == u'\t' ? stops.Next(at, k) : at + CharColumns(row->Text[j].unicode());
        ++j;
    }
    if (j < length)
        return j;
    // Past the end of the text's last row the caret may stand after its last character.
    if (!row->RowFollows && !row->EndsInCR())
        return length;
    return std::max(0, length - 1);
}
