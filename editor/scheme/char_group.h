// Character groups: 256-bit sets of byte values that say which characters may begin,
// continue or end a token; their shared store; and the parser of character
// specifications written in scheme scripts.
#pragma once

#include "editor/scheme/byte_set.h"
#include "editor/scheme/scheme_base.h"

#include <QString>

#include <memory>
#include <vector>

class TSM_CharGroup : public TSM_Base {
public:
    TSM_CharGroup() = default;
    TSM_CharGroup(const TSM_CharGroup &) = default;
    TSM_CharGroup &operator=(const TSM_CharGroup &) = default;

    TByteSet Chars;
    // When set, the group stands for the complement of Chars.
    quint8 Negate = 0;

    void Clear();
    void AddRange(int from, int to);
    void AddChar(quint8 c) { AddRange(c, c); }
    void AddChars(const TByteSet &set) { Chars.Unite(set); }
    // A character above U+00FF is tested as 0xFF.
    bool Contains(char16_t c) const { return Chars.Has(CharByte(c)) != (Negate != 0); }
    bool IsEmpty() const { return Chars.IsEmpty(); }
    bool Equals(const TSM_CharGroup &other) const
    {
        return Chars == other.Chars && Negate == other.Negate;
    }

    // 32 bytes of Chars, i32 count of extended ranges (always written 0), u8 Negate,
    // then count pairs of u16 whose low bytes a reader adds as ranges.
    void SaveToStream(QIODevice &stream) const override;
    void LoadFromStream(QIODevice &stream) override;
    QString ClassName() const override { return QStringLiteral("TSM_CharGroup"); }

protected:
    std::unique_ptr<TSM_Base> NewInstance() const override;
};

// Keeps each distinct group once; tables refer to a group by its index, the group id.
class TSM_CharGroupManager : public TSM_Base {
public:
    // The id of the first stored group equal to this one; else a copy is appended.
    int AddGroup(const TSM_CharGroup &group);
    // Raises ESyntaxEditor "Invalid Set ID (%d)" for an id outside 0 to Count() - 1.
    const TSM_CharGroup &GetGroup(int id) const;
    int Count() const { return int(FGroups.size()); }
    void Clear() { FGroups.clear(); }

    // i32 count, then each group's stream form; reading adds each through AddGroup.
    void SaveToStream(QIODevice &stream) const override;
    void LoadFromStream(QIODevice &stream) override;
    QString ClassName() const override { return QStringLiteral("TSM_CharGroupManager"); }

protected:
    std::unique_ptr<TSM_Base> NewInstance() const override;

private:
    std::vector<std::unique_ptr<TSM_CharGroup>> FGroups;
};

// Parses one character description of text, from the 1-based position, into the
// group (cleared first): a single character, a range "c-d", or a bracketed class
// that may start with "^". On return the position is the first character after it.
// A descending range raises ESyntaxEditor.
void ParseCharGroup(const QString &text, int &position, TSM_CharGroup &group);
