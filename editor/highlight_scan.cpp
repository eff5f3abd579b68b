#include "editor/highlight_scan.h"

#include "editor/edit_core.h"
#include "editor/edit_streams.h"
#include "editor/row_blocks.h"
#include "editor/tokenizer.h"

#include <algorithm>
#include <cstring>

namespace {

struct TSpot {
    int Row = 0;
    int Index = 0;
};

} // namespace

THighlightScan::THighlightScan(TSyntaxEditorCore &core) : FCore(core)
{
    FCore.Store().AddAnchor(&FQueued);
    FCore.Store().AddAnchor(&FResume);
}

THighlightScan::~THighlightScan()
{
    FCore.Store().RemoveAnchor(&FResume);
    FCore.Store().RemoveAnchor(&FQueued);
}

const TSchemeTokenizer *THighlightScan::ActiveScheme() const
{
    if (ActiveParser < 1 || ActiveParser > int(Parsers.size()))
        return nullptr;
    return Parsers[size_t(ActiveParser - 1)];
}

void THighlightScan::RescanFrom(int row)
{
    TTextStore &store = FCore.Store();
    if (row < 0 || row >= store.RowCount())
        return;
    if (FRunning) {
        if (FQueued.Row < 0 || row < FQueued.Row)
            FQueued.Row = row;
        return;
    }
    store.SetRowFlags(row, quint16(store.RowFlags(row) | rfScanPending));
    // An earlier pending start must not be lost.
    if (FCore.RescanStart.Row < 0 || row < FCore.RescanStart.Row)
        FCore.RescanStart.Row = row;
    UpdateHighlighting();
}

void THighlightScan::UpdateHighlighting()
{
    if (FRunning) {
        // The running scan clears the start row when it ends; keep the request.
        const int row = FCore.RescanStart.Row;
        if (row >= 0 && (FQueued.Row < 0 || row < FQueued.Row))
            FQueued.Row = row;
        return;
    }
    FRunning = true;
    try {
        scanOnce();
        // A scan cut short by an edit is finished first, then the requests.
        for (;;) {
            TRowAnchor &next = FResume.Row >= 0 ? FResume : FQueued;
            if (next.Row < 0)
                break;
            // The running scan may have cleared the row's marks on its way.
            TTextStore &store = FCore.Store();
            const int row = std::min(next.Row, store.RowCount() - 1);
            next.Row = -1;
            if (row < 0)
                continue;
            store.SetRowFlags(row, quint16(store.RowFlags(row) | rfScanPending));
            if (FCore.RescanStart.Row < 0 || row < FCore.RescanStart.Row)
                FCore.RescanStart.Row = row;
            scanOnce();
        }
    } catch (...) {
        FRunning = false;
        FQueued.Row = -1;
        FResume.Row = -1;
        throw;
    }
    FRunning = false;
}

void THighlightScan::scanOnce()
{
    TTextStore &store = FCore.Store();
    const TSchemeTokenizer *scheme = ActiveScheme();
    const int start = FCore.RescanStart.Row;
    // Cleared first, so that an edit made during the scan asks for its own rows.
    FCore.RescanStart.Row = -1;
    FTokensRead = 0;
    FRowsTokenized = 0;
    FFirstRow = FLastRow = start;
    FStartIndex = start;
    if (start >= 0 && start < store.RowCount() && scheme
        && (store.RowFlags(start) & (rfRescan | rfScanPending))) {
        if (!scheme->CustomParseMissing())
            tokenize(*scheme, start);
    }
    if (FCore.RescanStart.Row >= 0) {
        if (FQueued.Row < 0 || FCore.RescanStart.Row < FQueued.Row)
            FQueued.Row = FCore.RescanStart.Row;
        FCore.RescanStart.Row = -1;
    }
    // The spelling pass looks at the rows after the scan still waiting for it.
    if (FLastRow >= 0)
        while (FLastRow + 1 < store.RowCount()
               && (store.RowFlags(FLastRow + 1) & (rfRescan | rfSpellPending)))
            ++FLastRow;
    spellingPass();
    if (OnTokenSeen) {
        int value = -2;
        OnTokenSeen(value, -2, -2);
    }
}

void THighlightScan::tokenize(const TSchemeTokenizer &scheme, int startRow)
{
    TTextStore &store = FCore.Store();
    const int rowCount = store.RowCount();
    const TByteSet anchors = scheme.GetAnchorSet();

    // ---- the restart point
    TSpot at{startRow > 0 ? startRow - 1 : startRow, 0};
    int restartToken = 0;
    const quint8 *styles = store.RowStyles(at.Row);
    if (styles && store.RowLength(at.Row) > 0 && !(anchors.Has(0) && styles[0] == 0)) {
        TSpot pos{at.Row, store.RowLength(at.Row) - 1};
        auto byteAt = [&store](const TSpot &p) { return store.RowStyles(p.Row)[p.Index]; };
        enum { sbMoved, sbTextStart, sbUnscanned };
        // One character back, unless at the text's first character or before a
        // row without style bytes.
        auto stepBack = [&store](TSpot &p) {
            if (p.Index > 0) {
                --p.Index;
                return sbMoved;
            }
            for (int r = p.Row - 1; r >= 0; --r) {
                if (!store.RowStyles(r))
                    return sbUnscanned;
                if (store.RowLength(r) > 0) {
                    p = {r, store.RowLength(r) - 1};
                    return sbMoved;
                }
            }
            return sbTextStart;
        };
        int stop = sbMoved;
        while (!anchors.Has(byteAt(pos))) {
            stop = stepBack(pos);
            if (stop != sbMoved)
                break;
        }
        if (stop != sbMoved) {
            // No anchor before: start afresh, at the text's start or after what
            // was never scanned.
            at = {pos.Row, 0};
        } else {
            const quint8 token = byteAt(pos);
            restartToken = token;
            for (;;) {
                TSpot back = pos;
                if (stepBack(back) != sbMoved || byteAt(back) != token)
                    break;
                pos = back;
            }
            at = pos;
        }
    }
    int counter = at.Row - startRow;

    if (OnTokenSeen) {
        int value = -1;
        OnTokenSeen(value, -1, -1);
    }

    // ---- the working row
    // Tokens' bytes go straight into the store's style bytes; a row comes out as
    // stored when it had bytes and no write changed one.
    int row = at.Row;
    int fill = at.Index;
    TRowBlocks::TRowWalker walk = store.WalkRows(row);
    int rowLength = 0;
    quint8 *bytes = nullptr; // the row's style bytes, once prepared for writing
    bool changed = false;
    bool written = false;
    auto loadRow = [&] {
        rowLength = walk.Length();
        bytes = nullptr;
        changed = false;
        written = false;
    };
    auto prepare = [&] {
        if (!bytes) {
            changed = !walk.Styled();
            bytes = walk.PrepareStyles();
        }
    };
    loadRow();
    FFirstRow = std::min(FFirstRow, row);

    TTokenScan scan = scheme.StartFromToken(quint8(restartToken));
    // Stores the row; returns whether it came out as stored and may end the scan.
    auto commit = [&]() -> bool {
        const quint16 flags = walk.Flags();
        ++FRowsTokenized;
        if (!scan.InBound() && walk.Styled() && !changed) {
            const bool nextUnscanned = row + 1 < rowCount && !store.RowStyles(row + 1);
            if (!(flags & rfScanPending) && counter > 0 && !nextUnscanned && !scan.InBoundState())
                return true;
        }
        prepare();
        walk.MarkStyled();
        walk.SetFlags(quint16((flags & ~(rfRescan | rfScanPending)) | rfRepaint));
        FLastRow = std::max(FLastRow, row);
        return false;
    };

    TEdStream stream(&FCore);
    stream.SetLinePos(row, fill, store.RowStartOffset(row));
    const quint64 version = store.Version();
    bool done = false;
    // A row without characters (the empty last row) is done at once.
    auto advanceFullRows = [&]() -> bool {
        bool stopHere = false;
        while (fill >= rowLength) {
            stopHere = commit();
            if (row + 1 >= rowCount) {
                done = true;
                return stopHere;
            }
            ++row;
            ++counter;
            fill = 0;
            walk.Next();
            loadRow();
        }
        return stopHere;
    };
    if (fill >= rowLength)
        done = advanceFullRows() || done;

    while (!done && !stream.AtEnd()) {
        const qint64 tokenStart = stream.GetCharPos();
        const bool wasInBound = scan.InBound();
        const TSpot tokenSpot{row, fill};
        const TRowBlocks::TRowWalker tokenWalk = walk;
        const int tokenCounter = counter;
        qint64 length = 0;
        int value = scheme.NextToken(scan, nullptr, stream, length);
        ++FTokensRead;
        if (length <= 0) {
            length = 1;
            stream.SetCharPos(tokenStart + 1);
        }
        if (OnTokenSeen)
            OnTokenSeen(value, tokenStart, tokenStart + length);
        if (store.Version() != version) {
            // The handler changed the text: what was read no longer lines up
            // with the rows, so scan again from where this scan started.
            FResume.Row = FResume.Row < 0 ? startRow : std::min(FResume.Row, startRow);
            return;
        }
        const quint8 byte = quint8(std::clamp(value, 0, 255));
        bool stopAfter = false;
        // The token's bytes go in row by row.
        const bool keepBytes = wasInBound && byte == 0;
        for (qint64 k = 0; k < length && !done;) {
            const int n = int(std::min<qint64>(length - k, rowLength - fill));
            if (n > 0) {
                prepare();
                if (!keepBytes) {
                    quint8 *to = bytes + fill;
                    if (!changed)
                        changed = std::any_of(to, to + n, [byte](quint8 b) { return b != byte; });
                    std::memset(to, byte, size_t(n));
                }
                fill += n;
                k += n;
                written = true;
                stopAfter = false;
            }
            if (fill >= rowLength)
                stopAfter = advanceFullRows();
        }
        if (!wasInBound && scan.InBound()) {
            // Entering a bound region: keep what the region token wrote and read
            // its inside from the token's start.
            if (written)
                walk.MarkStyled();
            walk.SetFlags(quint16(walk.Flags() | rfRescan | rfRepaint));
            row = tokenSpot.Row;
            fill = tokenSpot.Index;
            counter = tokenCounter;
            walk = tokenWalk;
            loadRow();
            stream.SetCharPos(tokenStart);
            done = false;
            continue;
        }
        if (stopAfter)
            done = true;
    }
    if (!done && written)
        commit();
}
