// Keyword tries and the scheme's word list.
#include "editor/scheme/keywords.h"

#include "editor/text/ascii_case.h"
#include "editor/text/edit_streams.h"
#include "editor/scheme/scheme_stream.h"
#include "editor/scheme/scheme_strings.h"
#include "platform/delphi_format.h"

#include <bit>

namespace {

// Stored words and the text read while matching go through the same folding, so a trie must be
// walked with the caseSensitive value its words were added with. Without case sensitivity "Div" is
// stored as "div" and text characters are lowered before the compare.
QString foldWord(const QString &word, bool caseSensitive)
{
    if (caseSensitive)
        return word;
    QString folded = word;
    for (QChar &ch : folded)
        ch = QChar(LowerCaseAZ(ch.unicode()));
    return folded;
}

// The offset of the stream's position within its line; the position is kept.
qint64 lineOffset(TCustomEdStream &stream)
{
    // Counts backwards until a carriage return or the start of the text. With "ab\rcd" and the
    // stream on 'd', the step to 'c' counts one and the step to '\r' ends the loop, so the offset
    // is 1.
    const qint64 position = stream.GetCharPos();
    qint64 column = 0;
    while (stream.GetCharPos() > 0) {
        const qint64 before = stream.GetCharPos();
        stream.PrevChar();
        // The position check ends the loop if PrevChar did not move the stream, which would
        // otherwise spin forever.
        if (stream.GetCharPos() >= before || stream.CurrentChar() == u'\r')
            break;
        ++column;
    }
    stream.SetCharPos(position);
    return column;
}


// A forward match ends after its best word, or with no word one character on.
const TKeywordRecord *endForwardMatch(TStreamCursor &cursor, const TKeywordRecord *best, qint64 bestEnd,
                                      qint64 start)
{
    if (best) {
        cursor.SetCharPos(bestEnd);
        return best;
    }
    cursor.SetCharPos(start);
    cursor.NextChar();
    return nullptr;
}

} // namespace

TKeywords::TKeywords()
{
    // -1 stands for "no node" here and in the links between nodes. The default end group is
    // registered first, both here and in Clear, so a new and a cleared trie number their groups
    // alike.
    FFirstChar.fill(-1);
    FGroups.AddGroup(TSM_CharGroup());
}

TKeywords::~TKeywords()
{
    // The call is qualified because a derived part is already destroyed at this point. It hands
    // the remaining record data to OnFreeData.
    TKeywords::Clear();
}

std::unique_ptr<TSM_Base> TKeywords::NewInstance() const
{
    return std::make_unique<TKeywords>();
}

void TKeywords::CopyTrie(const TKeywords &source)
{
    // Copying onto itself would clear the source before it is read.
    if (&source == this)
        return;
    Clear();
    ++FChanges;
    // Nodes refer to one another by index into FNodes, so copying the vector copies the whole trie
    // with its links intact.
    FNodes = source.FNodes;
    FFirstChar = source.FFirstChar;
    FRoot = source.FRoot;
    FCaseSensitive = source.FCaseSensitive;
    // The manager's stream form keeps the order, and its groups are distinct, so
    // every id stays the same.
    FGroups.Assign(source.FGroups);
}

// Both are read on every step of a walk: kept out of a call.
[[gnu::always_inline]] inline int TKeywords::findOnLevel(int first, quint8 c) const
{
    // Siblings are linked in ascending order of Char, so the walk can stop at the first one that
    // is not smaller. A first of -1, the empty level, falls straight through to -1.
    int node = first;
    while (node >= 0 && FNodes[size_t(node)].Char < c)
        node = FNodes[size_t(node)].Next;
    return (node >= 0 && FNodes[size_t(node)].Char == c) ? node : -1;
}

// Adds one record at the node of the word's last character, creating the missing nodes on the way.
// An empty word sets the case sensitivity and adds nothing. The same word may be added several
// times as long as the states of its records do not overlap: states {1} and {2} can coexist, but
// {1} followed by {1, 2} raises EKeywords.
void TKeywords::AddKeyword(const QString &word, bool caseSensitive, qintptr data,
                           const TByteSet &states, const TSM_CharGroup &endGroup)
{
    FCaseSensitive = caseSensitive;
    if (word.isEmpty())
        return;
    const QString folded = foldWord(word, caseSensitive);

    // Conflicts are found before the trie changes.
    int node = -1;
    // After this loop node is the word's last node if the whole path already exists, else -1. A
    // path can exist without a record, for instance "in" when just "int" was added.
    for (qsizetype i = 0; i < folded.size(); ++i) {
        const quint8 b = CharByte(folded[i].unicode());
        node = (i == 0) ? FFirstChar[b] : findOnLevel(FNodes[size_t(node)].Child, b);
        if (node < 0)
            break;
    }
    if (node >= 0)
        for (const TKeywordRecord &record : FNodes[size_t(node)].Records)
            if (record.States.Meets(states))
                throw EKeywords(orv::Format(SchemeString(SDuplicateKeyword), {folded}));

    // Matchers and the cached shape compare this counter with the value they were built at, so any
    // change to the nodes or records has to raise it.
    ++FChanges;
    int parent = -1;
    for (qsizetype i = 0; i < folded.size(); ++i) {
        const quint8 b = CharByte(folded[i].unicode());
        // By index, not by reference: a new node may move the others.
        const int head = (parent < 0) ? FRoot : FNodes[size_t(parent)].Child;
        // Finds the place that keeps the siblings ascending: previous is the last smaller one,
        // current the first that is not smaller.
        int previous = -1;
        int current = head;
        while (current >= 0 && FNodes[size_t(current)].Char < b) {
            previous = current;
            current = FNodes[size_t(current)].Next;
        }
        if (current < 0 || FNodes[size_t(current)].Char != b) {
            TKeywordNode fresh;
            fresh.Char = b;
            fresh.Next = current;
            FNodes.push_back(std::move(fresh));
            current = int(FNodes.size() - 1);
            // A new first sibling has no predecessor, so the link to change is the head of the
            // level: FRoot or the parent's Child.
            if (previous < 0)
                (parent < 0 ? FRoot : FNodes[size_t(parent)].Child) = current;
            else
                FNodes[size_t(previous)].Next = current;
            // Children is indexed by the rank of a character in ChildChars, so both must grow
            // together. With children 'a' and 'd', adding 'c' gives rank 1 and the index goes
            // between the two.
            if (parent >= 0) {
                TKeywordNode &up = FNodes[size_t(parent)];
                up.ChildChars.Include(b);
                up.Children.insert(up.Children.begin() + up.ChildChars.Rank(b), current);
            }
        }
        // Reach collects the states of all the words that pass through or end at the node. A walk
        // can therefore give up as soon as Reach and the active states have nothing in common.
        FNodes[size_t(current)].Reach.Unite(states);
        if (i == 0 && FFirstChar[b] < 0)
            FFirstChar[b] = current;
        parent = current;
    }
    TKeywordRecord record;
    record.States = states;
    record.EndGroup = FGroups.AddGroup(endGroup);
    record.Data = data;
    // Follow is the end group worked out in advance as the set of characters that may come after
    // the word, so a match needs one set test. An empty group allows any character; a negated
    // group of '_' allows all but '_'.
    if (endGroup.IsEmpty()) {
        record.Follow = TByteSet::Full();
    } else {
        record.Follow = endGroup.Chars;
        if (endGroup.Negate) {
            record.Follow = TByteSet::Full();
            record.Follow.Subtract(endGroup.Chars);
        }
    }
    // Records stay in the order they were added. If the active states meet several of them, the
    // matching loops take the earliest one that fits.
    FNodes[size_t(parent)].Records.push_back(record);
}

const TKeywordRecord *TKeywords::severalFit(int source, const TByteSet &activeStates, char16_t following) const
{
    for (const TKeywordRecord &record : FNodes[size_t(source)].Records)
        if (recordFits(record, activeStates, following))
            return &record;
    return nullptr;
}

[[gnu::always_inline]] inline bool TKeywords::recordFits(const TKeywordRecord &record, const TByteSet &activeStates,
                                                          char16_t following)
{
    return record.Follow.Has(CharByte(following)) && record.States.Meets(activeStates);
}

// Matches a word at the stream's position and leaves the stream after it, or one character on with
// length 1 when nothing fits. Backwards, the walk starts on the current character and goes towards
// the start of the text, so the trie must hold its words spelled from last character to first.
const TKeywordRecord *TKeywords::Match(TCustomEdStream &stream, bool caseSensitive,
                                       const TByteSet &activeStates, qint64 &length,
                                       qint64 &start, bool forward, qint64 *startColumn) const
{
    // Measured before the cursor is made, because lineOffset moves the stream itself and then puts
    // it back.
    if (startColumn)
        *startColumn = lineOffset(stream);
    TSyncedCursor cursor(stream);
    start = cursor.GetCharPos();
    if (!forward)
        return matchBackward(cursor, caseSensitive, activeStates, length);
    const TKeywordRecord *record = MatchForward(cursor, caseSensitive, activeStates);
    length = record ? cursor.GetCharPos() - start : 1;
    return record;
}

// Match forwards, the tokenizer's case: read on nearly every tag and script word,
// so it takes no detours for the backward walk. With a state filter the states
// are not tested again on each step.
template <bool Filtered>
const TKeywordRecord *TKeywords::matchForward(TStreamCursor &cursor, bool caseSensitive,
                                             const TByteSet &activeStates, const quint8 *filter) const
{
    const qint64 start = cursor.GetCharPos();
    auto keyOf = [caseSensitive](char16_t ch) -> quint8 { return CharByte(caseSensitive ? ch : LowerCaseAZ(ch)); };
    const TKeywordRecord *best = nullptr;
    qint64 bestEnd = start;
    char16_t ch = 0;
    if (cursor.ReadCurrent(ch)) {
        quint8 c = keyOf(ch);
        int node = FFirstChar[c];
        while (node >= 0) {
            const TKeywordNode &current = FNodes[size_t(node)];
            // Without a filter, nodes are treated as kSeveralRecords, so the states of the records
            // are tested in full. With a filter, the byte per node already holds the outcome of
            // the state test.
            const quint8 pass = Filtered ? filter[node] : quint8(kSeveralRecords);
            if (current.Char != c || (Filtered ? pass == kNotReached : !current.Reach.Meets(activeStates)))
                break;
            // The cursor steps past the node's character before the records are tested, since a
            // record depends on what follows the word. The position after the step is also the end
            // of the word.
            cursor.NextChar();
            // 0 after the end of the text.
            char16_t following = 0;
            const bool more = cursor.ReadCurrent(following);
            // A hit does not end the walk, so a longer word replaces a shorter one. With "in" and
            // "int" both without end group, the text "int" first gives "in" and then "int".
            if (pass == kSeveralRecords) {
                for (const TKeywordRecord &record : current.Records) {
                    if (recordFits(record, activeStates, following)) {
                        best = &record;
                        bestEnd = cursor.GetCharPos();
                        break;
                    }
                }
            } else if (pass >= kOneRecord) {
                // The record's index is packed into the filter byte. StateFilter has already
                // checked its states, so the following character alone decides.
                const TKeywordRecord &record = current.Records[size_t(pass - kOneRecord)];
                if (record.Follow.Has(CharByte(following))) {
                    best = &record;
                    bestEnd = cursor.GetCharPos();
                }
            }
            // At the end of the text following is 0 and is still tested against Follow above, but
            // it must not be used to go deeper.
            if (!more || current.Child < 0)
                break;
            c = keyOf(following);
            if (!current.ChildChars.Has(c))
                break;
            node = current.Children[size_t(current.ChildChars.Rank(c))];
        }
    }
    return endForwardMatch(cursor, best, bestEnd, start);
}

const TKeywordRecord *TKeywords::MatchForward(TStreamCursor &cursor, bool caseSensitive,
                                             const TByteSet &activeStates) const
{
    return matchForward<false>(cursor, caseSensitive, activeStates, nullptr);
}

const TKeywordRecord *TKeywords::MatchForward(TStreamCursor &cursor, bool caseSensitive, const TByteSet &activeStates,
                                             const std::vector<quint8> &filter) const
{
    // The filter must come from StateFilter for the same active states. Only its size is compared
    // with the trie, so it has to be rebuilt after words are added; on a different size the walk
    // tests the states itself.
    if (filter.size() != FNodes.size())
        return matchForward<false>(cursor, caseSensitive, activeStates, nullptr);
    return matchForward<true>(cursor, caseSensitive, activeStates, filter.data());
}

// Sorts the nodes for one set of active states: not reached by any word in these states, on the
// path of a word but without a valid record, exactly one valid record (with its index), or
// several.
void TKeywords::StateFilter(const TByteSet &activeStates, std::vector<quint8> &filter) const
{
    filter.assign(FNodes.size(), kNotReached);
    for (size_t n = 0; n < FNodes.size(); ++n) {
        const TKeywordNode &node = FNodes[n];
        if (!node.Reach.Meets(activeStates))
            continue;
        int valid = -1;
        int count = 0;
        // count++ runs just for records whose states meet, so valid keeps the first of them while
        // count goes on to tell one from several.
        for (size_t r = 0; r < node.Records.size(); ++r)
            if (node.Records[r].States.Meets(activeStates) && count++ == 0)
                valid = int(r);
        if (count == 0)
            filter[n] = kNoRecord;
        else if (count == 1 && valid < kSeveralRecords - kOneRecord)
            filter[n] = quint8(kOneRecord + valid);
        else
            filter[n] = kSeveralRecords;
    }
}

// Flattens the part of the trie that the active states can reach into an array of nodes, with the
// root at index 0. The matcher keeps pointers to the trie's records, so it may be used only while
// Changes equals FChanges.
void TKeywords::BuildMatcher(const TByteSet &activeStates, TKeywordMatcher &matcher) const
{
    matcher = TKeywordMatcher();
    matcher.Changes = FChanges;
    matcher.Nodes.emplace_back();
    matcher.ChildSets.emplace_back();
    // Level by level: the children of each node are appended together.
    for (size_t i = 0; i < matcher.Nodes.size(); ++i) {
        // The loop appends to the vector it runs over, so nodes are reached by index and not
        // through a held reference. Children get consecutive places: a root with 'a' and 'c' has
        // ChildBase 1, 'a' becomes node 1, 'c' node 2, and the children of 'a' start at 3.
        const int source = matcher.Nodes[i].Source;
        const int first = source < 0 ? FRoot : FNodes[size_t(source)].Child;
        matcher.Nodes[i].ChildBase = qint32(matcher.Nodes.size());
        for (int n = first; n >= 0; n = FNodes[size_t(n)].Next) {
            const TKeywordNode &node = FNodes[size_t(n)];
            // Skipped nodes also stay out of ChildSets, which keeps the rank of a character equal
            // to its distance from ChildBase.
            if (!node.Reach.Meets(activeStates))
                continue;
            matcher.ChildSets[i].Include(node.Char);
            TKeywordMatcher::TNode child;
            child.Source = n;
            int valid = 0;
            for (const TKeywordRecord &record : node.Records)
                if (record.States.Meets(activeStates) && valid++ == 0)
                    child.Record = &record;
            // More than one valid record cannot be expressed by a single pointer. The matching
            // loop goes back to the trie node through Source and tests them there.
            if (valid > 1) {
                child.Record = nullptr;
                child.SeveralRecords = true;
            } else if (child.Record) {
                const TByteSet &follow = child.Record->Follow;
                child.FollowAll = follow == TByteSet::Full();
                // Equal follow sets share one entry, so that a byte can name them.
                size_t f = 0;
                while (f < matcher.Follows.size() && !(matcher.Follows[f] == follow))
                    ++f;
                if (!child.FollowAll) {
                    if (f == matcher.Follows.size()) {
                        if (f > 255) {
                            // Too many kinds to name by a byte: test the records.
                            child.Record = nullptr;
                            child.SeveralRecords = true;
                        } else {
                            matcher.Follows.push_back(follow);
                        }
                    }
                    // If the sets ran out above, this value is cut short but not read, because
                    // Record is null by then.
                    child.Follow = quint8(f);
                }
            }
            matcher.Nodes.push_back(child);
            matcher.ChildSets.emplace_back();
        }
    }
    for (size_t i = 0; i < matcher.Nodes.size(); ++i) {
        TKeywordMatcher::TNode &node = matcher.Nodes[i];
        std::vector<quint8> chars;
        matcher.ChildSets[i].ForEach([&chars](quint8 c) { chars.push_back(c); });
        // Up to 16 child characters fit the two packed words, one byte per lane. Larger nodes are
        // marked with 0xFF and looked up in ChildSets.
        if (chars.size() > 16) {
            node.ChildCount = 0xFF;
            continue;
        }
        node.ChildCount = quint8(chars.size());
        // Spare lanes repeat the last character. Left at zero they would match character 0; as
        // repeats they do no harm, since childOf takes the lowest matching lane. Children 'a' and
        // 'c' are packed as a, c, c and so on, and 'c' is found in lane 1.
        for (size_t lane = 0; lane < 16 && !chars.empty(); ++lane) {
            const quint64 c = lane < chars.size() ? chars[lane] : chars.back();
            node.Packed[lane / 8] |= c << (8 * (lane % 8));
        }
    }
    matcher.First.fill(-1);
    const TKeywordMatcher::TNode &root = matcher.Nodes[0];
    const TByteSet &rootChildren = matcher.ChildSets[0];
    qint32 firstChild = root.ChildBase;
    rootChildren.ForEach([&](quint8 c) { matcher.First[c] = firstChild++; });

    // The step table, when it stays within a size that the caches hold.
    constexpr size_t kMaxSteps = 64 * 1024;
    TByteSet used;
    for (const TByteSet &children : matcher.ChildSets)
        used.Unite(children);
    // Classes for characters that occur in the trie start at 1. No child is written to column 0,
    // so a character of class 0 leads nowhere.
    int classes = 1;
    used.ForEach([&](quint8 c) { matcher.Class[c] = quint8(classes++); });
    // Rows are rounded up to a power of two so that a row is found by a shift. 27 classes give a
    // shift of 5, hence 32 entries per node, and 2048 nodes just fill the limit of 65536.
    int shift = 0;
    while ((1 << shift) < classes)
        ++shift;
    // Besides the size, the table is bound by its types: classes are bytes, node indexes are
    // qint16, and the codes in Accept share a byte with kSeveral. When one does not fit, Steps
    // stays empty and matching uses the packed lanes.
    if (classes > 255 || matcher.Nodes.size() > 0x7FFF || (matcher.Nodes.size() << shift) > kMaxSteps
        || matcher.Follows.size() + 2 >= TKeywordMatcher::kSeveral) {
        matcher.Class.fill(0);
        return;
    }
    // Set 0 accepts nothing and stands for a node without a record, set 1 accepts any character,
    // and the follow sets come after them. This is why Accept stores 2 + Follow.
    matcher.AcceptSets = {TByteSet(), TByteSet::Full()};
    matcher.AcceptSets.insert(matcher.AcceptSets.end(), matcher.Follows.begin(), matcher.Follows.end());
    matcher.Accept.resize(matcher.Nodes.size());
    for (size_t i = 0; i < matcher.Nodes.size(); ++i) {
        const TKeywordMatcher::TNode &node = matcher.Nodes[i];
        matcher.Accept[i] = node.SeveralRecords ? TKeywordMatcher::kSeveral
                            : !node.Record      ? 0
                            : node.FollowAll    ? 1
                                                : quint8(2 + node.Follow);
    }
    matcher.ClassShift = shift;
    matcher.Steps.assign(matcher.Nodes.size() << shift, -1);
    for (size_t i = 0; i < matcher.Nodes.size(); ++i) {
        // The children stand in ascending order from ChildBase.
        qint16 child = qint16(matcher.Nodes[i].ChildBase);
        // Relies on ForEach visiting characters in ascending order, the same order in which the
        // children were appended. First above is filled on the same assumption.
        matcher.ChildSets[i].ForEach(
            [&](quint8 c) { matcher.Steps[(i << shift) + matcher.Class[c]] = child++; });
    }
}

namespace {

// The child of the character, or -1.
[[gnu::always_inline]] inline qint32 childOf(const TKeywordMatcher &matcher, qint32 index, quint8 c)
{
    if (!matcher.Steps.empty())
        return matcher.Steps[(size_t(index) << matcher.ClassShift) + matcher.Class[c]];
    const TKeywordMatcher::TNode &node = matcher.Nodes[size_t(index)];
    if (node.ChildCount > 16) {
        const TByteSet &children = matcher.ChildSets[size_t(index)];
        return children.Has(c) ? node.ChildBase + children.Rank(c) : -1;
    }
    if (node.ChildCount == 0)
        return -1;
    // A lane equal to c comes out as a high bit: the exact form of the zero-byte test.
    constexpr quint64 low7 = 0x7F7F7F7F7F7F7F7Full;
    // Repeats c in all eight lanes, so that after the XOR a lane is zero exactly where the child
    // character equals c.
    const quint64 pattern = 0x0101010101010101ull * c;
    const quint64 x0 = node.Packed[0] ^ pattern;
    const quint64 x1 = node.Packed[1] ^ pattern;
    // An equal lane is 0 and ends as 0x80; a lane of 0x01 adds up to 0x80, becomes 0xFF with the
    // OR and ends as 0. The sum is at most 0xFE, so nothing carries into the next lane and no
    // false hit arises.
    const quint64 z0 = ~(((x0 & low7) + low7) | x0 | low7);
    const quint64 z1 = ~(((x1 & low7) + low7) | x1 | low7);
    // The lowest set bit divided by 8 is the lane: a hit in lane 1 sets bit 15, and 15 >> 3 is 1.
    if (z0)
        return node.ChildBase + (std::countr_zero(z0) >> 3);
    if (z1)
        return node.ChildBase + 8 + (std::countr_zero(z1) >> 3);
    return -1;
}

} // namespace

const TKeywordRecord *TKeywords::MatchForward(TStreamCursor &cursor, bool caseSensitive, const TByteSet &activeStates,
                                             const TKeywordMatcher &matcher) const
{
    // A matcher from before the last change may hold pointers to records that are gone, so the
    // plain trie walk is used instead. The active states must be those given to BuildMatcher; the
    // loops here test them again just for nodes with several records.
    if (matcher.Changes != FChanges || matcher.Nodes.empty())
        return matchForward<false>(cursor, caseSensitive, activeStates, nullptr);
    const qint64 start = cursor.GetCharPos();
    auto keyOf = [caseSensitive](char16_t ch) -> quint8 { return CharByte(caseSensitive ? ch : LowerCaseAZ(ch)); };
    const TKeywordMatcher::TNode *nodes = matcher.Nodes.data();
    // By pointer over the cursor's window while the character after each step
    // lies in it; a walk that reaches the window's end is done again below.
    qint64 count = 0;
    const char16_t *chars = cursor.WindowChars(count);
    if (chars && !matcher.Steps.empty()) {
        const TKeywordRecord *record = nullptr;
        qint64 length = 0;
        qint32 node = -1;
        // On false the cursor has not moved yet, and the walk at the end of the method starts over
        // from the same place.
        if (MatchSteps(chars, chars + count, caseSensitive, activeStates, matcher, record, length, node)) {
            if (record) {
                cursor.Skip(length);
                return record;
            }
            cursor.NextChar();
            return nullptr;
        }
    } else if (chars) {
        const TKeywordRecord *found = nullptr;
        qint64 foundLength = 0;
        qint64 i = 0;
        qint32 index = matcher.First[keyOf(chars[0])];
        while (index >= 0) {
            const TKeywordMatcher::TNode *node = nodes + index;
            // The character after the word lies outside the window, so the follow test cannot be
            // made. Leaving with i equal to count discards what was found so far, because a longer
            // word might still fit.
            if (++i >= count)
                break;
            const char16_t following = chars[i];
            if (node->Record) {
                if (node->FollowAll || matcher.Follows[node->Follow].Has(CharByte(following))) {
                    found = node->Record;
                    foundLength = i;
                }
            } else if (node->SeveralRecords) {
                for (const TKeywordRecord &record : FNodes[size_t(node->Source)].Records) {
                    if (recordFits(record, activeStates, following)) {
                        found = &record;
                        foundLength = i;
                        break;
                    }
                }
            }
            index = childOf(matcher, index, keyOf(following));
        }
        // The walk ended inside the window, so its result is final.
        if (i < count) {
            if (found) {
                cursor.Skip(foundLength);
                return found;
            }
            cursor.NextChar();
            return nullptr;
        }
    }
    const TKeywordRecord *best = nullptr;
    qint64 bestEnd = start;
    char16_t ch = 0;
    // The same walk through the cursor, which can read beyond the window and sees 0 after the end
    // of the text.
    if (cursor.ReadCurrent(ch)) {
        qint32 index = matcher.First[keyOf(ch)];
        while (index >= 0) {
            const TKeywordMatcher::TNode *node = nodes + index;
            cursor.NextChar();
            // 0 after the end of the text.
            char16_t following = 0;
            const bool more = cursor.ReadCurrent(following);
            if (node->Record) {
                if (node->FollowAll || matcher.Follows[node->Follow].Has(CharByte(following))) {
                    best = node->Record;
                    bestEnd = cursor.GetCharPos();
                }
            } else if (node->SeveralRecords) {
                for (const TKeywordRecord &record : FNodes[size_t(node->Source)].Records) {
                    if (recordFits(record, activeStates, following)) {
                        best = &record;
                        bestEnd = cursor.GetCharPos();
                        break;
                    }
                }
            }
            if (!more)
                break;
            index = childOf(matcher, index, keyOf(following));
        }
    }
    return endForwardMatch(cursor, best, bestEnd, start);
}

const TKeywordRecord *TKeywords::matchBackward(TStreamCursor &cursor, bool caseSensitive,
                                              const TByteSet &activeStates, qint64 &length) const
{
    const qint64 start = cursor.GetCharPos();
    length = 0;
    const TKeywordRecord *best = nullptr;
    qint64 bestLength = 0;

    // -1 stands for "no character": the stream is past the end of the text.
    auto keyAt = [&]() -> int {
        char16_t ch = 0;
        return cursor.ReadCurrent(ch) ? CharByte(caseSensitive ? ch : LowerCaseAZ(ch)) : -1;
    };
    // c is an int so that -1 can stand apart from the byte values; on -1 no node is looked up.
    int c = keyAt();
    int node = c < 0 ? -1 : FFirstChar[size_t(c)];
    while (node >= 0 && FNodes[size_t(node)].Char == c
           && FNodes[size_t(node)].Reach.Meets(activeStates)) {
        const TKeywordNode &current = FNodes[size_t(node)];
        // The character before the word; 0 at the text's start.
        char16_t preceding = 0;
        // At position 0 there is nothing to step back to, so the word is tested against 0 and the
        // walk ends after this node.
        const bool atTextStart = cursor.GetCharPos() <= 0;
        if (!atTextStart) {
            cursor.PrevChar();
            preceding = cursor.CurrentChar();
        }
        // Unlike the forward walk, the follow test uses the character before the word, as the trie
        // is walked from the word's end.
        ++length;
        for (const TKeywordRecord &record : current.Records) {
            if (recordFits(record, activeStates, preceding)) {
                best = &record;
                bestLength = length;
                break;
            }
        }
        if (atTextStart || current.Child < 0)
            break;
        c = keyAt();
        node = (c < 0 || !current.ChildChars.Has(quint8(c))) ? -1 : findOnLevel(current.Child, quint8(c));
    }

    // The stream ends on the first character of the word: a match of length 3 that started at
    // position 9 leaves it at 7.
    if (best) {
        // The best word, not the walk, decides where the stream stands.
        cursor.SetCharPos(start - bestLength + 1);
        length = bestLength;
        return best;
    }
    cursor.SetCharPos(start);
    length = 1;
    cursor.NextChar();
    return nullptr;
}

void TKeywords::Clear()
{
    // The data is handed over record by record while the nodes still exist. A value added with two
    // words is therefore passed twice.
    if (OnFreeData)
        for (const TKeywordNode &node : FNodes)
            for (const TKeywordRecord &record : node.Records)
                OnFreeData(record.Data);
    ++FChanges;
    FNodes.clear();
    FFirstChar.fill(-1);
    FRoot = -1;
    FCaseSensitive = false;
    FGroups.Clear();
    FGroups.AddGroup(TSM_CharGroup());
}

// Gives the deepest node the word reaches, not just an exact match: with "begin" stored, "bet"
// returns the node of 'e'. Null means that the word is empty or no stored word shares its first
// character. The pointer goes into FNodes and does not outlive the next added word or Clear.
const TKeywordNode *TKeywords::FindNode(const QString &word, bool caseSensitive) const
{
    if (word.isEmpty())
        return nullptr;
    const QString folded = foldWord(word, caseSensitive);
    int node = FFirstChar[CharByte(folded[0].unicode())];
    if (node < 0)
        return nullptr;
    for (qsizetype i = 1; i < folded.size(); ++i) {
        const int child = findOnLevel(FNodes[size_t(node)].Child, CharByte(folded[i].unicode()));
        if (child < 0)
            break;
        node = child;
    }
    return &FNodes[size_t(node)];
}

void TKeywords::refreshShape() const
{
    if (FShapeChanges == FChanges)
        return;
    // Every level's nodes with their depth: the trie is walked once per change.
    FLongest = 0;
    // Collects the longest word's length and the characters that occur at each depth. With "if"
    // and "do", depth 1 holds 'i' and 'd', depth 2 holds 'f' and 'o'.
    FDepthChars.clear();
    std::vector<std::pair<int, qsizetype>> levels;
    if (FRoot >= 0)
        levels.emplace_back(FRoot, 1);
    while (!levels.empty()) {
        // A copy, not a reference, since the entry is removed on the next line. The order of the
        // levels does not matter, as each carries its own depth.
        const auto [first, depth] = levels.back();
        levels.pop_back();
        FLongest = std::max(FLongest, depth);
        if (FDepthChars.size() < size_t(depth))
            FDepthChars.resize(size_t(depth));
        for (int node = first; node >= 0; node = FNodes[size_t(node)].Next) {
            FDepthChars[size_t(depth - 1)].Include(FNodes[size_t(node)].Char);
            if (FNodes[size_t(node)].Child >= 0)
                levels.emplace_back(FNodes[size_t(node)].Child, depth + 1);
        }
    }
    FShapeChanges = FChanges;
}

std::unique_ptr<TSM_Base> TSyntaxKeywords::NewInstance() const
{
    return std::make_unique<TSyntaxKeywords>();
}

void TSyntaxKeywords::AddKeyword(const QString &word, bool caseSensitive, qintptr data,
                                 const TByteSet &states, const TSM_CharGroup &endGroup)
{
    // Cut before it reaches the trie, so that the trie and the definition list hold the same word,
    // one that fits the stream form.
    const QString stored = CutToShortString(word);
    // The trie first: a rejected word leaves no definition behind, so the list
    // never holds a word that its stream form could not read back.
    TKeywords::AddKeyword(stored, caseSensitive, data, states, endGroup);
    // An empty string marks the end of the list in the stream, so an empty word must not become a
    // definition.
    if (stored.isEmpty())
        return;
    TDefinition definition;
    definition.Word = stored;
    definition.Style.EndGroup = endGroup;
    definition.Style.States = states;
    definition.Style.Token = qint32(data);
    FDefinitions.push_back(std::move(definition));
}

void TSyntaxKeywords::AssignWords(const TSyntaxKeywords &source)
{
    if (&source == this)
        return;
    // CopyTrie clears this object first, so the definitions are set after it.
    CopyTrie(source);
    FDefinitions = source.FDefinitions;
}

void TSyntaxKeywords::Clear()
{
    TKeywords::Clear();
    FDefinitions.clear();
}

// Writes the case flag, the count, then word, end group, states and token per definition, in the
// order of adding. The words keep their original case, since folding happens inside the trie.
void TSyntaxKeywords::SaveToStream(QIODevice &stream) const
{
    WriteI32(stream, CaseSensitive() ? 1 : 0);
    WriteI32(stream, qint32(FDefinitions.size()));
    for (const TDefinition &definition : FDefinitions) {
        WriteShortString(stream, definition.Word);
        definition.Style.EndGroup.SaveToStream(stream);
        WriteSet(stream, definition.Style.States);
        WriteI32(stream, definition.Style.Token);
    }
    // The empty word is the end mark that LoadFromStream stops at.
    WriteShortString(stream, QString());
}

void TSyntaxKeywords::LoadFromStream(QIODevice &stream)
{
    Clear();
    const bool caseSensitive = ReadI32(stream) != 0;
    const qint32 count = ReadI32(stream);
    // AddKeyword sets the flag too, but an empty list never gets there.
    SetCaseSensitive(caseSensitive);
    // The count serves just to recognise an empty list; otherwise the empty word ends the loop.
    // Here the end mark still has to be read, so that the stream stands behind the list for
    // whatever comes next.
    if (count <= 0) {
        ReadShortString(stream);
        return;
    }
    for (;;) {
        const QString word = ReadShortString(stream);
        if (word.isEmpty())
            break;
        TSM_CharGroup endGroup;
        endGroup.LoadFromStream(stream);
        const TByteSet states = ReadSet(stream);
        const qint32 token = ReadI32(stream);
        // Rebuilds the trie and the definitions together. Words whose states overlap raise
        // EKeywords here, with the words before them already loaded.
        AddKeyword(word, caseSensitive, token, states, endGroup);
    }
}
