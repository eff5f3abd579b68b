// The run-time tokenizer.
#include "editor/scheme/tokenizer.h"

#include "editor/text/edit_streams.h"
#include "editor/scheme/keywords.h"
#include "editor/scheme/scheme_strings.h"
#include "editor/text/syntax_editor_error.h"
#include "editor/scheme/style_bytes.h"
#include "editor/scheme/token_handlers.h"

#include <bit>
#include <cstring>

TByteSet TRTStack::Pop()
{
    if (FItems.empty())
        throw ESyntaxEditor(SchemeString(SStateStackUnderflow));
    const TByteSet top = FItems.back();
    FItems.pop_back();
    return top;
}

// The token being read by one NextToken call.
struct TSchemeTokenizer::TokenRun {
    TStreamCursor &Stream;
    qint64 Start = 0;
    // The running length that handlers add to; the length returned is the distance
    // the stream moved, so a handler that miscounts cannot shift the styles.
    qint64 Length = 0;
    int Token = 0;
    bool FromKeywordTable = false;
    char16_t FirstChar = 0;
    // No word could start here, so the stream was left at Start rather than after
    // the first character, where a failed match leaves it.
    bool AtStart = false;
    // The scan's group sets; null for a scan that was not started by StartFromToken.
    const std::vector<TByteSet> *GroupSets = nullptr;
    // The active states' context, when the scan keeps them.
    const TStateContext *Context = nullptr;

    // No token: token 0 of the one character at the start.
    void ResetToFirstChar()
    {
        Stream.SetCharPos(Start);
        Stream.NextChar();
        Length = 1;
        Token = 0;
        FromKeywordTable = false;
    }
    qint64 Position() { return Stream.GetCharPos(); }
};

namespace {

constexpr bool isTokenValue(qint64 value)
{
    return value >= 0 && value <= 255;
}

// Straight reads by pointer over the characters from a token's first one to
// the end of the cursor's window: where the token ends, or null where it reaches
// the window's end, which the cursor, knowing about the text's end, reads past.

// A plain-group body's end; failed when a body step fails, which fails the token.
[[gnu::always_inline]] inline const char16_t *runEnd(const TStateContext::TFastRun &shape, const char16_t *p,
                                                     const char16_t *end, bool &failed)
{
    const char16_t *q = p + 1;
    failed = false;
    if (!shape.EndFirst) {
        // The first body step cannot end the token.
        if (q >= end)
            return nullptr;
        if (!shape.Takes.Has(CharByte(*q))) {
            failed = true;
            return q;
        }
        ++q;
    }
    // One test a character until something stops the body.
    while (q < end && !shape.Stops.Has(CharByte(*q)))
        ++q;
    if (q >= end)
        return nullptr;
    failed = !shape.Ends.Has(CharByte(*q));
    return q;
}

// The rest of an identifier whose first character the cursor stands at.
[[gnu::always_inline]] inline void readIdentifier(TStreamCursor &cursor)
{
    qint64 count = 0;
    if (const char16_t *chars = cursor.WindowChars(count)) {
        if (const char16_t *q = IdentifierCharsEnd(chars + 1, chars + count)) {
            cursor.Skip(q - chars);
            return;
        }
    }
    cursor.NextChar();
    for (char16_t c = 0; cursor.ReadCurrent(c) && IsIdentifierChar(c);)
        cursor.NextChar();
}

// The lowest value in both sets that also passes the test; -1 for none.
template <class Test>
int lowestCommon(const TByteSet &a, const TByteSet &b, Test test)
{
    for (int word = 0; word < 4; ++word) {
        quint64 x, y;
        std::memcpy(&x, a.ToBytes().data() + word * 8, 8);
        std::memcpy(&y, b.ToBytes().data() + word * 8, 8);
        quint64 both = x & y;
        while (both) {
            const int value = word * 64 + std::countr_zero(both);
            if (test(value))
                return value;
            both &= both - 1;
        }
    }
    return -1;
}

} // namespace

int TSchemeTokenizer::tableFor(const TByteSet &states) const
{
    if (Tables.StatesWithTables.IsEmpty())
        return -1;
    return lowestCommon(Tables.StatesWithTables, states,
                        [this](int state) { return Tables.StateTables[size_t(state)] != nullptr; });
}

// Every change of the active states comes here or through a context's After.
void TSchemeTokenizer::selectTable(TTokenScan &scan) const
{
    scan.FCurrentTable = tableFor(scan.FActiveStates);
    scan.FContext = nullptr;
}

namespace {

// A group as the scan's group sets hold it, negation applied.
TByteSet groupSet(const TSM_CharGroupManager &groups, quint16 id)
{
    const TSM_CharGroup &group = groups.GetGroup(id);
    if (!group.Negate)
        return group.Chars;
    TByteSet set = TByteSet::Full();
    set.Subtract(group.Chars);
    return set;
}

} // namespace

void TStateContexts::fastKinds(TStateContext &context, const TSchemeTokenizer &scheme)
{
    const TSyntaxKeywords &words = scheme.Tables.Keywords;
    const TSM_CharGroupManager &groups = words.Groups();
    for (int b = 0; b < 256; ++b) {
        TStateContext::TFirst &first = context.First[size_t(b)];
        quint8 &kind = first.Kind;
        kind = TStateContext::fkGeneral;
        const TTokenDefinition *definition = context.Definitions[size_t(b)];
        if (definition)
            first.Token = definition->Token;
        if (context.WordStarts.Has(quint8(b))) {
            kind = TStateContext::fkWords;
            quint8 &miss = first.Miss;
            if (!definition)
                miss = TStateContext::fkNone;
            else if (definition->StartPart.Kind && definition->StartPart.Number == STD_IDENTIFIER)
                miss = TStateContext::fkIdentifier;
            else
                miss = TStateContext::fkGeneral;
            const TKeywordMatcher &matcher = context.WordMatcher;
            const char16_t key = CharByte(words.CaseSensitive() ? char16_t(b) : LowerCaseAZ(char16_t(b)));
            if (matcher.Nodes.empty() || !matcher.ChildSets[0].Has(quint8(key)))
                continue;
            const size_t index = size_t(matcher.Nodes[0].ChildBase + matcher.ChildSets[0].Rank(quint8(key)));
            const TKeywordMatcher::TNode &node = matcher.Nodes[index];
            if (matcher.ChildSets[index].IsEmpty() && node.Record && node.FollowAll && node.Record->Data >= 0
                && node.Record->Data <= 255 && !scheme.Tables.HandlerTable[size_t(node.Record->Data)]) {
                kind = TStateContext::fkWord1;
                first.Token = quint8(node.Record->Data);
            }
            continue;
        }
        if (!definition) {
            kind = TStateContext::fkNone;
            continue;
        }
        const TParserPart &start = definition->StartPart;
        if (start.Kind) {
            if (IsStartBuiltIn(start.Number))
                kind = start.Number == STD_IDENTIFIER     ? TStateContext::fkIdentifier
                       : start.Number == STD_HTML_STRING  ? TStateContext::fkHtmlString
                       : start.Number == STD_NUMBER_OR_FP ? TStateContext::fkNumber
                                                          : TStateContext::fkBuiltIn;
            continue;
        }
        const TParserPart &body = definition->BodyPart;
        const TParserEndPart &end = definition->EndPart;
        if (body.Kind || body.Custom || end.Kind || end.Include || end.Count != 1
            || body.Group >= groups.Count() || end.Groups[0] >= groups.Count())
            continue;
        TStateContext::TFastRun run;
        run.Takes = groupSet(groups, body.Group);
        run.Ends = groupSet(groups, end.Groups[0]);
        run.EndFirst = body.EndFirst != 0;
        run.Stops = TByteSet::Full();
        run.Stops.Subtract(run.Takes);
        run.Stops.Unite(run.Ends);
        size_t index = 0;
        while (index < context.Runs.size()
               && !(context.Runs[index].Takes == run.Takes && context.Runs[index].Ends == run.Ends
                    && context.Runs[index].EndFirst == run.EndFirst))
            ++index;
        if (index == context.Runs.size())
            context.Runs.push_back(run);
        first.Run = quint8(index);
        kind = TStateContext::fkRun;
    }
}

TStateContext *TStateContexts::Find(const TByteSet &states, const TSchemeTokenizer &scheme)
{
    for (const std::unique_ptr<TStateContext> &item : FItems)
        if (item->States == states)
            return item.get();
    if (FItems.size() >= kMaxContexts)
        return nullptr;
    auto context = std::make_unique<TStateContext>();
    context->States = states;
    context->Table = scheme.tableFor(states);
    const TTokenizerTables &tables = scheme.Tables;
    const TStateTable *table = context->Table >= 0 ? tables.StateTables[size_t(context->Table)].get() : nullptr;
    const TSyntaxKeywords &words = tables.Keywords;
    words.BuildMatcher(states, context->WordMatcher);
    for (int b = 0; b < 256; ++b) {
        if (words.MayStart(char16_t(b), words.CaseSensitive(), states))
            context->WordStarts.Include(quint8(b));
        const std::optional<TTokenDefinition> &found = table ? table->Definitions[size_t(b)]
                                                             : tables.DefaultTable[size_t(b)];
        if (found && found->ValidStates.Meets(states))
            context->Definitions[size_t(b)] = &*found;
        if (tables.HandlerTable[size_t(b)])
            context->Handled.Include(quint8(b));
        const std::optional<TTokenRecord> &record = tables.TokenRecords[size_t(b)];
        if (!record || record->ValidIn.Meets(states)) {
            context->TokensAllowed.Include(quint8(b));
            if (!record || (record->StackFlags == 0 && record->NoStateChange && !record->Container))
                context->TokensPlain.Include(quint8(b));
        }
    }
    context->WordTokens.assign(context->WordMatcher.Nodes.size(), -1);
    for (size_t i = 0; i < context->WordMatcher.Nodes.size(); ++i)
        if (const TKeywordRecord *record = context->WordMatcher.Nodes[i].Record)
            context->WordTokens[i] = qint16(context->StraightWord(*record, -1));
    fastKinds(*context, scheme);
    FItems.push_back(std::move(context));
    return FItems.back().get();
}

const std::optional<TTokenDefinition> &TSchemeTokenizer::definitionFor(const TTokenScan &scan,
                                                                      char16_t c) const
{
    const quint8 index = CharByte(c);
    if (scan.FCurrentTable >= 0)
        if (const TStateTable *table = Tables.StateTables[size_t(scan.FCurrentTable)].get())
            return table->Definitions[index];
    return Tables.DefaultTable[index];
}

const TSchemeTokenizer::TScanShare &TSchemeTokenizer::share() const
{
    const TSM_CharGroupManager &groups = Tables.Keywords.Groups();
    TScanShare &share = FShare;
    const bool holds = share.Contexts && share.TableChanges == Tables.Changes()
                       && share.WordChanges == Tables.Keywords.Changes() && share.GroupCount == groups.Count();
    if (holds && !share.Contexts->IsFull())
        return share;
    if (!holds) {
        auto sets = std::make_shared<std::vector<TByteSet>>(size_t(groups.Count()));
        for (int id = 0; id < groups.Count(); ++id)
            (*sets)[size_t(id)] = groupSet(groups, quint16(id));
        share.GroupSets = std::move(sets);
        share.TableChanges = Tables.Changes();
        share.WordChanges = Tables.Keywords.Changes();
        share.GroupCount = groups.Count();
    }
    // Scans already under way keep the contexts they hold.
    share.Contexts = std::make_shared<TStateContexts>();
    for (int token = 0; token < 256; ++token) {
        const std::optional<TTokenRecord> &record = Tables.TokenRecords[size_t(token)];
        if (record && record->Container)
            share.Contexts->Containers.Include(quint8(token));
    }
    return share;
}

TTokenScan TSchemeTokenizer::StartFromToken(quint8 token) const
{
    TTokenScan scan;
    const TByteSet &context = Tables.ContextState[token];
    scan.FActiveStates = context.IsEmpty() ? Tables.StartStates : context;
    scan.FBoundStates = Tables.BoundStates;
    selectTable(scan);
    const TScanShare &shared = share();
    scan.FGroupSets = shared.GroupSets;
    scan.FContexts = shared.Contexts;
    return scan;
}

TTokenScan TSchemeTokenizer::ResumeScan(const TTokenScan &saved) const
{
    TTokenScan scan = StartFromToken(0);
    scan.FActiveStates = saved.FActiveStates;
    scan.FStateStack = saved.FStateStack;
    scan.FShortcuts = saved.FShortcuts;
    selectTable(scan);
    return scan;
}

bool TSchemeTokenizer::CallCustomParse(int number, TCustomEdStream &stream, int &value,
                                       qint64 &length) const
{
    if (!OnCustomParse)
        return false;
    return OnCustomParse(Owner, number, stream, length, value);
}

bool TSchemeTokenizer::runHandler(TokenRun &run, quint8 custom, qint32 position, int &value) const
{
    const qint64 position0 = run.Position();
    const qint64 length0 = run.Length;
    const int value0 = value;
    bool matched;
    if (custom) {
        // The handler reads the stream itself, and may move it anywhere.
        run.Stream.Sync();
        matched = CallCustomParse(position, run.Stream.Stream(), value, run.Length) && isTokenValue(value);
        run.Stream.Reload();
    } else {
        const int builtIn = BuiltInAtPosition(position);
        matched = builtIn >= 0 && RunBuiltInHandler(builtIn, run.Stream, run.Start, run.Length);
    }
    if (!matched) {
        run.Stream.SetCharPos(position0);
        run.Length = length0;
        value = value0;
    }
    return matched;
}

// Read on every character of a token body: kept out of a call.
[[gnu::always_inline]] inline bool TSchemeTokenizer::charInGroup(const TokenRun &run, quint16 group) const
{
    // Past the end the current character reads as 0, so a group holding 0 (as
    // negated groups mostly do) lets an end sequence match at the end of the text.
    const char16_t c = run.Stream.CurrentChar();
    if (run.GroupSets && group < run.GroupSets->size())
        return (*run.GroupSets)[group].Has(CharByte(c));
    return Tables.Keywords.Groups().GetGroup(group).Contains(c);
}

[[gnu::always_inline]] inline bool TSchemeTokenizer::runPart(TokenRun &run, const TParserPart &part, int &value) const
{
    if (part.Custom)
        return runHandler(run, 1, part.Number, value);
    if (part.Kind)
        return runHandler(run, 0, part.Number, value);
    if (run.Stream.AtEnd() || !charInGroup(run, part.Group))
        return false;
    run.Stream.NextChar();
    ++run.Length;
    return true;
}

[[gnu::always_inline]] inline bool TSchemeTokenizer::endCheck(TokenRun &run, const TParserEndPart &end,
                                                             int &value) const
{
    if (end.Kind)
        return runHandler(run, end.Custom, end.Number, value);
    const qint64 begin = run.Position();
    const int count = qMin(int(end.Count), TParserEndPart::MaxGroups);
    for (int n = 0; n < count; ++n) {
        if (!charInGroup(run, end.Groups[size_t(n)])) {
            run.Stream.SetCharPos(begin);
            return false;
        }
        run.Stream.NextChar();
    }
    if (end.Include)
        run.Length += count;
    else
        run.Stream.SetCharPos(begin);
    return true;
}

// Steps over the characters of a plain-group body that cannot start its end
// sequence, by pointer over the cursor's window. Each one is what a full step
// would consume: the end check fails on it and the body takes it. The window's
// last character is left to a full step, which knows about the text's end.
void TSchemeTokenizer::skipBody(TokenRun &run, const TParserPart &body, const TParserEndPart &end) const
{
    if (body.Kind || body.Custom || end.Kind || end.Count == 0 || !run.GroupSets)
        return;
    const std::vector<TByteSet> &sets = *run.GroupSets;
    if (body.Group >= sets.size() || end.Groups[0] >= sets.size())
        return;
    const TByteSet &takes = sets[body.Group];
    const TByteSet &ends = sets[end.Groups[0]];
    qint64 count = 0;
    const char16_t *chars = run.Stream.WindowChars(count);
    qint64 i = 0;
    for (; i + 1 < count; ++i) {
        const quint8 b = CharByte(chars[i]);
        if (ends.Has(b) || !takes.Has(b))
            break;
    }
    run.Stream.Skip(i);
    run.Length += i;
}

qsizetype TSchemeTokenizer::FirstWordReaching(const char16_t *chars, qsizetype from, qsizetype before,
                                              qsizetype end) const
{
    if (from >= before)
        return -1;
    if (Tables.NeedsCustomParse)
        return from;
    const TSyntaxKeywords &words = Tables.Keywords;
    qsizetype first = words.FirstHeldUpTo(chars, from, before, end, words.CaseSensitive());
    if (const TKeywords *tableTrie = KeywordTableTrie ? KeywordTableTrie() : nullptr) {
        const qsizetype table =
            tableTrie->FirstHeldUpTo(chars, from, first >= 0 ? first : before, end, Tables.LanguageCase != 0);
        if (table >= 0)
            first = table;
    }
    return first;
}

bool TSchemeTokenizer::readKeyword(TokenRun &run, const TTokenScan &scan) const
{
    const TSyntaxKeywords &words = Tables.Keywords;
    const TKeywordRecord *record = nullptr;
    // Most characters start no word valid here: no match is tried then, and the
    // stream stays at the start.
    bool atStart = true;
    const TStateContext *context = run.Context;
    if (context ? context->WordStarts.Has(CharByte(run.FirstChar))
                : words.MayStart(run.FirstChar, words.CaseSensitive(), scan.FActiveStates)) {
        record = context ? words.MatchForward(run.Stream, words.CaseSensitive(), scan.FActiveStates,
                                              context->WordMatcher)
                         : words.MatchForward(run.Stream, words.CaseSensitive(), scan.FActiveStates);
        atStart = false;
    }
    if (!record) {
        if (const TKeywords *tableTrie = KeywordTableTrie ? KeywordTableTrie() : nullptr) {
            const bool tableCase = Tables.LanguageCase != 0;
            if (tableTrie->MayStart(run.FirstChar, tableCase, scan.FActiveStates)) {
                if (!atStart)
                    run.Stream.SetCharPos(run.Start);
                record = tableTrie->MatchForward(run.Stream, tableCase, scan.FActiveStates);
                atStart = false;
            }
            run.FromKeywordTable = record != nullptr;
        }
    }
    if (!record) {
        // A failed match leaves the stream after the first character already.
        run.Length = 1;
        run.Token = 0;
        run.FromKeywordTable = false;
        run.AtStart = atStart;
        return false;
    }
    if (!isTokenValue(record->Data)) {
        run.ResetToFirstChar();
        return false;
    }
    run.Token = int(record->Data);
    run.Length = run.Position() - run.Start;
    return true;
}

bool TSchemeTokenizer::runKeywordHandler(TokenRun &run, const THandlerEntry &handler) const
{
    const TParserPart &startPart = handler.StartPart;
    const bool hasEnd = !handler.EndPart.IsEmpty();
    bool canEnd = startPart.EndFirst && hasEnd;
    // Bodies of one character are the most common: the pointer run starts only
    // once a full step has been taken.
    bool stepped = false;
    for (;;) {
        if (stepped)
            skipBody(run, startPart, handler.EndPart);
        if (run.Stream.AtEnd())
            return true;
        if (canEnd && endCheck(run, handler.EndPart, run.Token))
            return true;
        canEnd = hasEnd;
        if (startPart.Kind && !startPart.Custom && IsStartBuiltIn(startPart.Number))
            return RunBuiltInHandler(startPart.Number, run.Stream, run.Start, run.Length);
        const qint64 before = run.Position();
        if (!runPart(run, startPart, run.Token))
            return false;
        if (!hasEnd)
            return true;
        stepped = true;
        // A pass that consumed nothing would repeat for ever.
        if (run.Position() <= before)
            return false;
    }
}

void TSchemeTokenizer::readCharacterTable(TokenRun &run, const TTokenScan &scan) const
{
    const TTokenDefinition *found = nullptr;
    if (run.Context) {
        found = run.Context->Definitions[CharByte(run.FirstChar)];
    } else {
        const std::optional<TTokenDefinition> &entry = definitionFor(scan, run.FirstChar);
        if (entry && entry->ValidStates.Meets(scan.FActiveStates))
            found = &*entry;
    }
    const bool atStart = run.AtStart;
    run.AtStart = false;
    if (!found) {
        if (atStart)
            run.Stream.NextChar();
        return;
    }
    const TTokenDefinition &definition = *found;

    if (definition.StartPart.Kind) {
        if (!atStart)
            run.Stream.SetCharPos(run.Start);
        run.Length = 0;
        if (IsStartBuiltIn(definition.StartPart.Number)
            && RunBuiltInHandler(definition.StartPart.Number, run.Stream, run.Start, run.Length))
            run.Token = definition.Token;
        else
            run.ResetToFirstChar();
        return;
    }

    // The first character is consumed already.
    if (atStart)
        run.Stream.NextChar();
    const TParserPart &body = definition.BodyPart;
    bool canEnd = body.EndFirst;
    int value = 0;
    bool stepped = false;
    for (;;) {
        if (stepped)
            skipBody(run, body, definition.EndPart);
        if (canEnd && endCheck(run, definition.EndPart, value)) {
            run.Token = definition.Token;
            return;
        }
        // A token running to the end of the text stands, whatever its next step would want.
        if (run.Stream.AtEnd()) {
            run.Token = definition.Token;
            return;
        }
        canEnd = true;
        const qint64 before = run.Position();
        if (!runPart(run, body, value)) {
            run.ResetToFirstChar();
            return;
        }
        run.Token = value;
        if (body.Custom)
            return;
        stepped = true;
        if (run.Stream.AtEnd()) {
            run.Token = definition.Token;
            return;
        }
        // A step that consumed nothing would repeat for ever.
        if (run.Position() <= before) {
            run.ResetToFirstChar();
            return;
        }
    }
}

// What readKeyword and readCharacterTable make of a token whose first character
// starts no word, for the shapes the context found: the token's value, with the
// stream, which stood at the start, after it.
[[gnu::always_inline]] inline int TSchemeTokenizer::readShape(const TStateContext &context, quint8 kind,
                                                             char16_t first, TStreamCursor &cursor,
                                                             qint64 start)
{
    const quint8 b = CharByte(first);
    const TStateContext::TFirst &entry = context.First[b];
    switch (kind) {
    case TStateContext::fkWord1:
        cursor.NextChar();
        return entry.Token;
    case TStateContext::fkIdentifier:
        if (!IsIdentifierStartChar(first))
            break;
        readIdentifier(cursor);
        return entry.Token;
    case TStateContext::fkBuiltIn:
    case TStateContext::fkHtmlString:
    case TStateContext::fkNumber: {
        const TTokenDefinition *definition = context.Definitions[b];
        qint64 handled = 0;
        if (RunBuiltInHandler(definition->StartPart.Number, cursor, start, handled))
            return definition->Token;
        cursor.SetCharPos(start);
        break;
    }
    case TStateContext::fkRun: {
        const TStateContext::TFastRun &shape = context.Runs[entry.Run];
        qint64 count = 0;
        bool failed = false;
        if (const char16_t *chars = cursor.WindowChars(count)) {
            if (const char16_t *q = runEnd(shape, chars, chars + count, failed)) {
                if (failed)
                    break;
                cursor.Skip(q - chars);
                return entry.Token;
            }
        }
        // The token reaches the window's end: by the cursor.
        cursor.NextChar();
        bool canEnd = shape.EndFirst;
        for (char16_t c = 0; !failed && cursor.ReadCurrent(c);) {
            const quint8 cb = CharByte(c);
            if (canEnd && shape.Ends.Has(cb))
                break;
            canEnd = true;
            failed = !shape.Takes.Has(cb);
            if (!failed)
                cursor.NextChar();
        }
        if (!failed)
            return entry.Token;
        // A body step that fails fails the token.
        cursor.SetCharPos(start);
        break;
    }
    default:
        break;
    }
    // No token: token 0 of the one character.
    cursor.NextChar();
    return 0;
}

[[gnu::always_inline]] inline void TSchemeTokenizer::readFast(TokenRun &run, quint8 kind) const
{
    run.Token = readShape(*run.Context, kind, run.FirstChar, run.Stream, run.Start);
    run.Length = run.Position() - run.Start;
}

void TSchemeTokenizer::changeStates(TTokenScan &scan, const TTokenRecord &record, quint8 token) const
{
    if (record.StackFlags == 0) {
        if (record.NoStateChange)
            return;
        // The same set and token always lead to the same set.
        if (TStateContext *context = contextOf(scan)) {
            TStateContext *after = context->After[token];
            if (!after) {
                TByteSet states = scan.FActiveStates;
                states.Unite(record.Add);
                states.Subtract(record.Remove);
                after = scan.FContexts->Find(states, *this);
                context->After[token] = after;
            }
            if (after) {
                scan.FActiveStates = after->States;
                scan.FCurrentTable = after->Table;
                scan.FContext = after;
                return;
            }
        }
    }
    if (record.StackFlags & TTokenRecord::PopBefore) {
        scan.FActiveStates = scan.FStateStack.Pop();
        selectTable(scan);
    } else if (record.StackFlags & TTokenRecord::PushBefore) {
        scan.FStateStack.Push(scan.FActiveStates);
    }
    if (!record.NoStateChange) {
        scan.FActiveStates.Unite(record.Add);
        scan.FActiveStates.Subtract(record.Remove);
        selectTable(scan);
    }
    if (record.StackFlags & TTokenRecord::PopAfter) {
        scan.FActiveStates = scan.FStateStack.Pop();
        selectTable(scan);
    } else if (record.StackFlags & TTokenRecord::PushAfter) {
        scan.FStateStack.Push(scan.FActiveStates);
    }
}

void TSchemeTokenizer::trackContainer(TTokenScan &scan, TStreamCursor &stream, int token) const
{
    const qint64 position = stream.GetCharPos();
    if (scan.FInBound) {
        if (position >= scan.FBoundEnd || stream.AtEnd()) {
            scan.FActiveStates = scan.FSavedStates;
            selectTable(scan);
            scan.FInBound = false;
        }
        return;
    }
    const std::optional<TTokenRecord> &record = Tables.TokenRecords[size_t(token)];
    if (record && record->Container) {
        scan.FBoundEnd = position;
        scan.FInBound = true;
    }
}

int TSchemeTokenizer::NextToken(TTokenScan &scan, TCustomSyntaxEditor *editor, TCustomEdStream &stream,
                                qint64 &length) const
{
    TSyncedCursor cursor(stream);
    return NextToken(scan, editor, cursor, length);
}

// Most tokens: in a state set met before, outside a container region, and
// starting with a character whose shape the set's context knows. They are read
// here, in code light enough for once a token; the rest take the general walk.
[[gnu::always_inline]] inline int TSchemeTokenizer::straightToken(TTokenScan &scan, TStreamCursor &cursor,
                                                                 const TKeywords *tableTrie, qint64 &length) const
{
    TStateContext *context = scan.FContext;
    char16_t first = 0;
    if (!context || !cursor.ReadCurrent(first))
        return -1;
    const quint8 b = CharByte(first);
    const quint8 kind = context->First[b].Kind;
    if (kind == TStateContext::fkGeneral)
        return -1;
    if (kind != TStateContext::fkWord1 && tableTrie
        && tableTrie->MayStart(first, Tables.LanguageCase != 0, scan.FActiveStates))
        return -1;
    const qint64 start = cursor.GetCharPos();
    int token = 0;
    switch (kind) {
    case TStateContext::fkWords: {
        const TSyntaxKeywords &words = Tables.Keywords;
        const TKeywordRecord *record =
            words.MatchForward(cursor, words.CaseSensitive(), scan.FActiveStates, context->WordMatcher);
        if (record) {
            token = context->StraightWord(*record, -1);
            if (token < 0) {
                cursor.SetCharPos(start);
                return -1;
            }
            break;
        }
        // No word after all: the stream stands after the first character.
        const quint8 miss = context->First[b].Miss;
        if (miss == TStateContext::fkIdentifier) {
            if (IsIdentifierStartChar(first)) {
                cursor.SetCharPos(start);
                readIdentifier(cursor);
                token = context->First[b].Token;
            }
        } else if (miss != TStateContext::fkNone) {
            cursor.SetCharPos(start);
            return -1;
        }
        break;
    }
    default:
        token = readShape(*context, kind, first, cursor, start);
        break;
    }

    length = cursor.GetCharPos() - start;
    return finishStraight(scan, *context, cursor, start, token, length);
}

// What a straight read does after its token's characters: the scan's states,
// a container region; a token not allowed here is token 0 of one character.
[[gnu::always_inline]] inline int TSchemeTokenizer::finishStraight(TTokenScan &scan, TStateContext &context,
                                                                  TStreamCursor &cursor, qint64 start, int token,
                                                                  qint64 &length) const
{
    scan.FSavedStates = scan.FActiveStates;
    if (length > 0 && context.TokensPlain.Has(quint8(token))) {
        scan.FBusy = false;
        return token;
    }
    if (length <= 0 || !context.TokensAllowed.Has(quint8(token))) {
        cursor.SetCharPos(start);
        cursor.NextChar();
        token = 0;
    } else if (TStateContext *after = context.After[quint8(token)]) {
        // Only a change of states without stack steps is ever met and kept.
        scan.FActiveStates = after->States;
        scan.FCurrentTable = after->Table;
        scan.FContext = after;
    } else if (const std::optional<TTokenRecord> &record = Tables.TokenRecords[size_t(token)]) {
        changeStates(scan, *record, quint8(token));
    }
    if (scan.FContexts->Containers.Has(quint8(token)))
        trackContainer(scan, cursor, token);
    scan.FBusy = scan.FInBound;
    length = cursor.GetCharPos() - start;
    return token;
}

int TSchemeTokenizer::NextToken(TTokenScan &scan, TCustomSyntaxEditor *editor, TStreamCursor &cursor,
                                qint64 &length) const
{
    if (mayReadStraight(scan, editor)) {
        const int token = straightToken(scan, cursor, KeywordTableTrie ? KeywordTableTrie() : nullptr, length);
        if (token >= 0)
            return token;
    }
    return generalToken(scan, editor, cursor, length);
}

namespace {

// Rows up to this long are coloured in a buffer with room past their end.
constexpr int kPaddedRow = 2048;

// n bytes (0 < n) where at least n rounded up to sixteen are free: sixteen at a
// time with no test of the row's end.
[[gnu::always_inline]] inline void fillPadded(quint8 *to, int n, quint8 byte)
{
    const quint64 pattern = 0x0101010101010101ull * byte;
    std::memcpy(to, &pattern, 8);
    std::memcpy(to + 8, &pattern, 8);
    if (n > 16) [[unlikely]]
        for (int i = 16; i < n; i += 16) {
            std::memcpy(to + i, &pattern, 8);
            std::memcpy(to + i + 8, &pattern, 8);
        }
}

} // namespace

int TSchemeTokenizer::ReadStraight(TTokenScan &scan, TCustomSyntaxEditor *editor, TStreamCursor &cursor,
                                   quint8 *bytes, int room, int &token, qint64 &length, int &tokens) const
{
    if (room > kPaddedRow)
        return readRun<false>(scan, editor, cursor, bytes, room, token, length, tokens);
    // Each token's bytes written without a test of the row's end, which a token
    // near it would otherwise take a branch on that is hard to foresee; the
    // row's bytes are copied once.
    alignas(16) quint8 padded[kPaddedRow + 16];
    const int written = readRun<true>(scan, editor, cursor, padded, room, token, length, tokens);
    std::memcpy(bytes, padded, size_t(written));
    return written;
}

template <bool Padded>
int TSchemeTokenizer::readRun(TTokenScan &scan, TCustomSyntaxEditor *editor, TStreamCursor &cursor,
                              quint8 *__restrict bytes, int room, int &token, qint64 &length, int &tokens) const
{
    token = -1;
    length = 0;
    if (!mayReadStraight(scan, editor))
        return 0;
    // The tables cannot change while the run goes on.
    const TKeywords *tableTrie = KeywordTableTrie ? KeywordTableTrie() : nullptr;
    const bool tableCase = Tables.LanguageCase != 0;
    const TByteSet &containers = scan.FContexts->Containers;
    // Counted here and handed back once: the bytes written (restrict says they
    // are nobody else's) would otherwise make the compiler store and read the
    // count again on every token.
    int count = 0;
    int written = 0;
    // Of the row, past written.
    qint64 left = room;
    for (;;) {
        // The common shapes by pointer while they lie inside the cursor's window,
        // with the cursor moved only for the tokens that need it.
        qint64 windowCount = 0;
        const char16_t *const base = cursor.WindowChars(windowCount);
        const char16_t *end = base ? base + windowCount : nullptr;
        const char16_t *p = base;
        bool moved = false;
        bool general = false;
        // The context whose states the scan's saved states are to be after the
        // last token read by pointer, set once the loop ends: every token would
        // otherwise copy them.
        const TStateContext *savedFrom = nullptr;
        auto keepSaved = [&scan, &savedFrom] {
            if (savedFrom) {
                scan.FSavedStates = savedFrom->States;
                scan.FBusy = false;
            }
        };
        // Changed only by the tokens below, which keep it up to date.
        TStateContext *context = scan.FContext;
        if (!context)
            p = end = nullptr;
        while (p < end) {
            const char16_t first = *p;
            const TStateContext::TFirst entry = context->First[CharByte(first)];
            const char16_t *q = p + 1;
            int value = 0;
            // Words are most tokens: a branch before the table of the others.
            if (entry.Kind == TStateContext::fkIdentifier) {
                if (IsIdentifierStartChar(first)) {
                    q = IdentifierEnd(p, end);
                    value = entry.Token;
                }
            } else switch (entry.Kind) {
            case TStateContext::fkNone:
                break;
            case TStateContext::fkWord1:
                value = entry.Token;
                break;
            case TStateContext::fkRun: {
                bool failed = false;
                q = runEnd(context->Runs[entry.Run], p, end, failed);
                if (failed)
                    q = p + 1;
                else
                    value = entry.Token;
                break;
            }
            case TStateContext::fkHtmlString:
                q = HtmlStringEnd(p, end);
                value = entry.Token;
                break;
            case TStateContext::fkNumber: {
                bool failed = false;
                q = NumberOrFloatEnd(p, end, failed);
                if (!failed)
                    value = entry.Token;
                break;
            }
            case TStateContext::fkWords: {
                const TSyntaxKeywords &words = Tables.Keywords;
                const TKeywordRecord *record = nullptr;
                qint64 wordLength = 0;
                qint32 node = -1;
                if (!words.MatchSteps(p, end, words.CaseSensitive(), scan.FActiveStates, context->WordMatcher,
                                      record, wordLength, node)) {
                    q = nullptr;
                } else if (record) {
                    const int word = context->StraightWord(*record, node);
                    if (word >= 0) {
                        q = p + wordLength;
                        value = word;
                    } else {
                        // A handler reads on: the cursor's straight read would only
                        // find the same.
                        q = nullptr;
                        general = true;
                    }
                } else if (entry.Miss == TStateContext::fkIdentifier) {
                    // No word after all.
                    if (IsIdentifierStartChar(first)) {
                        q = IdentifierEnd(p, end);
                        value = entry.Token;
                    }
                } else if (entry.Miss != TStateContext::fkNone) {
                    q = nullptr;
                }
                break;
            }
            default:
                q = nullptr;
                break;
            }
            if (!q || (entry.Kind != TStateContext::fkWord1 && tableTrie
                       && tableTrie->MayStart(first, tableCase, scan.FActiveStates)))
                break;
            qint64 n = q - p;
            if (context->TokensPlain.Has(quint8(value))) {
                savedFrom = context;
            } else if (TStateContext *after = context->After[quint8(value)];
                       after && context->TokensAllowed.Has(quint8(value)) && !containers.Has(quint8(value))) {
                // A change of states met before, as finishStraight makes it: the
                // run goes on by pointer in the set it leads to.
                savedFrom = context;
                scan.FActiveStates = after->States;
                scan.FCurrentTable = after->Table;
                scan.FContext = after;
                context = after;
            } else {
                // States to change, perhaps a region: through the cursor, which
                // then stands after the token.
                savedFrom = nullptr;
                cursor.Skip(p - base);
                const qint64 start = cursor.GetCharPos();
                cursor.Skip(n);
                value = finishStraight(scan, *context, cursor, start, value, n);
                moved = true;
            }
            ++count;
            if (n >= left || (moved && scan.FInBound)) {
                keepSaved();
                if (!moved)
                    cursor.Skip(q - base);
                token = value;
                length = n;
                tokens += count;
                return written;
            }
            if constexpr (Padded)
                fillPadded(bytes + written, int(n), quint8(value));
            else
                FillStyleBytes(bytes + written, int(n), int(left), quint8(value));
            written += int(n);
            left -= n;
            if (moved)
                break;
            p = q;
        }
        keepSaved();
        if (moved)
            continue;
        if (p)
            cursor.Skip(p - base);
        if (general)
            break;
        // A token the pointer loop leaves: the cursor's own straight read.
        qint64 n = 0;
        const int value = straightToken(scan, cursor, tableTrie, n);
        if (value < 0)
            break;
        ++count;
        if (n >= left || scan.FInBound) {
            token = value;
            length = n;
            break;
        }
        FillStyleBytes(bytes + written, int(n), int(left), quint8(value));
        written += int(n);
        left -= n;
    }
    tokens += count;
    return written;
}

int TSchemeTokenizer::generalToken(TTokenScan &scan, TCustomSyntaxEditor *editor, TStreamCursor &cursor,
                                   qint64 &length) const
{
    // The busy flag follows the container region on every way out, exceptions included.
    struct BusyUpdate {
        TTokenScan &Scan;
        ~BusyUpdate() { Scan.FBusy = Scan.FInBound; }
    } busyUpdate{scan};

    if (editor && OnAttachEditor && editor != scan.FAttached) {
        // The editor's handler may read or move the stream.
        cursor.Sync();
        OnAttachEditor(editor);
        cursor.Reload();
        scan.FAttached = editor;
    }

    TokenRun run{cursor, cursor.GetCharPos()};
    if (cursor.AtEnd()) {
        // Nothing left to read; a container region cannot reach past here.
        length = 0;
        if (scan.FInBound)
            trackContainer(scan, cursor, 0);
        return 0;
    }
    run.FirstChar = cursor.CurrentChar();
    run.GroupSets = scan.FGroupSets.get();
    run.Context = contextOf(scan);

    // Most tokens start with a character no word may start with: read straight.
    quint8 fast = TStateContext::fkGeneral;
    if (run.Context && run.GroupSets && scan.FShortcuts) {
        fast = run.Context->First[CharByte(run.FirstChar)].Kind;
        if (fast == TStateContext::fkWords)
            fast = TStateContext::fkGeneral;
        if (fast != TStateContext::fkGeneral && fast != TStateContext::fkWord1) {
            const TKeywords *tableTrie = KeywordTableTrie ? KeywordTableTrie() : nullptr;
            if (tableTrie && tableTrie->MayStart(run.FirstChar, Tables.LanguageCase != 0, scan.FActiveStates))
                fast = TStateContext::fkGeneral;
        }
    }
    if (fast != TStateContext::fkGeneral && fast != TStateContext::fkWord1) {
        readFast(run, fast);
    } else {
        bool keyword;
        if (fast == TStateContext::fkWord1) {
            // What the trie's match gives: the word, whatever follows.
            cursor.NextChar();
            run.Length = 1;
            run.Token = run.Context->First[CharByte(run.FirstChar)].Token;
            keyword = true;
        } else {
            keyword = readKeyword(run, scan);
        }
        if (keyword) {
            const std::optional<THandlerEntry> &handler = Tables.HandlerTable[size_t(run.Token)];
            if (handler && !runKeywordHandler(run, *handler)) {
                run.ResetToFirstChar();
                keyword = false;
            }
        }
        if (!keyword)
            readCharacterTable(run, scan);
    }

    if (!scan.FInBound)
        scan.FSavedStates = scan.FActiveStates;
    const std::optional<TTokenRecord> &record = Tables.TokenRecords[size_t(run.Token)];
    const bool allowed = run.FromKeywordTable
                         || (run.Context ? run.Context->TokensAllowed.Has(quint8(run.Token))
                                         : !record || record->ValidIn.Meets(scan.FActiveStates));
    const bool rejected = run.Position() <= run.Start || !allowed;
    if (rejected) {
        run.ResetToFirstChar();
    } else if (record) {
        // A change met before in this set: its context at once.
        TStateContext *after = run.Context && record->StackFlags == 0 && !record->NoStateChange
                                   ? run.Context->After[quint8(run.Token)]
                                   : nullptr;
        if (after && scan.FContext == run.Context) {
            scan.FActiveStates = after->States;
            scan.FCurrentTable = after->Table;
            scan.FContext = after;
        } else {
            changeStates(scan, *record, quint8(run.Token));
        }
    }

    if (scan.FInBound || !scan.FContexts || scan.FContexts->Containers.Has(quint8(run.Token)))
        trackContainer(scan, run.Stream, run.Token);
    length = run.Position() - run.Start;
    return run.Token;
}
