// A set of the byte values 0 to 255: character groups, tokenizer states, trie reach.
#pragma once

#include <QtGlobal>

#include <array>
#include <bit>
#include <cstring>
#include <initializer_list>

// A character above U+00FF is looked up as 0xFF in every 256-entry table.
constexpr quint8 CharByte(char16_t c)
{
    return c > 0xFF ? quint8(0xFF) : quint8(c);
}

class TByteSet {
public:
    // Stream layout: value k is bit (k and 7) of byte (k shr 3).
    using Bytes = std::array<quint8, 32>;

    TByteSet() = default;
    TByteSet(std::initializer_list<int> values)
    {
        for (int v : values)
            Include(quint8(v));
    }
    static TByteSet FromBytes(const Bytes &bytes)
    {
        TByteSet s;
        s.FBits = bytes;
        return s;
    }
    static TByteSet Full()
    {
        TByteSet s;
        s.FBits.fill(0xFF);
        return s;
    }

    const Bytes &ToBytes() const { return FBits; }

    bool Has(quint8 v) const { return FBits[v >> 3] & (1u << (v & 7)); }
    void Include(quint8 v) { FBits[v >> 3] |= quint8(1u << (v & 7)); }
    void Exclude(quint8 v) { FBits[v >> 3] &= quint8(~(1u << (v & 7))); }
    void IncludeRange(int from, int to)
    {
        for (int v = qMax(from, 0); v <= qMin(to, 255); ++v)
            Include(quint8(v));
    }
    // Word by word: a scan changes its state set on most tokens.
    void Unite(const TByteSet &other)
    {
        quint64 a[4], b[4];
        std::memcpy(a, FBits.data(), 32);
        std::memcpy(b, other.FBits.data(), 32);
        for (int i = 0; i < 4; ++i)
            a[i] |= b[i];
        std::memcpy(FBits.data(), a, 32);
    }
    void Subtract(const TByteSet &other)
    {
        quint64 a[4], b[4];
        std::memcpy(a, FBits.data(), 32);
        std::memcpy(b, other.FBits.data(), 32);
        for (int i = 0; i < 4; ++i)
            a[i] &= ~b[i];
        std::memcpy(FBits.data(), a, 32);
    }
    void Clear() { FBits.fill(0); }

    // True when the two sets share a value; the tries test this on every step.
    bool Meets(const TByteSet &other) const
    {
        quint64 a[4], b[4];
        std::memcpy(a, FBits.data(), 32);
        std::memcpy(b, other.FBits.data(), 32);
        return ((a[0] & b[0]) | (a[1] & b[1]) | (a[2] & b[2]) | (a[3] & b[3])) != 0;
    }
    // How many values of the set lie below v: a value's place among the set's
    // values in ascending order.
    int Rank(quint8 v) const
    {
        const int word = v >> 6;
        int count = bitCount(wordAt(word) & ((quint64(1) << (v & 63)) - 1));
        for (int i = 0; i < word; ++i)
            count += bitCount(wordAt(i));
        return count;
    }
    // Calls fn with each value of the set in ascending order, stepping from one
    // to the next rather than testing all 256.
    template <class Fn>
    void ForEach(Fn fn) const
    {
        for (int i = 0; i < 4; ++i)
            for (quint64 w = wordAt(i); w; w &= w - 1)
                fn(quint8(i * 64 + std::countr_zero(w)));
    }
    bool IsEmpty() const
    {
        quint64 a[4];
        std::memcpy(a, FBits.data(), 32);
        return (a[0] | a[1] | a[2] | a[3]) == 0;
    }

    // Word by word, without a call: scans compare state sets at every row end.
    bool operator==(const TByteSet &other) const
    {
        quint64 a[4], b[4];
        std::memcpy(a, FBits.data(), 32);
        std::memcpy(b, other.FBits.data(), 32);
        return ((a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3])) == 0;
    }

private:
    // Without a popcount instruction in the target, std::popcount is a library
    // call: the bit trick is cheaper.
    quint64 wordAt(int i) const
    {
        quint64 w;
        std::memcpy(&w, FBits.data() + 8 * i, 8);
        return w;
    }
    static int bitCount(quint64 x)
    {
        x = x - ((x >> 1) & 0x5555555555555555ull);
        x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        return int((x * 0x0101010101010101ull) >> 56);
    }

    Bytes FBits{};
};
