#include "editor/scheme/highlight_scan.h"

#include "editor/text/edit_core.h"
#include "editor/text/edit_streams.h"
#include "editor/text/row_blocks.h"
#include "editor/scheme/style_bytes.h"
#include "editor/scheme/tokenizer.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

struct TSpot {
    int Row = 0;
    int Index = 0;
};

// The style bytes of the row being scanned, written in place. A row that had
// bytes comes out as stored when no write changed one; one that had none holds
// no values yet: its bytes are written as the scan goes, as zeros where kept, and
// any it did not reach are zeroed when it is stored.
struct TRowFill {
    TRowBlocks::TRowWalker &Walk;
    quint8 *Bytes = nullptr;
    int Length = 0;
    bool Changed = false;
    bool Written = false;
    bool Fresh = false;
    int FreshEnd = 0; // of a fresh row: the bytes before this have values
    // Writes past a token's end stay before this, so that the bytes from here on
    // stay as they are: the row's length, or a place the scan may end at.
    int Limit = 0;

    void Load()
    {
        Length = Walk.Length();
        Limit = Length;
        Bytes = nullptr;
        Changed = false;
        Written = false;
        Fresh = false;
        FreshEnd = 0;
    }
    void Prepare()
    {
        if (Bytes)
            return;
        // A batch's capture keeps the bytes the scan is about to rewrite.
        if (TStyleCapture *capture = Walk.Capture(); capture && Walk.Styled())
            capture->Take(Walk.Rows(), Walk.Row());
        Fresh = !Walk.Styled();
        Bytes = Walk.WritableStyles();
        if (Fresh)
            Changed = true;
    }
    // n bytes from fill; kept bytes stay as they are.
    void Put(int fill, int n, quint8 byte, bool keep)
    {
        Prepare();
        Written = true;
        quint8 *to = Bytes + fill;
        if (Fresh) {
            if (fill > FreshEnd)
                std::memset(Bytes + FreshEnd, 0, size_t(fill - FreshEnd));
            FreshEnd = std::max(FreshEnd, fill + n);
            FillStyleBytes(to, n, std::max(n, Limit - fill), keep ? 0 : byte);
            return;
        }
        if (keep)
            return;
        if (!Changed)
            Changed = std::any_of(to, to + n, [byte](quint8 b) { return b != byte; });
        FillBytes(to, n, byte);
    }
    void Store()
    {
        Prepare();
        if (Fresh && FreshEnd < Length)
            std::memset(Bytes + FreshEnd, 0, size_t(Length - FreshEnd));
        FreshEnd = Length;
        Walk.MarkStyled();
    }
};

} // namespace

struct THighlightScan::TPassStarts {
    const TSchemeTokenizer *Scheme = nullptr;
    std::array<std::optional<TTokenScan>, 256> Scans;
};

THighlightScan::THighlightScan(TSyntaxEditorCore &core) : FCore(core)
{
    FCore.Store().AddAnchor(&Reached);
    FCore.Store().AddAnchor(&FQueued);
    FCore.Store().AddAnchor(&FResume);
}

THighlightScan::~THighlightScan()
{
    FCore.Store().RemoveAnchor(&FResume);
    FCore.Store().RemoveAnchor(&FQueued);
    FCore.Store().RemoveAnchor(&Reached);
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

void THighlightScan::RescanRows(int first, int last)
{
    TTextStore &store = FCore.Store();
    if (first < 0 || first >= store.RowCount())
        return;
    if (FRunning) {
        if (FQueued.Row < 0 || first < FQueued.Row)
            FQueued.Row = first;
        return;
    }
    FPassRows = 0;
    FRestoredRows = 0;
    FFreshBefore = -1;
    const TSchemeTokenizer *scheme = ActiveScheme();
    if ((!scheme || scheme->CustomParseMissing()) && !SpellingPass) {
        // Nothing is read: the one request is all the spelling-less scan does.
        FCore.RescanStart.Row = first;
        UpdateHighlighting();
        return;
    }
    // A row waits when a scan was asked for at it, or when it lost its bytes. The
    // rescan flag alone on a row that kept its bytes also asks for a repaint (a
    // resize or an unlock sets it on every row): such a row is coloured again
    // only when a scan from a changed row runs on into it.
    const auto waiting = [](const TRowBlocks::TRowWalker &walk) {
        const quint16 flags = walk.Flags();
        return (flags & rfScanPending) || ((flags & rfRescan) && !walk.Styled());
    };
    // The tables cannot change while the pass runs.
    FPassStarts = std::make_unique<TPassStarts>();
    struct TPassEnd {
        std::unique_ptr<TPassStarts> &Starts;
        ~TPassEnd() { Starts.reset(); }
    } passEnd{FPassStarts};
    // What earlier batches found: a waiting row that reads as one of their rows
    // did gets its bytes back rather than a scan.
    std::vector<const TStyleCapture *> &captures = FPassCaptures;
    captures.clear();
    if (const quint64 epoch = Epoch())
        for (const auto &capture : FCore.StyleCaptures())
            if (capture->Epoch() == epoch && !capture->Broken())
                captures.push_back(capture.get());
    struct TCapturesEnd {
        std::vector<const TStyleCapture *> &Captures;
        ~TCapturesEnd() { Captures.clear(); }
    } capturesEnd{captures};
    TRescans rescans;
    // After a scan of the pass: the rows it stopped before to put back.
    const auto restoreAfterScan = [&]() -> int {
        const int at = FRestoreAt;
        FRestoreAt = -1;
        if (at < 0 || at >= store.RowCount())
            return -1;
        const int put = restoreRun(at, 0, true, captures, rescans);
        return put > 0 ? at + put - 1 : -1;
    };
    // kept: the characters at the row's start the batch left as they were;
    // readBefore: the row before was coloured by this pass, after the batch.
    const auto restored = [&](int row, int kept, bool readBefore) {
        return captures.empty() ? 0 : restoreRun(row, kept, readBefore, captures, rescans);
    };
    // The rows next to those put back whose bytes may read otherwise now, and
    // waiting rows a run ended before that no scan of the pass reached; their
    // scans may stop before rows to put back in turn, and those ask for more.
    const auto rescanAround = [&] {
        std::vector<std::pair<int, int>> &queue = rescans.Rows;
        size_t next = 0;
        size_t sorted = 0;
        for (;;) {
            for (const int row : rescans.Waiting)
                if (row < store.RowCount() && waiting(store.WalkRows(row)))
                    queue.emplace_back(row, 0);
            rescans.Waiting.clear();
            if (next >= queue.size())
                break;
            if (sorted != queue.size()) {
                // By row, the least reach first, which the others then follow.
                std::sort(queue.begin() + qsizetype(next), queue.end());
                queue.erase(std::unique(queue.begin() + qsizetype(next), queue.end(),
                                        [](const auto &a, const auto &b) { return a.first == b.first; }),
                            queue.end());
                sorted = queue.size();
            }
            const auto [row, reach] = queue[next++];
            if (row < 0 || row >= store.RowCount())
                continue;
            FKeptStart = {row, 0, -1, reach};
            RescanFrom(row);
            restoreAfterScan();
        }
        queue.clear();
    };
    if (const std::vector<TSyntaxEditorCore::TBatchRow> *rows = FCore.BatchRows()) {
        // The rows the batch changed are known: no walk over the rows between.
        // The first row comes first, whatever else asked for it. A scan that
        // starts at a changed row restarts inside it where its bytes before the
        // change tell how.
        int scanned = first - 1;
        const auto scanFrom = [&](const TSyntaxEditorCore::TBatchRow &at) {
            const int row = at.Row;
            if (row <= scanned || row < first || row > std::min(last, store.RowCount() - 1)
                || !waiting(store.WalkRows(row)))
                return;
            if (const int put = restored(row, at.Kept, row - 1 == scanned && scanned >= first)) {
                scanned = row + put - 1;
                return;
            }
            store.SetRowFlags(row, quint16(store.RowFlags(row) | rfScanPending));
            FCore.RescanStart.Row = row;
            FKeptStart = row == FFreshBefore ? TKeptStart{row, 0, -1, kFarReach}
                                             : TKeptStart{row, at.Kept, at.Tail, -1,
                                                          at.SpanCount ? FCore.BatchSpans().data() + at.SpanFirst : nullptr,
                                                          at.SpanCount};
            UpdateHighlighting();
            scanned = std::max(row, FLastWritten);
            scanned = std::max(scanned, restoreAfterScan());
        };
        scanFrom(!rows->empty() && rows->front().Row == first ? rows->front() : TSyntaxEditorCore::TBatchRow{first, 0, -1});
        for (const TSyntaxEditorCore::TBatchRow &row : *rows)
            scanFrom(row);
        rescanAround();
        return;
    }
    for (int row = first; row <= std::min(last, store.RowCount() - 1);) {
        TRowBlocks::TRowWalker walk = store.WalkRows(row);
        while (!waiting(walk) && walk.Row() < last && walk.Next()) {
        }
        if (!waiting(walk))
            break;
        const bool readBefore = walk.Row() == row && row > first;
        row = walk.Row();
        if (const int put = restored(row, 0, readBefore)) {
            row += put;
            continue;
        }
        store.SetRowFlags(row, quint16(store.RowFlags(row) | rfScanPending));
        FCore.RescanStart.Row = row;
        if (row == FFreshBefore)
            FKeptStart = {row, 0, -1, kFarReach};
        UpdateHighlighting();
        row = std::max({row, FLastWritten, restoreAfterScan()}) + 1;
    }
    rescanAround();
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
    const bool keptHere = FKeptStart.Row == start && start >= 0;
    const bool reachOnly = keptHere && FKeptStart.Reach >= 0;
    const int kept = keptHere && !reachOnly ? FKeptStart.Kept : 0;
    const int tail = keptHere && !reachOnly ? FKeptStart.Tail : -1;
    const int unchanged = reachOnly ? FKeptStart.Reach : keptHere ? FKeptStart.Kept : FCore.RescanKeptColumn();
    const std::pair<int, int> *spans = keptHere && !reachOnly ? FKeptStart.Spans : nullptr;
    const int spanCount = spans ? FKeptStart.SpanCount : 0;
    FKeptStart = {};
    // Cleared first, so that an edit made during the scan asks for its own rows.
    FCore.RescanStart.Row = -1;
    ++FPasses;
    FTokensRead = 0;
    FRowsTokenized = 0;
    FFirstRow = FLastRow = start;
    FStartIndex = start;
    if (start >= 0 && start < store.RowCount() && scheme
        && (store.RowFlags(start) & (rfRescan | rfScanPending))) {
        if (!scheme->CustomParseMissing())
            tokenize(*scheme, start, kept, tail, unchanged, spans, spanCount);
    }
    if (FCore.RescanStart.Row >= 0) {
        if (FQueued.Row < 0 || FCore.RescanStart.Row < FQueued.Row)
            FQueued.Row = FCore.RescanStart.Row;
        FCore.RescanStart.Row = -1;
    }
    FLastWritten = FLastRow;
    FPassRows += FRowsTokenized;
    // The spelling pass looks at the rows after the scan still waiting for it;
    // without a pass no row waits, and nothing after the scan is looked at.
    if (SpellingPass && FLastRow >= 0) {
        while (FLastRow + 1 < store.RowCount()
               && (store.RowFlags(FLastRow + 1) & (rfRescan | rfSpellPending)))
            ++FLastRow;
    }
    if (start >= 0)
        Reached.Row = FLastRow;
    if (SpellingPass && FFirstRow >= 0)
        SpellingPass(FFirstRow, FLastRow, FStartIndex);
    if (OnTokenSeen) {
        int value = -2;
        OnTokenSeen(value, -2, -2);
    }
}

quint64 THighlightScan::Epoch() const
{
    const TSchemeTokenizer *scheme = ActiveScheme();
    if (!scheme || scheme->CustomParseMissing() || OnTokenSeen || SpellingPass || scheme != FEndScheme)
        return 0;
    const auto mix = TStyleCapture::Mix;
    quint64 h = mix(0x9E3779B97F4A7C15ull, quint64(quintptr(scheme)));
    h = mix(h, scheme->Tables.Changes());
    h = mix(h, scheme->Tables.Keywords.Changes());
    h = mix(h, quint64(scheme->Tables.Keywords.Groups().Count()));
    h = mix(h, FNumbering);
    return h ? h : 1;
}

const TStyleCapture::TEntry *THighlightScan::keptRow(const TStyleCapture::TProbe &probe,
                                                     const std::vector<const TStyleCapture *> &from) const
{
    for (const TStyleCapture *capture : from) {
        const TStyleCapture::TEntry *entry = capture->Find(probe);
        if (!entry)
            continue;
        // A last token that runs on past the characters kept after the row may
        // have ended, and so been valued, otherwise than it did.
        const quint16 end = entry->EndState;
        if (end && end <= FEndScans.size()
            && FEndScans[end - 1].Overhang + kLookahead <= TStyleCapture::kAfterChars)
            return entry;
    }
    return nullptr;
}

bool THighlightScan::restorable(int row, quint16 before) const
{
    TStyleCapture::TProbe probe = TStyleCapture::Probe(FCore.Store().Rows(), row);
    if (probe.Holds)
        return false;
    probe.Before = before;
    return keptRow(probe, FPassCaptures) != nullptr;
}

int THighlightScan::restoreRun(int row, int kept, bool readBefore, const std::vector<const TStyleCapture *> &from,
                               TRescans &rescans)
{
    TTextStore &store = FCore.Store();
    const TRowBlocks &rows = store.Rows();
    TStyleCapture *live = rows.Capture();
    // The first row is read after the row before as it stands.
    if (row > 0 && !rows.RowBytesHold(row - 1))
        return 0;
    int count = 0;
    bool endMoved = false;
    for (int r = row; r < store.RowCount(); ++r) {
        const TStyleCapture::TProbe probe = TStyleCapture::Probe(rows, r);
        // A row that holds its bytes reads as it did unless the row before now
        // ends otherwise.
        if (probe.Holds && (r == row || !endMoved))
            break;
        const TStyleCapture::TEntry *entry = keptRow(probe, from);
        if (!entry) {
            // Read after the row before as it ends now, which a put-back read
            // over these characters as they are.
            if (probe.Holds)
                rescans.Rows.emplace_back(r, kFarReach);
            else
                rescans.Waiting.push_back(r);
            if (endMoved)
                FFreshBefore = r;
            break;
        }
        // The row before may have to be read again first, and may end otherwise:
        // the pass's scan does that, and stops before the rows to put back.
        if (count == 0 && r > 0 && !readBefore && lookedInto(r - 1, kept) && !confirmBefore(r - 1, from))
            return 0;
        const quint16 was = probe.EndState;
        const quint16 flags = store.RowFlags(r);
        // Its old bytes go into the batch's capture first, as read after the
        // row before as it ended then.
        store.SetRowStyles(r, entry->Bytes);
        if (live)
            live->NoteEndBefore(r, was);
        store.SetRowEndState(r, entry->EndState);
        store.SetRowFlags(r, quint16((flags & ~(rfRescan | rfScanPending)) | rfRepaint));
        ++count;
        endMoved = entry->EndState != was;
    }
    if (count > 0) {
        // The edit's own start may be among the rows put back: a later request
        // must not be taken for it.
        if (const int start = FCore.RescanStart.Row; start >= row && start < row + count)
            FCore.RescanStart.Row = -1;
        ++FPasses;
        FRestoredRows += count;
        FLastWritten = row + count - 1;
        Reached.Row = FLastWritten;
    }
    return count;
}

bool THighlightScan::lookedInto(int row, int kept) const
{
    // The restart rule's look-ahead: a row whose end state says its reading
    // stopped short of the characters kept after it did not look at the change.
    const TTextStore &store = FCore.Store();
    const quint16 end = store.Rows().Record(row).EndState;
    if (!end || end > FEndScans.size())
        return true;
    const TEndScan &state = FEndScans[end - 1];
    const qint64 lookahead = state.Overhang == 0 && store.RowEndsInCR(row) ? kLineEndLookahead : kLookahead;
    return state.Overhang + lookahead > kept;
}

bool THighlightScan::confirmBefore(int row, const std::vector<const TStyleCapture *> &from)
{
    // The row before a run put back may have looked into the run's first
    // characters as they were. A capture that holds it as read before them as
    // they are now, ending as it does, gives its bytes.
    TTextStore &store = FCore.Store();
    TStyleCapture *live = store.Rows().Capture();
    // As it stands, for the batch after this one.
    if (live)
        live->Take(store.Rows(), row);
    const TStyleCapture::TProbe probe = TStyleCapture::Probe(store.Rows(), row);
    if (!probe.Holds)
        return false;
    const TStyleCapture::TEntry *entry = keptRow(probe, from);
    if (!entry || entry->EndState != probe.EndState)
        return false;
    if (!std::equal(entry->Bytes, entry->Bytes + probe.Length, store.RowStyles(row))) {
        if (live)
            live->NoteEndBefore(row, probe.EndState);
        store.SetRowStyles(row, entry->Bytes);
        store.SetRowFlags(row, quint16(store.RowFlags(row) | rfRepaint));
    }
    return true;
}

quint16 THighlightScan::endStateOf(const TTokenScan &scan, qint64 overhang, quint8 token)
{
    if (scan.InBound() || overhang < 0 || overhang > 0xFFFF)
        return 0;
    const std::vector<TByteSet> &stack = scan.StateStack().Items();
    // Most rows end at a token's end in the state the one before ended in.
    const bool plain = overhang == 0 && stack.empty();
    if (plain) {
        for (const TRecentEnd &recent : FRecentEnds)
            if (recent.Number && recent.States == scan.ActiveStates())
                return recent.Number;
    }
    QByteArray key;
    key.reserve(qsizetype(32 * (1 + stack.size()) + 3));
    // A token that runs on into the next rows: how far, and its value, which the
    // characters there take.
    const quint16 over = quint16(overhang);
    key.append(reinterpret_cast<const char *>(&over), sizeof over);
    if (overhang > 0)
        key.append(char(token));
    key.append(reinterpret_cast<const char *>(scan.ActiveStates().ToBytes().data()), 32);
    for (const TByteSet &item : stack)
        key.append(reinterpret_cast<const char *>(item.ToBytes().data()), 32);
    quint16 number = FEndStates.value(key, 0);
    if (!number) {
        if (FEndStates.size() >= kEndStateLimit)
            return 0;
        number = quint16(FEndStates.size() + 1);
        FEndStates.insert(key, number);
        FEndsAtTokenEnd.push_back(overhang == 0);
        FEndScans.push_back({scan, overhang, token});
    }
    if (plain) {
        std::move_backward(FRecentEnds.begin(), FRecentEnds.end() - 1, FRecentEnds.end());
        FRecentEnds[0] = {scan.ActiveStates(), number};
    }
    return number;
}

TTokenScan THighlightScan::startScan(const TSchemeTokenizer &scheme, quint8 token)
{
    if (!FPassStarts)
        return scheme.StartFromToken(token);
    return passStart(scheme, token);
}

const TTokenScan &THighlightScan::passStart(const TSchemeTokenizer &scheme, quint8 token)
{
    if (FPassStarts->Scheme != &scheme) {
        FPassStarts->Scans = {};
        FPassStarts->Scheme = &scheme;
    }
    std::optional<TTokenScan> &start = FPassStarts->Scans[token];
    if (!start)
        start = scheme.StartFromToken(token);
    return *start;
}

bool THighlightScan::restartsAt(int row, int reach, TRowRestart &restart) const
{
    const TTextStore &store = FCore.Store();
    if (row == 0) {
        restart = {};
        return true;
    }
    const int before = row - 1;
    if (!store.Rows().RowBytesHold(before))
        return false;
    const quint16 end = store.Rows().Record(before).EndState;
    if (!end || end > FEndScans.size())
        return false;
    const TEndScan &state = FEndScans[end - 1];
    // A token's reading looks a few characters past its end: an end sequence
    // not taken into it, the test after a word, a longer word that did not
    // match. After a line end the last token has ended with the line.
    const bool lineEnd = state.Overhang == 0 && store.RowEndsInCR(before);
    const qint64 lookahead = lineEnd ? kLineEndLookahead : kLookahead;
    if (state.Overhang + lookahead > reach || state.Overhang >= store.RowLength(row))
        return false;
    restart.Scan = &state.Scan;
    restart.Overhang = int(state.Overhang);
    restart.Token = state.Token;
    return true;
}

void THighlightScan::tokenize(const TSchemeTokenizer &scheme, int startRow, int kept, int tail, int unchanged,
                              const std::pair<int, int> *spans, int spanCount)
{
    TTextStore &store = FCore.Store();
    const int rowCount = store.RowCount();
    const TByteSet anchors = scheme.GetAnchorSet();
    if (&scheme != FEndScheme || FEndStates.size() >= kEndStateLimit) {
        // The numbers start again: no row may keep one it no longer means.
        store.ClearEndStates();
        ++FNumbering;
        FEndStates.clear();
        FEndsAtTokenEnd.assign(1, false);
        FEndScans.clear();
        FRecentEnds = {};
        FEndScheme = &scheme;
    }

    // ---- the restart at a known row boundary
    // The last row start before the change whose row before ended in a state
    // this scan object numbered, far enough before the change that what was
    // read to reach it did not look at the change.
    TRowRestart boundary;
    int boundaryRow = -1;
    for (int r = startRow, reach = unchanged; r >= 0; --r) {
        if (restartsAt(r, reach, boundary)) {
            boundaryRow = r;
            break;
        }
        if (r == 0 || !store.RowStyles(r - 1))
            break;
        reach += store.RowLength(r - 1);
    }

    // ---- the restart point
    // A start row that kept bytes before its change is searched from the
    // change back, as the row before would be from its end. A restart token
    // the search meets after the row start found above is nearer and is taken.
    const quint8 *keptBytes =
        kept > 0 && kept <= store.RowLength(startRow) && !store.RowStyles(startRow) ? store.KeptRowStyles(startRow)
                                                                                      : nullptr;
    TSpot at{startRow > 0 && !keptBytes ? startRow - 1 : startRow, 0};
    int restartToken = 0;
    bool searched = false;
    const quint8 *styles = keptBytes ? keptBytes : store.RowStyles(at.Row);
    if (styles && store.RowLength(at.Row) > 0) {
        TSpot pos{at.Row, keptBytes ? kept - 1 : store.RowLength(at.Row) - 1};
        // A row that begins with the anchor 0 restarts at its start, unless a
        // token of the row before runs on into it.
        if (anchors.Has(0) && styles[0] == 0)
            pos.Index = 0;
        // The search steps back a character at a time, mostly inside one row:
        // its bytes are looked up once.
        int bytesRow = -1;
        const quint8 *rowBytes = nullptr;
        auto byteAt = [&](const TSpot &p) {
            if (p.Row != bytesRow) {
                bytesRow = p.Row;
                rowBytes = keptBytes && p.Row == startRow ? keptBytes : store.RowStyles(p.Row);
            }
            return rowBytes[p.Index];
        };
        // One character back, unless at the text's first character or before a
        // row without style bytes.
        auto stepBack = [&store](TSpot &p) {
            if (p.Index > 0) {
                --p.Index;
                return true;
            }
            for (int r = p.Row - 1; r >= 0; --r) {
                if (!store.RowStyles(r))
                    return false;
                if (store.RowLength(r) > 0) {
                    p = {r, store.RowLength(r) - 1};
                    return true;
                }
            }
            return false;
        };
        // Whether p lies at or before the row start found above.
        const auto pastBoundary = [&](const TSpot &p) {
            return boundaryRow >= 0 && (p.Row < boundaryRow || (p.Row == boundaryRow && p.Index <= boundary.Overhang));
        };
        auto rowStartsToken = [this, &store](int r) {
            if (r == 0)
                return true;
            const quint16 end = store.Rows().Record(r - 1).EndState;
            return end && end < FEndsAtTokenEnd.size() && FEndsAtTokenEnd[end] && store.RowStyles(r - 1);
        };
        // The tokens before a restart read a little past their ends: a restart
        // stands far enough before the change that they did not read it.
        const qint64 changeAt = store.RowStartOffset(startRow) + (keptBytes ? kept : std::max(unchanged, 0));
        int offsetRow = -1;
        qint64 rowOffset = 0;
        const auto farEnough = [&](const TSpot &p) {
            if (p.Row != offsetRow) {
                offsetRow = p.Row;
                rowOffset = store.RowStartOffset(p.Row);
            }
            if (rowOffset + p.Index + kLookahead <= changeAt)
                return true;
            // Inside the start row the scheme's words are asked, as between a
            // batch's changes.
            if (!keptBytes || p.Row != startRow || kept < kLookahead || p.Index + kLineEndLookahead > kept)
                return false;
            const char16_t *chars = reinterpret_cast<const char16_t *>(store.RowText(startRow).data());
            return scheme.FirstWordReaching(chars, kept - kLookahead, p.Index, kept) < 0;
        };
        bool moved = !pastBoundary(pos);
        while (moved) {
            while (moved && !anchors.Has(byteAt(pos)))
                moved = stepBack(pos) && !pastBoundary(pos);
            if (!moved)
                break;
            const quint8 token = byteAt(pos);
            // Back to where the run of the token's bytes begins, or to a row
            // start that a token of the row before did not run on into.
            for (;;) {
                if (pos.Index == 0 && rowStartsToken(pos.Row))
                    break;
                TSpot back = pos;
                if (!stepBack(back) || byteAt(back) != token)
                    break;
                pos = back;
            }
            if (pastBoundary(pos))
                break;
            if (farEnough(pos)) {
                searched = true;
                restartToken = token;
                at = pos;
                break;
            }
            moved = stepBack(pos) && !pastBoundary(pos);
        }
        if (!searched && boundaryRow < 0) {
            // No restart before: start afresh, at the text's start or after
            // what was never scanned.
            at = {pos.Row, 0};
        }
    }
    if (!searched && boundaryRow >= 0) {
        at = {boundaryRow, boundary.Overhang};
        keptBytes = nullptr;
    } else {
        boundaryRow = -1;
        boundary = {};
    }
    int counter = at.Row - startRow;

    if (OnTokenSeen) {
        int value = -1;
        OnTokenSeen(value, -1, -1);
    }

    // ---- the working row
    int row = at.Row;
    int fill = at.Index;
    TRowBlocks::TRowWalker walk = store.WalkRows(row);
    TRowFill out{walk};
    out.Load();
    if (keptBytes && row == startRow && fill > 0) {
        // The bytes before the restart are the row's own and stay.
        out.Prepare();
        out.FreshEnd = fill;
    }
    if (boundaryRow >= 0 && fill > 0)
        out.Put(0, fill, boundary.Token, false);
    FFirstRow = std::min(FFirstRow, row);

    TTokenScan scan = boundary.Scan ? scheme.ResumeScan(*boundary.Scan) : startScan(scheme, quint8(restartToken));

    // ---- the end inside a changed row, past its changes
    // In tailRow (the start row, or a row the batch changed that the scan went
    // on into), the old bytes from tailPristine on are untouched; tailNext is
    // the next start of a run of a restart token among them, -1 for none. With
    // several changes apart, the old bytes between them count as well: seg is
    // the change the scan last passed, and the stretch looked at ends at the
    // next one's start.
    int tailRow = -1;
    int tailLength = 0;
    const quint8 *tailBytes = nullptr;
    const std::pair<int, int> *tailSpans = nullptr;
    int tailSpanCount = 0;
    int seg = -1;
    int tailPristine = -1;
    int tailNext = -1;
    qint64 tailRowOffset = 0;
    const auto stretchEnd = [&] {
        return seg >= 0 && seg + 1 < tailSpanCount ? tailSpans[seg + 1].first : tailLength;
    };
    const auto nextTailStop = [&](int from) {
        const int end = std::min(stretchEnd(), tailLength);
        for (int q = std::max(from, tailPristine + 1); q < end; ++q)
            if (tailBytes[q] != tailBytes[q - 1] && anchors.Has(tailBytes[q]))
                return q;
        return -1;
    };
    const auto setTail = [&](int r, int tailColumn, const std::pair<int, int> *rowSpans, int rowSpanCount) {
        tailRow = r;
        tailLength = store.RowLength(r);
        // A row whose last change ends it keeps its old bytes between its changes.
        tailBytes = FPassStarts && tailColumn >= 0 && tailColumn <= tailLength && !store.RowStyles(r)
                        ? store.KeptRowStyles(r)
                        : nullptr;
        tailSpans = rowSpans;
        tailSpanCount = rowSpanCount;
        if (!tailBytes || tailSpanCount < 2 || tailSpans[tailSpanCount - 1].second != tailColumn
            || tailSpans[0].first < 0)
            tailSpanCount = 0;
        seg = tailSpanCount > 0 ? 0 : -1;
        tailPristine = seg >= 0 ? tailSpans[0].second : tailColumn;
        tailNext = tailBytes ? nextTailStop(tailPristine + 1) : -1;
        tailRowOffset = store.RowStartOffset(r);
    };
    setTail(startRow, tail, spans, spanCount);
    // A row after the start row the batch changed, reached by the scan: its
    // old bytes past its changes may end the scan there too.
    const std::vector<TSyntaxEditorCore::TBatchRow> *batchRows = FPassStarts ? FCore.BatchRows() : nullptr;
    const auto tailForRow = [&](int r) {
        tailRow = -1;
        tailBytes = nullptr;
        tailNext = -1;
        if (!batchRows)
            return;
        const auto at = std::lower_bound(batchRows->begin(), batchRows->end(), r,
                                         [](const TSyntaxEditorCore::TBatchRow &b, int v) { return b.Row < v; });
        if (at == batchRows->end() || at->Row != r || at->Tail < 0)
            return;
        setTail(r, at->Tail, at->SpanCount ? FCore.BatchSpans().data() + at->SpanFirst : nullptr, at->SpanCount);
    };
    // Writes past a token's end stay before the next place looked at, and
    // before the old bytes after the next change.
    const auto limitRow = [&] {
        out.Limit = row != tailRow                            ? out.Length
                    : tailNext >= 0                           ? tailNext
                    : seg >= 0 && seg + 1 < tailSpanCount ? std::min(tailSpans[seg + 1].second, out.Length)
                                                          : out.Length;
    };
    limitRow();
    // Past the next change: its end on is the old bytes, up to the change
    // after; the next place looked at lies past from too.
    const auto nextStretch = [&](int from) {
        ++seg;
        tailPristine = std::max(tailPristine, tailSpans[seg].second);
        tailNext = nextTailStop(std::max(from, tailPristine) + 1);
        limitRow();
    };
    // The place the scan goes on from after it stood where the old bytes hold
    // before a later change.
    int jumpTo = -1;
    // Where the run of the last restart token after from begins that the old
    // tokens before it did not read the change at next from: they read no more
    // than kLineEndLookahead characters past their ends, and a word's match
    // one character past what the scheme's words start with. -1 for none.
    const auto restartBefore = [&](int from, int next) {
        const char16_t *chars = reinterpret_cast<const char16_t *>(store.RowText(tailRow).data());
        int limit = int(next - kLineEndLookahead);
        for (;;) {
            int q = limit;
            while (q > from && !anchors.Has(tailBytes[q]))
                --q;
            while (q > from && tailBytes[q - 1] == tailBytes[q])
                --q;
            if (q <= from)
                return -1;
            const int reads = int(scheme.FirstWordReaching(chars, std::max(from, int(next - kLookahead)), q, next));
            if (reads < 0)
                return q;
            // The token that may start there is read again.
            limit = reads;
        }
    };
    // Whether the scan, at the end of a token at pos in the start row, stands
    // where it may end: at tailNext, in the state a restart there begins in, so
    // that the rest of the row and the rows after come out as they were (1);
    // or, before a later change, so that the old bytes hold up to the last
    // restart before it, where the scan goes on (2, at jumpTo). Past tailNext,
    // the next place is looked for.
    const auto endsInTail = [&](int pos) -> int {
        if (row != tailRow || !tailBytes)
            return 0;
        // Into or past the next change: the stretch after it is looked at.
        while (seg >= 0 && seg + 1 < tailSpanCount && pos >= tailSpans[seg + 1].first)
            nextStretch(pos);
        if (tailNext < 0 || pos < tailNext)
            return 0;
        if (pos == tailNext && !scan.InBound() && !scan.InBoundState() && scan.StateStack().Items().empty()) {
            const TTokenScan &restart = passStart(scheme, tailBytes[pos]);
            if (restart.ActiveStates() == scan.ActiveStates() && restart.CurrentTable() == scan.CurrentTable()
                && restart.StateStack().Items().empty()) {
                if (seg < 0 || seg + 1 >= tailSpanCount)
                    return 1;
                const int q = restartBefore(pos, tailSpans[seg + 1].first);
                nextStretch(pos);
                if (q > pos) {
                    scan = passStart(scheme, tailBytes[q]);
                    out.FreshEnd = std::max(out.FreshEnd, q);
                    jumpTo = q;
                    return 2;
                }
                return 0;
            }
        }
        // Nothing was written from pos on: the writes kept before tailNext, or
        // the token's own reached pos.
        tailPristine = std::max(tailPristine, pos);
        tailNext = nextTailStop(pos + 1);
        limitRow();
        return 0;
    };
    // Stores the row; returns whether it came out as stored and may end the scan.
    // endingToken: the length of a token that ends exactly at the row's end, else
    // 0; overhang: how many characters of the row's last token lie after it, of
    // the value token.
    // Whether the scan has stored a row the change reached (one without bytes).
    bool passedChange = false;
    auto commit = [&](qint64 endingToken, qint64 overhang, quint8 token) -> bool {
        Q_UNUSED(endingToken);
        const quint16 flags = walk.Flags();
        ++FRowsTokenized;
        const quint16 endState = endStateOf(scan, overhang, token);
        // The end state holds how far the row's last token runs on, so the same
        // one means the rows below read as they did.
        const bool sameEnd = !scan.InBound() && endState && walk.EndState() == endState && !scan.InBoundState();
        // Whether the rows below are as the scan that stored them left them.
        auto nextAsStored = [&] { return row + 1 >= rowCount || store.RowStyles(row + 1); };
        const bool styled = walk.Styled();
        const bool settled = styled && counter > 0 && !(flags & rfScanPending);
        if (sameEnd && settled && !out.Changed && nextAsStored())
            return true;
        // A row the change reached still holds the end state it had before, and
        // a row after it the one it was stored with: ending in it again, the row
        // leaves the rows below as they were, so the scan ends with it.
        const bool changed = !styled && (flags & rfRescan) && counter >= 0;
        const bool endsAsBefore = sameEnd && (styled ? settled && passedChange : changed);
        passedChange = passedChange || changed;
        out.Store();
        if (TStyleCapture *capture = walk.Capture())
            capture->NoteEndBefore(row, walk.EndState());
        walk.SetEndState(endState);
        walk.SetFlags(quint16((flags & ~(rfRescan | rfScanPending)) | rfRepaint));
        FLastRow = std::max(FLastRow, row);
        if (endsAsBefore && nextAsStored())
            return true;
        if (!FPassCaptures.empty() && row + 1 < rowCount && FRestoreAt < 0 && restorable(row + 1, endState)) {
            FRestoreAt = row + 1;
            return true;
        }
        return false;
    };
    // Ends the scan inside the start row: the bytes from the scan's place on
    // are the row's old ones, and so is its end state.
    const auto storeWithTail = [&] {
        ++FRowsTokenized;
        if (TStyleCapture *capture = walk.Capture())
            capture->NoteEndBefore(row, walk.EndState());
        out.Written = true;
        out.FreshEnd = out.Length;
        out.Store();
        walk.SetFlags(quint16((walk.Flags() & ~(rfRescan | rfScanPending)) | rfRepaint));
        FLastRow = std::max(FLastRow, row);
    };

    TEdStream stream(&FCore);
    stream.SetLinePos(row, fill, store.RowStartOffset(row));
    // One cursor for the whole scan: the text cannot change under it, since an
    // edit from the token handler ends the scan before the next read.
    TStreamCursor cursor(stream);
    const quint64 version = store.Version();
    bool done = false;
    // A row without characters (the empty last row) is done at once, and has no
    // end state.
    auto advanceFullRows = [&](qint64 endingToken, qint64 overhang, quint8 token) -> bool {
        bool stopHere = false;
        while (fill >= out.Length) {
            stopHere = commit(endingToken, out.Length > 0 ? overhang : -1, token);
            endingToken = 0;
            overhang = -1;
            if (row + 1 >= rowCount) {
                done = true;
                return stopHere;
            }
            ++row;
            ++counter;
            fill = 0;
            walk.Next();
            out.Load();
            tailForRow(row);
            limitRow();
        }
        return stopHere;
    };
    if (fill >= out.Length)
        done = advanceFullRows(0, -1, 0) || done;
    // At a token's end at pos: the scan ends there with the row's old bytes
    // (1), or goes on from where they say a restart begins before a later
    // change (2, pos moved there), or reads on (0).
    const auto tailStep = [&](int &pos) {
        const int end = endsInTail(pos);
        if (end == 1) {
            storeWithTail();
        } else if (end == 2) {
            pos = jumpTo;
            cursor.SetCharPos(tailRowOffset + jumpTo);
        }
        return end;
    };

    while (!done && !cursor.AtEnd()) {
        // A token over more than one row may have ended past the place looked for.
        if (row == tailRow && tailNext >= 0 && fill >= tailNext) {
            if (const int end = tailStep(fill)) {
                done = end == 1;
                continue;
            }
        }
        qint64 tokenStart = 0;
        qint64 length = 0;
        int value = 0;
        bool read = false;
        if (!OnTokenSeen && !scan.InBound() && (out.Bytes ? out.Fresh : !walk.Styled())) {
            // Most tokens: outside a container region, ending inside or with a row
            // that had no bytes, with no handler to see them. Their bytes go in
            // here, with the row's place kept in locals; the first token that is
            // not one of them is left read for the general steps below.
            out.Prepare();
            quint8 *bytes = out.Bytes;
            int rowLength = out.Length;
            int at = fill;
            if (at > out.FreshEnd)
                std::memset(bytes + out.FreshEnd, 0, size_t(at - out.FreshEnd));
            int tokens = 0;
            // Left for the steps below: the row just begun had bytes, or the scan is done.
            bool leftRow = false;
            for (;;) {
                // The run of tokens read straight first, then one by the general
                // walk, and so on.
                int straight = -1;
                qint64 straightLength = 0;
                at += scheme.ReadStraight(scan, Editor, cursor, bytes + at, out.Limit - at, straight, straightLength,
                                          tokens);
                if (straight >= 0) {
                    tokenStart = cursor.GetCharPos() - straightLength;
                    value = straight;
                    length = straightLength;
                } else {
                    if (cursor.AtEnd())
                        break;
                    tokenStart = cursor.GetCharPos();
                    length = 0;
                    value = scheme.GeneralToken(scan, Editor, cursor, length);
                    ++tokens;
                }
                if (length <= 0 || length > rowLength - at || scan.InBound() || store.Version() != version) {
                    read = true;
                    break;
                }
                const int n = int(length);
                const quint8 byte = quint8(std::clamp(value, 0, 255));
                FillStyleBytes(bytes + at, n, std::max(n, out.Limit - at), byte);
                at += n;
                if (at < rowLength) {
                    if (tailStep(at) == 1) {
                        done = true;
                        leftRow = true;
                        break;
                    }
                    continue;
                }
                // The token ends its row, as most rows' line ends do: the row is
                // stored and the next one begun here, as the steps below would.
                out.Written = true;
                fill = at;
                out.FreshEnd = at;
                if (advanceFullRows(n, 0, byte))
                    done = true;
                at = fill;
                if (done || cursor.AtEnd() || walk.Styled()) {
                    leftRow = true;
                    break;
                }
                out.Prepare();
                bytes = out.Bytes;
                rowLength = out.Length;
            }
            FTokensRead += tokens;
            if (at > fill)
                out.Written = true;
            fill = at;
            out.FreshEnd = std::max(out.FreshEnd, at);
            if (leftRow)
                continue;
            if (!read)
                break;
        }
        const bool wasInBound = scan.InBound() && !read;
        const TSpot tokenSpot{row, fill};
        const int tokenCounter = counter;
        if (!read) {
            tokenStart = cursor.GetCharPos();
            value = scheme.NextToken(scan, Editor, cursor, length);
            ++FTokensRead;
        }
        if (length <= 0) {
            length = 1;
            cursor.SetCharPos(tokenStart + 1);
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
        if (length < out.Length - fill) {
            // Most tokens end inside their row.
            out.Put(fill, int(length), byte, keepBytes);
            fill += int(length);
            if (const int end = tailStep(fill)) {
                done = end == 1;
                continue;
            }
        } else {
            for (qint64 k = 0; k < length && !done;) {
                const int n = int(std::min<qint64>(length - k, out.Length - fill));
                if (n > 0) {
                    out.Put(fill, n, byte, keepBytes);
                    fill += n;
                    k += n;
                    stopAfter = false;
                }
                if (fill >= out.Length) {
                    // Kept bytes beyond the row are not the token's value.
                    const qint64 overhang = keepBytes && k < length ? -1 : length - k;
                    stopAfter = advanceFullRows(k == length ? length : 0, overhang, byte);
                    // Ended as stored: the rest of the token lies in the rows
                    // below as they hold it.
                    if (stopAfter)
                        break;
                }
            }
        }
        if (!wasInBound && scan.InBound()) {
            // Entering a bound region: keep what the region token wrote and read
            // its inside from the token's start.
            if (out.Written)
                out.Store();
            walk.SetEndState(0);
            walk.SetFlags(quint16(walk.Flags() | rfRescan | rfRepaint));
            row = tokenSpot.Row;
            fill = tokenSpot.Index;
            counter = tokenCounter;
            walk = store.WalkRows(row);
            out.Load();
            // The region's inside may write anywhere: the scan no longer ends early.
            tailNext = -1;
            cursor.SetCharPos(tokenStart);
            done = false;
            continue;
        }
        if (stopAfter)
            done = true;
    }
    if (!done && out.Written)
        commit(0, -1, 0);
}
