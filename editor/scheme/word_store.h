// A case-insensitive character trie of words, each carrying a code or a text:
// the macro and keyword stores of the scheme-script lexer.
#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <memory>
#include <vector>

class TWordStore {
public:
    TWordStore();
    ~TWordStore();
    TWordStore(const TWordStore &) = delete;
    TWordStore &operator=(const TWordStore &) = delete;

    // An empty word adds nothing. Words are lowered (A to Z only) before they are stored.
    void AddText(QStringView Word, const QString &Text);
    void AddCode(QStringView Word, int Code);

    // The text of the stored word, or nullptr when the word is not stored or has no text.
    const QString *FindText(QStringView Word) const;
    bool Contains(QStringView Word) const;

    // The code of the longest stored word that starts at Position and does not end
    // in the middle of an identifier; Position moves past it. Otherwise -1, Position kept.
    int MatchLongest(QStringView Text, qsizetype &Position) const;

    // The number of stored words.
    int Count() const { return FCount; }
    void Clear();

private:
    struct TNode {
        char16_t Char = 0;
        bool Terminal = false;
        bool HasText = false;
        int Code = -1;
        QString Text;
        // One level of the trie, in insertion order.
        std::vector<std::unique_ptr<TNode>> Children;
    };

    static TNode *findOnLevel(const std::vector<std::unique_ptr<TNode>> &level, char16_t ch);
    const TNode *topNode(char16_t ch) const;
    const TNode *findNode(QStringView word) const;
    TNode *insertWord(QStringView word);

    std::vector<std::unique_ptr<TNode>> FTop;
    // First character to its top-level node; characters above 0xFF are looked up on the level.
    std::array<TNode *, 256> FIndex{};
    int FCount = 0;
};

// Character classes of the scheme-script language: ASCII only.
namespace sym {

inline bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }
inline bool IsOctalDigit(char16_t c) { return c >= '0' && c <= '7'; }
inline bool IsHexDigit(char16_t c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline bool IsLetter(char16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool IsIdentStart(char16_t c) { return IsLetter(c) || c == '_'; }
inline bool IsIdentChar(char16_t c) { return IsIdentStart(c) || IsDigit(c); }

} // namespace sym
