// Re-colouring after a change: restarts a scheme's tokenizer at a safe point
// before the first changed row, writes one token number per character into the
// rows' style bytes, and stops once a row ends in the tokenizer state it was
// stored with. Each row's end state, the stored bytes and the scheme's anchor
// set are the resume information.
#pragma once

#include "editor/text/edit_core_hooks.h"
#include "editor/text/style_capture.h"
#include "editor/text/text_store.h"

#include "editor/scheme/byte_set.h"
#include "editor/scheme/tokenizer.h"

#include <QByteArray>
#include <QHash>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TCustomSyntaxEditor;
class TSchemeTokenizer;
class TSyntaxEditorCore;
class TTokenScan;

// TokenValue may be replaced by the handler. Called with -1 before a scan and -2
// after it; for a token, the end is the offset after its last character.
using TTokenSeenEvent = std::function<void(int &TokenValue, qint64 ExtentStart, qint64 ExtentEnd)>;

// Where a scan starts and where it ends; every path keeps to this one rule.
// - Start: at the last row start before the change whose row before ended in a
//   state this scan numbered (its end state: active states, stack, and how far
//   its last token runs on), and far enough before the change that reading up
//   to that start did not look at the change (kLookahead, kLineEndLookahead).
//   This holds in embedded schemes too (inline script and style), which have no
//   anchor tokens of their own. In a changed row whose bytes before the change
//   hold, a restart token among them is nearer and is taken instead. Only where
//   no such row start lies before the change does the scan go back to the
//   scheme's anchor tokens. A restart token counts only kLookahead characters
//   or more before the change, since the tokens before it read that far past
//   their ends (a keyword that did not match, the test after a word); between
//   a batch's changes in a row, one nearer the next change counts where no
//   word of the scheme that the characters before the change start reads it.
// - End: once a row the change reached, or a row after it, ends in the state it
//   was stored with (a changed row keeps the state it ended in before) and the
//   row below holds its bytes: the rows below then read as they did. Before the
//   change no row ends a scan; a row that merely lost its bytes never does.
// - After a batch (replace all and the like): each changed row is scanned once,
//   in row order, from such a start before its change, and on only while end
//   states differ.
// FirstScanRow and RowsTokenized (PassRowsTokenized for a batch) report what a
// scan did, so that tests hold the rule and not only the colours.
class THighlightScan {
public:
    explicit THighlightScan(TSyntaxEditorCore &core);
    ~THighlightScan();
    THighlightScan(const THighlightScan &) = delete;
    THighlightScan &operator=(const THighlightScan &) = delete;

    // The six scheme slots; ActiveParser (1 to 6) picks one, any other value none.
    std::array<const TSchemeTokenizer *, 6> Parsers{};
    int ActiveParser = 1;
    const TSchemeTokenizer *ActiveScheme() const;

    TTokenSeenEvent OnTokenSeen;
    // The control the tokens are read for, handed to the scheme's custom handlers.
    TCustomSyntaxEditor *Editor = nullptr;
    // The live spelling pass over the rows a scan touched (first, last, and the
    // 0-based start row). Unset, no row waits for spelling and the scan's last
    // row is the last one it wrote.
    std::function<void(int FirstRow, int LastRow, int StartIndex)> SpellingPass;

    // Scans from the core's rescan start row and clears it. Asked for while a scan
    // of this control runs, it runs once the running one has ended.
    void UpdateHighlighting();
    // Marks the row pending-scan, makes it the start row and scans; nothing for no row.
    void RescanFrom(int row);
    void RescanAll() { RescanFrom(0); }
    // After a batch of changes: scans from each row from first to last that waits
    // for a scan, in row order, each until its stop rule holds, stepping over the
    // rows between that wait for none.
    void RescanRows(int first, int last);

    // What rows' style bytes and end states are read with now: the scheme, its
    // tables and the numbers of the end states. 0 when bytes kept aside may not
    // be put back: no scheme, or a handler that sees every token or spells
    // the rows as the scan goes.
    quint64 Epoch() const;
    bool Scanning() const { return FRunning; }
    // How many scans have run: style bytes may have changed since a count was read.
    quint64 Passes() const { return FPasses; }

    // What the last scan did, for the spelling pass and for tests.
    int TokensRead() const { return FTokensRead; }
    int RowsTokenized() const { return FRowsTokenized; }
    int FirstScanRow() const { return FFirstRow; }
    // The rows the scans of the latest pass after a batch tokenized, all told,
    // and those it put back from the bytes an earlier batch found.
    int PassRowsTokenized() const { return FPassRows; }
    int PassRowsRestored() const { return FRestoredRows; }
    int LastScanRow() const { return FLastRow; }
    int StartRowIndex() const { return FStartIndex; }
    // The last row the latest scan reached; it follows edits, and word wrap moves
    // it to the new last row of a line it re-cuts.
    TRowAnchor Reached;

private:
    void scanOnce();
    // Rows to read again after the pass has put rows back: Rows that hold
    // their bytes after a run whose end state moved, and Waiting rows a run
    // stopped before, read only if no scan of the pass reached them.
    struct TRescans {
        // Each with how far a restart before it may reach (TKeptStart::Reach).
        std::vector<std::pair<int, int>> Rows;
        std::vector<int> Waiting;
    };
    // Puts back the rows from row on that wait for a scan and that a capture
    // holds as read after the row before, one after the other, and after them
    // the rows that hold their bytes but follow one whose end state moved; how
    // many. Unless readBefore (this pass coloured the row before) or the row
    // before did not look as far as the batch's change, the row before must
    // be confirmed (confirmBefore); where it is not, nothing is put back and
    // the pass's scan reads the rows.
    int restoreRun(int row, int kept, bool readBefore, const std::vector<const TStyleCapture *> &from,
                   TRescans &rescans);
    // The row before a run put back: whether a capture holds it as read
    // before the characters after it as they are now, ending as it does; its
    // bytes are then put back.
    bool confirmBefore(int row, const std::vector<const TStyleCapture *> &from);
    // Whether the reading of row may have looked at the row after it past its
    // first kept characters.
    bool lookedInto(int row, int kept) const;
    // The row as a capture of from holds it for what it reads now, null for none.
    const TStyleCapture::TEntry *keptRow(const TStyleCapture::TProbe &probe,
                                         const std::vector<const TStyleCapture *> &from) const;
    // Whether the waiting row would go back as read after the state before.
    bool restorable(int row, quint16 before) const;
    // kept: the characters at the start row's start whose bytes still hold,
    // though the row lost its styles, so that the restart is looked for from
    // there back rather than from the end of the row before.
    // tail: where the start row's characters and bytes are again the ones it
    // had before its changes, -1 for nowhere; past it, the scan may end at the
    // start of a run of a restart token when it stands in the state a restart
    // there begins in, since the rest of the row then comes out as it was.
    // unchanged: how many characters at the start row's start its changes left as
    // they were. spans: the start row's changes, where it has more than one
    // apart: between them the scan may likewise stand where the old bytes say
    // a restart begins, and go on from the last restart before the next one.
    void tokenize(const TSchemeTokenizer &scheme, int startRow, int kept, int tail, int unchanged,
                  const std::pair<int, int> *spans = nullptr, int spanCount = 0);
    // Where a scan may restart at the start of row, the change lying reach
    // characters after that start: the state the row before ended in, and the
    // characters of its last token that run on into row.
    struct TRowRestart {
        const TTokenScan *Scan = nullptr; // null: the text's start
        int Overhang = 0;
        quint8 Token = 0;
    };
    bool restartsAt(int row, int reach, TRowRestart &restart) const;
    // The started scan for a restart token, kept for the pass after a batch.
    const TTokenScan &passStart(const TSchemeTokenizer &scheme, quint8 token);
    // The number of the tokenizer state a row's end leaves the scan in, with the
    // characters of its last token that lie beyond it and that token's value;
    // 0 when it has none (inside a bounded region, or once too many were met).
    quint16 endStateOf(const TTokenScan &scan, qint64 overhang, quint8 token);
    TTokenScan startScan(const TSchemeTokenizer &scheme, quint8 token);

    TSyntaxEditorCore &FCore;
    bool FRunning = false;
    quint64 FPasses = 0;
    // The earliest row asked for while a scan was running; follows edits.
    TRowAnchor FQueued;
    // The start of a scan that an edit from its token handler cut short.
    TRowAnchor FResume;
    // For the next scan, when it starts at Row: the characters of Row whose bytes
    // hold (a row the pass after a batch scans, changed after them).
    struct TKeptStart {
        int Row = -1;
        int Kept = 0;
        int Tail = -1;
        // At 0 or more: no bytes of the row are kept, and its characters and
        // this many before them (from its start) are as a restart may read them.
        int Reach = -1;
        // The row's changed spans, where it has more than one (TBatchRow).
        const std::pair<int, int> *Spans = nullptr;
        int SpanCount = 0;
    } FKeptStart;
    static constexpr int kFarReach = 1 << 28;
    // The row after rows put back whose end state moved: the bytes it kept from
    // before the batch were read after another state.
    int FFreshBefore = -1;
    int FTokensRead = 0;
    int FRowsTokenized = 0;
    int FPassRows = 0;
    int FRestoredRows = 0;
    // While the pass after a batch runs: the captures it puts rows back from. A
    // scan of the pass ends before a row one of them holds as read after the
    // state the scan stands in (FRestoreAt), for the pass to put it back.
    std::vector<const TStyleCapture *> FPassCaptures;
    int FRestoreAt = -1;
    int FFirstRow = -1;
    int FLastRow = -1;
    // The last row the last scan wrote; the spelling pass may reach past it.
    int FLastWritten = -1;
    int FStartIndex = -1;
    // The states met at row ends with the scheme last scanned with, by active
    // states and stack. Rows keep their numbers: a scan may stop after a row only
    // where it stands in the state that the scan which stored the row stood in,
    // since rows of blanks or line ends alone come out alike in many states.
    QHash<QByteArray, quint16> FEndStates;
    // By state number: whether the row's last token ended with the row, so that
    // the next row begins with a token of its own.
    std::vector<bool> FEndsAtTokenEnd;
    // By state number less one: the scan as it stood there, and the characters
    // of the row's last token past its end, with that token's value.
    struct TEndScan {
        TTokenScan Scan;
        qint64 Overhang = 0;
        quint8 Token = 0;
    };
    std::vector<TEndScan> FEndScans;
    // How far past its end a token's reading may look: an end sequence of up to
    // four characters, the test after a word, and the longest word of a scheme
    // that did not match; after a line end, or where the words of the scheme
    // are asked about (TSchemeTokenizer::FirstWordReaching), only the first two.
    static constexpr qint64 kLookahead = 32;
    static constexpr qint64 kLineEndLookahead = 5;
    // While the pass after a batch runs: a started scan for each restart token,
    // copied for each of the pass's scans, so that the tokenizer works out what
    // it reads in each state set once for the pass rather than once a scan.
    struct TPassStarts;
    std::unique_ptr<TPassStarts> FPassStarts;
    const TSchemeTokenizer *FEndScheme = nullptr;
    // Counts the times the end states were numbered afresh.
    quint64 FNumbering = 0;
    // The numbers of the plain row ends met last (at a token's end, with an empty
    // stack), by their active states: pages go back and forth between a few,
    // such as markup and its scripts.
    struct TRecentEnd {
        TByteSet States;
        quint16 Number = 0;
    };
    std::array<TRecentEnd, 4> FRecentEnds{};
};

// Hooks that send the core's highlighting requests to a scan.
class THighlightHooks : public TEditCoreHooks {
public:
    explicit THighlightHooks(THighlightScan &scan) : FScan(scan) {}
    void UpdateHighlighting(int rescanRow) override
    {
        Q_UNUSED(rescanRow);
        FScan.UpdateHighlighting();
    }
    void RescanRows(int firstRow, int lastRow) override { FScan.RescanRows(firstRow, lastRow); }
    quint64 StyleEpoch() override { return FScan.Epoch(); }

private:
    THighlightScan &FScan;
};
