// The run-time tokenizer: cuts text into tokens by a scheme's tables, one token per
// call. Its run-time state lives in a scan object that the caller passes along, so
// scans of any number of editors can run side by side or nest.
#pragma once

#include "editor/scheme/byte_set.h"
#include "editor/text/ed_stream.h"
#include "editor/scheme/tokenizer_tables.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QObject;
class TCustomSyntaxEditor;
class TKeywords;
class TStreamCursor;

// A stack of state sets.
class TRTStack {
public:
    void Push(const TByteSet &states) { FItems.push_back(states); }
    // Raises ESyntaxEditor "Stack underflow" when empty.
    TByteSet Pop();
    int Depth() const { return int(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    const std::vector<TByteSet> &Items() const { return FItems; }

private:
    std::vector<TByteSet> FItems;
};

struct TTokenDefinition;
class TSchemeTokenizer;

// What the tokenizer reads of one active state set on every token, worked out
// once a scan meets the set.
struct TStateContext {
    TByteSet States;
    int Table = -1;
    // A word of the scheme's trie valid here may start with the character, by
    // the character's table byte.
    TByteSet WordStarts;
    // The trie's words valid in the set.
    TKeywordMatcher WordMatcher;
    // By node of WordMatcher: the token of the word that ends there when a
    // straight read may take it (a value of 0 to 255 that no handler reads on
    // after); -1 otherwise.
    std::vector<qint16> WordTokens;
    // The token a straight read takes for a word the matcher found, at its node
    // (-1 for a record found among several); -1 when the general walk must read it.
    int StraightWord(const TKeywordRecord &record, qint32 node) const
    {
        if (node >= 0)
            return WordTokens[size_t(node)];
        return record.Data >= 0 && record.Data <= 255 && !Handled.Has(quint8(record.Data)) ? int(record.Data) : -1;
    }
    // Tokens read from the tables that may stand here: those without a record and
    // those whose record is valid here.
    TByteSet TokensAllowed;
    // Allowed tokens that change nothing else here: no state change, no stack
    // step, no container region. A straight read of one is done at once.
    TByteSet TokensPlain;
    // The tokens after whose keyword a handler reads on.
    TByteSet Handled;
    // The definition that applies here for each first character; null for none.
    std::array<const TTokenDefinition *, 256> Definitions{};
    // The context a state change without stack steps leads to, by token; null
    // until met.
    std::array<TStateContext *, 256> After{};

    // How a token is read that starts with a character (by its table byte): the
    // common shapes straight, without the general walk through words and table
    // parts. All but fkWord1 stand for characters no word of the scheme's trie
    // may start with here, and hold only when none of the keyword tables' words
    // may either.
    enum : quint8 {
        fkGeneral = 0, // the general walk
        fkNone,        // no definition: token 0 of the one character
        fkRun,         // a plain group body up to a one-character end, Runs[First.Run]
        fkIdentifier,  // the built-in identifier
        fkBuiltIn,     // another built-in start part
        fkWord1,       // a word of one character that any character may follow,
                       // no longer word valid here begins with and no handler
                       // reads on after: First.Token
        fkWords,       // a word may start here: the trie's match, and on no match
                       // what First.Miss says; a word with a handler takes the
                       // general walk
        fkHtmlString,  // the built-in HTML string
        fkNumber,      // the built-in number or floating-point number
    };
    struct TFastRun {
        TByteSet Takes; // the body group
        TByteSet Ends;  // the end group, not part of the token
        // What stops the body after its first step: an end, or what it does not take.
        TByteSet Stops;
        bool EndFirst = false;
    };
    // What a straight read needs of a first character, in one load.
    struct TFirst {
        quint8 Kind = fkGeneral;
        // fkWord1: the word's token; else the value of the definition that
        // applies, when there is one.
        quint8 Token = 0;
        // fkRun: Runs[Run].
        quint8 Run = 0;
        // fkWords: how a character that starts no word after all is read:
        // fkNone, fkIdentifier, or fkGeneral for the general walk.
        quint8 Miss = fkGeneral;
    };
    std::array<TFirst, 256> First{};
    std::vector<TFastRun> Runs;
};

// The contexts of the scans a tokenizer starts while its tables stay as they are,
// shared by them and their copies: they hold for the tables as they stood when
// the scan started, like the scan's group sets.
class TStateContexts {
public:
    // The tokens that open a container region.
    TByteSet Containers;

    // The context of the set, made when first asked for; null once the scans have
    // met too many sets to keep.
    TStateContext *Find(const TByteSet &states, const TSchemeTokenizer &scheme);
    bool IsFull() const { return FItems.size() >= kMaxContexts; }

private:
    static constexpr size_t kMaxContexts = 256;
    static void fastKinds(TStateContext &context, const TSchemeTokenizer &scheme);
    std::vector<std::unique_ptr<TStateContext>> FItems;
};

// The run-time state of one scan: made by StartFromToken, advanced by NextToken.
// A plain value; copying it saves the scan's place in the state machine.
class TTokenScan {
public:
    const TByteSet &ActiveStates() const { return FActiveStates; }
    // The state whose table is in use; -1 for the default table.
    int CurrentTable() const { return FCurrentTable; }
    const TRTStack &StateStack() const { return FStateStack; }

    // Inside a container region: set by a container token, cleared by the first
    // token that ends at or beyond BoundEnd (or at the end of the text), which
    // also brings back SavedStates.
    bool InBound() const { return FInBound; }
    qint64 BoundEnd() const { return FBoundEnd; }
    const TByteSet &SavedStates() const { return FSavedStates; }
    // InBound as it stood when the last NextToken returned, also by an exception.
    bool IsBusy() const { return FBusy; }
    // The active states meet the scheme's bound states: a highlighting scan must
    // not stop here.
    bool InBoundState() const { return FActiveStates.Meets(FBoundStates); }

    // Off, every token is read by the general walk through words and table parts,
    // never straight by the shape its state set found: the two must read alike,
    // which tests and the fuzz target check. On by default.
    void SetShortcuts(bool on) { FShortcuts = on; }

private:
    friend class TSchemeTokenizer;

    // The scheme's character groups as plain sets, negation applied, by group id:
    // read on every character of a token body. Taken when the scan starts.
    std::shared_ptr<const std::vector<TByteSet>> FGroupSets;
    std::shared_ptr<TStateContexts> FContexts;
    // The context of FActiveStates; null until looked up after a change.
    TStateContext *FContext = nullptr;
    TByteSet FActiveStates;
    TByteSet FSavedStates;
    TByteSet FBoundStates;
    int FCurrentTable = -1;
    TRTStack FStateStack;
    qint64 FBoundEnd = 0;
    // The editor this scan has had attached; a scan asks once per editor.
    TCustomSyntaxEditor *FAttached = nullptr;
    bool FInBound = false;
    bool FBusy = false;
    bool FShortcuts = true;
};

// A custom token handler. Sender is the scheme; ParseID the part's number; the
// stream stands where the handler starts. kLength is the running token length,
// to be increased by every character consumed; kValue the token value so far,
// which the handler may change (to 0 to 255). Returns whether it matched.
using TCustomParseEvent = std::function<bool(QObject *Sender, int ParseID, TCustomEdStream &IStream,
                                             qint64 &kLength, int &kValue)>;

// A scheme's tables together with the callbacks its scheme binds, and the two
// operations that scan text with them. The operations change nothing but the scan
// and the stream.
class TSchemeTokenizer {
public:
    TTokenizerTables Tables;

    TCustomParseEvent OnCustomParse;
    // Passed to custom handlers as Sender; none by default.
    QObject *Owner = nullptr;
    // Called with each editor that asks for a token; the scheme attaches it when it
    // is not attached yet.
    std::function<void(TCustomSyntaxEditor *editor)> OnAttachEditor;
    // The settings' keyword-table trie, or none. Asked for on every token, since the
    // settings rebuild the trie whenever a table is added.
    std::function<const TKeywords *()> KeywordTableTrie;

    // A scan that resumes after a token of this value.
    TTokenScan StartFromToken(quint8 token) const;
    // A scan that resumes where a saved one stood between tokens (outside a
    // container region), reading the tables as they stand now.
    TTokenScan ResumeScan(const TTokenScan &saved) const;

    // The value (0 to 255) of the token that starts at the stream position; length is
    // its length in characters and the stream is left after it. Before the end of
    // the text every call consumes at least one character; at the end it returns
    // token 0 of length 0. editor may be null. Raises ESyntaxEditor "Stack underflow"
    // for a pop from an empty state stack; the custom handlers' exceptions pass.
    int NextToken(TTokenScan &scan, TCustomSyntaxEditor *editor, TCustomEdStream &stream,
                  qint64 &length) const;
    // The same for a scan that reads its stream through one cursor from token to
    // token; the stream itself stands wherever the cursor last synced it.
    int NextToken(TTokenScan &scan, TCustomSyntaxEditor *editor, TStreamCursor &cursor,
                  qint64 &length) const;

    // For a scan that colours a row as it reads: tokens read straight one after
    // another, each by the shape its state set found, while each ends before the
    // row does; their values are written over their characters. bytes stands for
    // the characters from the stream's position on, room of which are the row's:
    // any of those may be written, the bytes past a token being written again by
    // the tokens after it. Returns the characters written. The run ends before a
    // token that needs the general walk (token is -1 then: GeneralToken reads
    // it), at the end of the text, or after a token that reaches the row's end or
    // opens a container region, which is left to the caller unwritten: its value
    // in token, its length in length. The tokens read are added to tokens.
    int ReadStraight(TTokenScan &scan, TCustomSyntaxEditor *editor, TStreamCursor &cursor, quint8 *bytes,
                     int room, int &token, qint64 &length, int &tokens) const;
    // NextToken by the general walk alone, for a token ReadStraight left.
    int GeneralToken(TTokenScan &scan, TCustomSyntaxEditor *editor, TStreamCursor &cursor, qint64 &length) const
    {
        return generalToken(scan, editor, cursor, length);
    }

    TByteSet GetAnchorSet() const { return Tables.AnchorSet; }
    // The first place from `from` on, before `before`, where reading a token
    // may look at chars[end] because of a word: where the characters up to end
    // are the start of a word of the scheme or of its keyword tables (a match
    // reads one past what it holds); -1 for none. With custom handlers, which
    // read as far as they like, any place may.
    qsizetype FirstWordReaching(const char16_t *chars, qsizetype from, qsizetype before, qsizetype end) const;

    // OnCustomParse with the handler number; no match when it is not assigned.
    bool CallCustomParse(int number, TCustomEdStream &stream, int &value, qint64 &length) const;

    // The scheme's tokens need custom handlers and none is bound: a highlighting
    // scan then reads no token at all.
    bool CustomParseMissing() const { return Tables.NeedsCustomParse && !OnCustomParse; }

private:
    struct TokenRun;

    friend class TStateContexts;

    void selectTable(TTokenScan &scan) const;
    int tableFor(const TByteSet &states) const;
    // The active states' context, looked up when they changed; null past the cap.
    TStateContext *contextOf(TTokenScan &scan) const
    {
        if (!scan.FContext && scan.FContexts)
            scan.FContext = scan.FContexts->Find(scan.FActiveStates, *this);
        return scan.FContext;
    }
    const std::optional<TTokenDefinition> &definitionFor(const TTokenScan &scan, char16_t c) const;
    bool runHandler(TokenRun &run, quint8 custom, qint32 position, int &value) const;
    bool runPart(TokenRun &run, const TParserPart &part, int &value) const;
    bool endCheck(TokenRun &run, const TParserEndPart &end, int &value) const;
    bool charInGroup(const TokenRun &run, quint16 group) const;
    bool readKeyword(TokenRun &run, const TTokenScan &scan) const;
    void skipBody(TokenRun &run, const TParserPart &body, const TParserEndPart &end) const;
    bool runKeywordHandler(TokenRun &run, const THandlerEntry &handler) const;
    void readCharacterTable(TokenRun &run, const TTokenScan &scan) const;
    static int readShape(const TStateContext &context, quint8 kind, char16_t first, TStreamCursor &cursor,
                         qint64 start);
    void readFast(TokenRun &run, quint8 kind) const;
    // Whether a scan may read its next token straight: in a state set met before,
    // outside a container region, with the editor attached.
    bool mayReadStraight(const TTokenScan &scan, TCustomSyntaxEditor *editor) const
    {
        return scan.FContext && !scan.FInBound && scan.FShortcuts && scan.FGroupSets
               && (!editor || !OnAttachEditor || editor == scan.FAttached);
    }
    // The next token read straight, for a scan that mayReadStraight: its value,
    // with its length and the stream after it; -1, the stream unmoved, when it
    // needs the general walk. tableTrie is the keyword tables' trie, or null.
    int straightToken(TTokenScan &scan, TStreamCursor &cursor, const TKeywords *tableTrie,
                      qint64 &length) const;
    int finishStraight(TTokenScan &scan, TStateContext &context, TStreamCursor &cursor, qint64 start, int token,
                       qint64 &length) const;
    // ReadStraight into bytes that have sixteen more past room when Padded.
    template <bool Padded>
    int readRun(TTokenScan &scan, TCustomSyntaxEditor *editor, TStreamCursor &cursor, quint8 *bytes, int room,
                int &token, qint64 &length, int &tokens) const;
    // NextToken the long way: every token can go here.
    [[gnu::noinline]] int generalToken(TTokenScan &scan, TCustomSyntaxEditor *editor, TStreamCursor &cursor,
                                       qint64 &length) const;
    void changeStates(TTokenScan &scan, const TTokenRecord &record, quint8 token) const;
    void trackContainer(TTokenScan &scan, TStreamCursor &stream, int token) const;

    // What every scan takes of the tables, worked out once for the tables as they
    // stand: a context costs a keyword matcher's build, which a keystroke would
    // otherwise pay for each of its scans. The counts say which tables it holds for.
    struct TScanShare {
        quint64 TableChanges = ~quint64(0);
        quint64 WordChanges = ~quint64(0);
        int GroupCount = -1;
        std::shared_ptr<const std::vector<TByteSet>> GroupSets;
        std::shared_ptr<TStateContexts> Contexts;
    };
    mutable TScanShare FShare;
    const TScanShare &share() const;
};
