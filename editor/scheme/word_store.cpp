// A case-insensitive character trie of words, each carrying a code or a text.
#include "editor/scheme/word_store.h"

namespace {

// Keeps words in a trie with one node per character, folding only A to Z, so other letters must
// match exactly. Adding a word creates the missing nodes and marks the last one Terminal, which
// tells a whole word from a mere prefix. Lookups start at topNode and descend through Children.
// Parents own their nodes, while FIndex only points at top-level ones.
char16_t lowered(char16_t c)
{
    return (c >= 'A' && c <= 'Z') ? char16_t(c + ('a' - 'A')) : c;
}

} // namespace

TWordStore::TWordStore() = default;
TWordStore::~TWordStore() = default;

TWordStore::TNode *TWordStore::findOnLevel(const std::vector<std::unique_ptr<TNode>> &level,
                                           char16_t ch)
{
    for (const auto &node : level)
        if (node->Char == ch)
            return node.get();
    return nullptr;
}

const TWordStore::TNode *TWordStore::topNode(char16_t ch) const
{
    // For characters within FIndex a null entry is final: insertWord enters each new top node
    // there, so FTop need not be searched.
    if (ch < FIndex.size())
        return FIndex[ch];
    return findOnLevel(FTop, ch);
}

const TWordStore::TNode *TWordStore::findNode(QStringView word) const
{
    if (word.isEmpty())
        return nullptr;
    const TNode *node = topNode(lowered(word[0].unicode()));
    for (qsizetype i = 1; node && i < word.size(); ++i)
        node = findOnLevel(node->Children, lowered(word[i].unicode()));
    return node;
}

// The word must not be empty, or node would still be null at the Terminal test; both callers
// return early for that.
TWordStore::TNode *TWordStore::insertWord(QStringView word)
{
    std::vector<std::unique_ptr<TNode>> *level = &FTop;
    TNode *node = nullptr;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t ch = lowered(word[i].unicode());
        node = findOnLevel(*level, ch);
        if (!node) {
            // The vector may reallocate, but nodes live on the heap, so FIndex pointers stay
            // valid.
            level->push_back(std::make_unique<TNode>());
            node = level->back().get();
            node->Char = ch;
            if (i == 0 && ch < FIndex.size() && !FIndex[ch])
                FIndex[ch] = node;
        }
        level = &node->Children;
    }
    if (!node->Terminal) {
        node->Terminal = true;
        ++FCount;
    }
    return node;
}

void TWordStore::AddText(QStringView Word, const QString &Text)
{
    if (Word.isEmpty())
        return;
    TNode *node = insertWord(Word);
    node->Text = Text;
    node->HasText = true;
}

void TWordStore::AddCode(QStringView Word, int Code)
{
    if (Word.isEmpty())
        return;
    insertWord(Word)->Code = Code;
}

const QString *TWordStore::FindText(QStringView Word) const
{
    const TNode *node = findNode(Word);
    if (!node || !node->Terminal || !node->HasText)
        return nullptr;
    return &node->Text;
}

bool TWordStore::Contains(QStringView Word) const
{
    const TNode *node = findNode(Word);
    return node && node->Terminal;
}

// With "in" and "int" stored, "int+" gives the code of "int" and moves Position by 3, while "into"
// gives -1 and leaves Position alone, as both words run on into a letter.
int TWordStore::MatchLongest(QStringView Text, qsizetype &Position) const
{
    if (Position < 0 || Position >= Text.size())
        return -1;
    const TNode *node = topNode(lowered(Text[Position].unicode()));
    const TNode *accepted = nullptr;
    qsizetype acceptedEnd = Position;
    qsizetype i = Position;
    while (node) {
        ++i;
        if (node->Terminal) {
            // A word whose last character runs on into an identifier is no match.
            const bool runsOn = i < Text.size() && sym::IsIdentChar(Text[i - 1].unicode())
                                && sym::IsIdentChar(Text[i].unicode());
            if (!runsOn) {
                accepted = node;
                acceptedEnd = i;
            }
        }
        if (i >= Text.size())
            break;
        node = findOnLevel(node->Children, lowered(Text[i].unicode()));
    }
    if (!accepted)
        return -1;
    Position = acceptedEnd;
    return accepted->Code;
}

void TWordStore::Clear()
{
    FTop.clear();
    // The entries point into the nodes just freed, so they must be reset along with FTop.
    FIndex.fill(nullptr);
    FCount = 0;
}
