// Keyword tries: the scheme's word list and its keyword tables, matched forwards by
// the tokenizer, and the hot-word lists, matched backwards from the caret.
#pragma once

#include "editor/text/ascii_case.h"
#include "editor/scheme/byte_set.h"
#include "editor/scheme/char_group.h"
#include "editor/text/ed_stream.h"
#include "editor/scheme/scheme_base.h"
#include "editor/text/syntax_editor_error.h"

#include <QString>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

class EKeywords : public ESyntaxEditor {
public:
    using ESyntaxEditor::ESyntaxEditor;
};

class TStreamCursor;

struct TKeywordRecord {
    // The tokenizer states in which the word is valid.
    TByteSet States;
    // A group id in the trie's own group manager: what may follow the word.
    int EndGroup = 0;
    // The token value for the scheme's tries; the hot-word lists keep their own.
    qintptr Data = 0;
    // The characters EndGroup lets follow, its negation applied (all of them for an
    // empty group): the match tests this on every step instead of the group.
    TByteSet Follow;
};

struct TKeywordNode {
    quint8 Char = 32;
    // The union of the states of all words that pass through the node.
    TByteSet Reach;
    std::vector<TKeywordRecord> Records;
    // Indexes into the trie's nodes; -1 for none. A level is in ascending Char order.
    int Next = -1;
    int Child = -1;
    // The Char of every node on the Child level, so that most walks stop without
    // a look along the level.
    TByteSet ChildChars;
    // The nodes of the Child level in ascending Char order: the child of a
    // character is Children[ChildChars.Rank(c)], with no walk along the level.
    std::vector<int> Children;
};

// The words of a trie that are valid in one set of active states, laid out for
// the forward match of a scan that meets the set again and again: the children
// of a node stand together, found by rank with no walk along a level, and each
// node names the one record valid there when there is one. Made by
// TKeywords::BuildMatcher; it holds until the trie changes.
struct TKeywordMatcher {
    // What the match reads on every step comes first and fits in 40 bytes.
    struct TNode {
        // The one record valid here, or null.
        const TKeywordRecord *Record = nullptr;
        // Up to 16 children: their characters a byte each in ascending order, the
        // lanes past the last one holding the last one again, so that a child is
        // found by comparing all lanes at once rather than by counting bits.
        std::array<quint64, 2> Packed{};
        qint32 ChildBase = 0;
        // The trie's node, whose records are all tested when several are valid.
        qint32 Source = -1;
        quint8 ChildCount = 0;
        // Any character may follow Record; else Follows[Follow] holds those that may.
        quint8 Follow = 0;
        bool FollowAll = false;
        bool SeveralRecords = false;
    };
    // Nodes[0] stands before the first character.
    std::vector<TNode> Nodes;
    // By node: the characters of the children that lead to a valid word.
    std::vector<TByteSet> ChildSets;
    // The child of Nodes[0] by character; -1 for none.
    std::array<qint32, 256> First{};
    std::vector<TByteSet> Follows;
    // Where the matcher is small enough, each node's children in a row of their
    // own, by the class of the character: a step is one load, with nothing to
    // compare. Class 0 stands for every character no child holds; a row has
    // 1 << ClassShift entries, each the child's index or -1. Empty otherwise.
    std::array<quint8, 256> Class{};
    int ClassShift = 0;
    std::vector<qint16> Steps;
    // With the step table, by node: which of AcceptSets holds the characters that
    // may follow the node's record (the empty set for a node without one), or
    // kSeveral for a node whose records are all tested.
    static constexpr quint8 kSeveral = 0xFF;
    std::vector<quint8> Accept;
    std::vector<TByteSet> AcceptSets;
    // The trie's change count when built.
    quint64 Changes = ~quint64(0);
};

// A trie of byte strings (characters above U+00FF count as 0xFF). Case folding
// touches A to Z only.
class TKeywords : public TSM_Base {
public:
    using TFreeDataEvent = std::function<void(qintptr data)>;

    TKeywords();
    // Clears, so OnFreeData is called for each record: an owner whose callback
    // refers to its own members resets the callback before they go.
    ~TKeywords() override;

    // Adds the word (lowered unless case-sensitive) for the given states. A word
    // already present in overlapping states raises EKeywords; nothing changes then.
    virtual void AddKeyword(const QString &word, bool caseSensitive, qintptr data,
                            const TByteSet &states, const TSM_CharGroup &endGroup);

    // Matches the longest valid word at the stream, forwards from the current
    // character or backwards from it towards the text start. Only words valid in
    // activeStates count. Forwards, the stream ends after the word; backwards, at
    // the word's first character; length is the word's length and start the
    // position the match began at. Without a match the stream stands one character
    // after start, length is 1 and the result null. startColumn, when asked for,
    // is the offset of start within its line.
    virtual const TKeywordRecord *Match(TCustomEdStream &stream, bool caseSensitive,
                                        const TByteSet &activeStates, qint64 &length,
                                        qint64 &start, bool forward,
                                        qint64 *startColumn = nullptr) const;

    // Match forwards for a scan that reads through a cursor; not virtual.
    const TKeywordRecord *MatchForward(TStreamCursor &cursor, bool caseSensitive,
                                       const TByteSet &activeStates) const;
    // The same with the StateFilter of activeStates, made since the trie last changed.
    const TKeywordRecord *MatchForward(TStreamCursor &cursor, bool caseSensitive, const TByteSet &activeStates,
                                       const std::vector<quint8> &filter) const;
    // What each node means in one set of active states, for a scan that meets the
    // set again and again: whether any word valid there passes through the node,
    // and which of its records are valid there.
    void StateFilter(const TByteSet &activeStates, std::vector<quint8> &filter) const;
    // The words valid in activeStates as a matcher, and the match with it; a
    // matcher made before the trie last changed is not used.
    void BuildMatcher(const TByteSet &activeStates, TKeywordMatcher &matcher) const;
    const TKeywordRecord *MatchForward(TStreamCursor &cursor, bool caseSensitive, const TByteSet &activeStates,
                                       const TKeywordMatcher &matcher) const;

    // The forward match over characters lent by pointer, by the matcher's step
    // table: whether it could tell from the characters from chars to end, which
    // it cannot for a matcher without the table or made before the trie last
    // changed, nor for a walk that reaches end. Then record is the longest word
    // valid at chars, null for none, and length its length.
    // node is the matcher's node whose one valid record it is, -1 for a record
    // found among several.
    bool MatchSteps(const char16_t *chars, const char16_t *end, bool caseSensitive, const TByteSet &activeStates,
                    const TKeywordMatcher &matcher, const TKeywordRecord *&record, qint64 &length,
                    qint32 &node) const
    {
        if (matcher.Steps.empty() || matcher.Changes != FChanges || chars >= end)
            return false;
        auto keyOf = [caseSensitive](char16_t ch) -> quint8 {
            return CharByte(caseSensitive ? ch : LowerCaseAZ(ch));
        };
        // One load a step, and whether a word ends here taken without a branch:
        // which words a walk passes differs from token to token.
        const quint8 *accept = matcher.Accept.data();
        const TByteSet *sets = matcher.AcceptSets.data();
        const qint16 *steps = matcher.Steps.data();
        const int shift = matcher.ClassShift;
        const qint64 count = end - chars;
        const TKeywordRecord *several = nullptr;
        qint32 foundNode = -1;
        qint64 foundLength = 0;
        qint64 i = 0;
        qint32 index = matcher.First[keyOf(chars[0])];
        while (index >= 0) {
            if (++i >= count)
                return false;
            const char16_t following = chars[i];
            const quint8 a = accept[index];
            if (a == TKeywordMatcher::kSeveral) [[unlikely]] {
                if (const TKeywordRecord *fit = severalFit(matcher.Nodes[size_t(index)].Source, activeStates,
                                                           following)) {
                    several = fit;
                    foundNode = -2;
                    foundLength = i;
                }
            } else {
                const bool ends = sets[a].Has(CharByte(following));
                foundNode = ends ? index : foundNode;
                foundLength = ends ? i : foundLength;
            }
            index = steps[(size_t(index) << shift) + matcher.Class[keyOf(following)]];
        }
        record = foundNode >= 0 ? matcher.Nodes[size_t(foundNode)].Record : foundNode == -2 ? several : nullptr;
        node = foundNode >= 0 ? foundNode : -1;
        length = foundLength;
        return true;
    }

    // Frees every node and record (calling OnFreeData with each record's Data) and
    // every group but the empty one, which stays id 0.
    virtual void Clear();

    // The node of the longest prefix of the word that the trie holds; null when not
    // even the first character is held.
    const TKeywordNode *FindNode(const QString &word, bool caseSensitive) const;
    // The first place from `from` on, before `before`, whose characters up to
    // end the trie holds as the start of a word, in any state: a match from
    // there reads chars[end], one past what it holds. -1 for none.
    qsizetype FirstHeldUpTo(const char16_t *chars, qsizetype from, qsizetype before, qsizetype end,
                            bool caseSensitive) const
    {
        refreshShape();
        auto keyOf = [caseSensitive](char16_t ch) { return CharByte(caseSensitive ? ch : LowerCaseAZ(ch)); };
        const quint8 last = end > 0 ? keyOf(chars[end - 1]) : 0;
        for (qsizetype at = std::max(from, end - FLongest); at < before; ++at) {
            const qsizetype count = end - at;
            // Mostly no word has the last of them where it stands.
            if (count <= 0 || !FDepthChars[size_t(count - 1)].Has(last))
                continue;
            int node = FFirstChar[keyOf(chars[at])];
            qsizetype held = node >= 0 ? 1 : 0;
            while (node >= 0 && held < count) {
                const TKeywordNode &here = FNodes[size_t(node)];
                const quint8 c = keyOf(chars[at + held]);
                if (!here.ChildChars.Has(c))
                    break;
                node = here.Children[size_t(here.ChildChars.Rank(c))];
                ++held;
            }
            if (held >= count)
                return at;
        }
        return -1;
    }

    // Whether a word valid in activeStates may start with the character: when not,
    // Match fails at once.
    bool MayStart(char16_t ch, bool caseSensitive, const TByteSet &activeStates) const
    {
        const int node = FFirstChar[CharByte(caseSensitive ? ch : LowerCaseAZ(ch))];
        return node >= 0 && FNodes[size_t(node)].Reach.Meets(activeStates);
    }

    // The case flag of the last AddKeyword.
    bool CaseSensitive() const { return FCaseSensitive; }
    TSM_CharGroupManager &Groups() { return FGroups; }
    const TSM_CharGroupManager &Groups() const { return FGroups; }
    // Grows with every change of the words; a matcher built before a change no
    // longer holds.
    quint64 Changes() const { return FChanges; }
    bool IsEmpty() const { return FRoot < 0; }

    TFreeDataEvent OnFreeData;

    QString ClassName() const override { return QStringLiteral("TKeywords"); }

protected:
    std::unique_ptr<TSM_Base> NewInstance() const override;
    void SetCaseSensitive(bool value) { FCaseSensitive = value; }
    // Makes this trie an exact copy of the source: nodes, records and group ids. Only
    // for tries whose record data are plain values, never owned objects.
    void CopyTrie(const TKeywords &source);

private:
    // StateFilter values: no valid word passes; none of the node's records is
    // valid; kOneRecord + k: record k alone is; several are.
    enum : quint8 { kNotReached = 0, kNoRecord = 1, kOneRecord = 2, kSeveralRecords = 255 };

    template <bool Filtered>
    const TKeywordRecord *matchForward(TStreamCursor &cursor, bool caseSensitive, const TByteSet &activeStates,
                                       const quint8 *filter) const;
    const TKeywordRecord *matchBackward(TStreamCursor &cursor, bool caseSensitive, const TByteSet &activeStates,
                                        qint64 &length) const;
    // The node of c on the level that starts at first, or -1.
    int findOnLevel(int first, quint8 c) const;
    static bool recordFits(const TKeywordRecord &record, const TByteSet &activeStates,
                           char16_t following);
    // The first record of the trie's node that fits.
    const TKeywordRecord *severalFit(int source, const TByteSet &activeStates, char16_t following) const;

    std::vector<TKeywordNode> FNodes;
    std::array<int, 256> FFirstChar;
    // The longest word and, by depth less one, the characters the words have
    // there, as of FShapeChanges.
    void refreshShape() const;
    mutable quint64 FShapeChanges = ~quint64(0);
    mutable qsizetype FLongest = 0;
    mutable std::vector<TByteSet> FDepthChars;
    // Counts the changes of the nodes, so that a matcher knows when it is stale.
    quint64 FChanges = 0;
    int FRoot = -1;
    bool FCaseSensitive = false;
    TSM_CharGroupManager FGroups;
};

struct TEndStyleObject {
    TSM_CharGroup EndGroup;
    TByteSet States;
    qint32 Token = 0;
};

// The scheme's word list: the trie plus every definition in the order added, in the
// letter case given, which is what its stream form carries.
class TSyntaxKeywords : public TKeywords {
public:
    struct TDefinition {
        QString Word;
        TEndStyleObject Style;
    };

    // Words are kept within the 255 bytes that the stream form can carry, so a word
    // list reads back as it was written; an empty word is not added.
    void AddKeyword(const QString &word, bool caseSensitive, qintptr data,
                    const TByteSet &states, const TSM_CharGroup &endGroup) override;
    void Clear() override;

    const std::vector<TDefinition> &Definitions() const { return FDefinitions; }

    // An exact copy, group ids and each word's letter case included, which the stream
    // form (one case flag for the whole list) cannot carry.
    void AssignWords(const TSyntaxKeywords &source);

    // i32 case flag, i32 count, per definition: short string word, end group,
    // 32-byte state set, i32 token; then an empty short string.
    void SaveToStream(QIODevice &stream) const override;
    void LoadFromStream(QIODevice &stream) override;
    QString ClassName() const override { return QStringLiteral("TSyntaxKeywords"); }

protected:
    std::unique_ptr<TSM_Base> NewInstance() const override;

private:
    std::vector<TDefinition> FDefinitions;
};
