// Re-colouring after a change: restarts a scheme's tokenizer at a safe point
// before the first changed row, writes one token number per character into the
// rows' style bytes, and stops once a row ends in the tokenizer state it was
// stored with. Each row's end state, the stored bytes and the scheme's anchor
// set are the resume information.
#pragma once

#include "editor/text/edit_core_hooks.h"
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
//   scheme's anchor tokens.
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

    bool Scanning() const { return FRunning; }
    // How many scans have run: style bytes may have changed since a count was read.
    quint64 Passes() const { return FPasses; }

    // What the last scan did, for the spelling pass and for tests.
    int TokensRead() const { return FTokensRead; }
    int RowsTokenized() const { return FRowsTokenized; }
    int FirstScanRow() const { return FFirstRow; }
    // The rows the scans of the latest pass after a batch tokenized, all told.
    int PassRowsTokenized() const { return FPassRows; }
    int LastScanRow() const { return FLastRow; }
    int StartRowIndex() const { return FStartIndex; }
    // The last row the latest scan reached; it follows edits, and word wrap moves
    // it to the new last row of a line it re-cuts.
    TRowAnchor Reached;

private:
    void scanOnce();
    // kept: the characters at the start row's start whose bytes still hold,
    // though the row lost its styles, so that the restart is looked for from
    // there back rather than from the end of the row before.
    // tail: where the start row's characters and bytes are again the ones it
    // had before its changes, -1 for nowhere; past it, the scan may end at the
    // start of a run of a restart token when it stands in the state a restart
    // there begins in, since the rest of the row then comes out as it was.
    // unchanged: how many characters at the start row's start its changes left as
    // they were.
    void tokenize(const TSchemeTokenizer &scheme, int startRow, int kept, int tail, int unchanged);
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
    } FKeptStart;
    int FTokensRead = 0;
    int FRowsTokenized = 0;
    int FPassRows = 0;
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
    // that did not match; after a line end, only the first two.
    static constexpr qint64 kLookahead = 32;
    static constexpr qint64 kLineEndLookahead = 5;
    // While the pass after a batch runs: a started scan for each restart token,
    // copied for each of the pass's scans, so that the tokenizer works out what
    // it reads in each state set once for the pass rather than once a scan.
    struct TPassStarts;
    std::unique_ptr<TPassStarts> FPassStarts;
    const TSchemeTokenizer *FEndScheme = nullptr;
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

private:
    THighlightScan &FScan;
};
