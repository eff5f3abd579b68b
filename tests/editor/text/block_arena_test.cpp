#include "editor/text/block_arena.h"

#include "editor/text/row_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// An array filled with a pattern of its own, which must survive what happens
// to the arrays around it.
void Fill(TBlockText &v, size_t n, int seed)
{
    v.resize(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = char16_t(seed * 7 + int(i));
}

bool Holds(const TBlockText &v, size_t n, int seed)
{
    if (v.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (v[i] != char16_t(seed * 7 + int(i)))
            return false;
    return true;
}

} // namespace

TEST(BlockArena, ArraysComeFromArenasOnlyInsideAScope)
{
    TBlockText before;
    before.reserve(100);
    EXPECT_FALSE(InBlockArena(before.data()));
    const void *held = nullptr;
    {
        TBlockArenas arenas;
        TBlockText text;
        TStyleBytes styles;
        TBlockRecords rows;
        {
            TBlockArenaScope scope(arenas);
            text.reserve(100);
            styles.reserve(100);
            rows.reserve(10);
        }
        TBlockText after;
        after.reserve(100);
        EXPECT_TRUE(InBlockArena(text.data()));
        EXPECT_TRUE(InBlockArena(styles.data()));
        EXPECT_TRUE(InBlockArena(rows.data()));
        EXPECT_FALSE(InBlockArena(after.data()));
        held = text.data();
    }
    // The last array gone, its region went with it.
    EXPECT_FALSE(InBlockArena(held));
}

TEST(BlockArena, ArraysOutliveTheirArenasAndMoveAsVectors)
{
    std::vector<TBlockText> arrays(600);
    std::vector<size_t> sizes(arrays.size());
    std::mt19937 rng(7);
    {
        TBlockArenas arenas;
        TBlockArenaScope scope(arenas);
        for (size_t k = 0; k < arrays.size(); ++k) {
            sizes[k] = 1 + rng() % 8000;
            arrays[k].reserve(sizes[k]);
            Fill(arrays[k], sizes[k], int(k));
        }
    }
    const void *first = arrays[0].data();
    ASSERT_TRUE(InBlockArena(first));
    // Each kind of change a block's array sees: growth (to the heap), a swap
    // with a heap array, a move, a copy, shrinking and freeing, in any order.
    for (size_t k = 0; k < arrays.size(); ++k) {
        switch (k % 6) {
        case 0:
            sizes[k] += 5000;
            Fill(arrays[k], sizes[k], int(k));
            break;
        case 1: {
            TBlockText heap;
            Fill(heap, 10, int(k));
            heap.swap(arrays[k]);
            EXPECT_TRUE(Holds(heap, sizes[k], int(k)));
            sizes[k] = 10;
            break;
        }
        case 2: {
            TBlockText moved = std::move(arrays[k]);
            arrays[k] = TBlockText(moved.begin(), moved.end());
            break;
        }
        case 3:
            arrays[k].resize(sizes[k] / 2);
            arrays[k].shrink_to_fit();
            sizes[k] /= 2;
            break;
        case 4:
            arrays[k] = TBlockText();
            sizes[k] = 0;
            break;
        default:
            break;
        }
    }
    for (size_t k = 0; k < arrays.size(); ++k)
        ASSERT_TRUE(Holds(arrays[k], sizes[k], int(k))) << k;
    std::vector<size_t> order(arrays.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::shuffle(order.begin(), order.end(), rng);
    for (size_t k : order) {
        arrays[k] = TBlockText();
        if (k % 50 != 0)
            continue;
        for (size_t j : order) {
            if (!arrays[j].empty()) {
                ASSERT_TRUE(Holds(arrays[j], sizes[j], int(j))) << j;
            }
        }
    }
    EXPECT_FALSE(InBlockArena(first));
}

TEST(BlockArena, FreedRoomServesNewArraysOfItsKind)
{
    TBlockText first, second, third;
    TStyleBytes styles;
    {
        TBlockArenas arenas;
        TBlockArenaScope scope(arenas);
        first.reserve(1000);
        second.reserve(1000);
        third.reserve(1000);
        styles.reserve(1000);
    }
    const char16_t *firstAt = first.data();
    Fill(second, 1000, 2);
    first = TBlockText();
    third = TBlockText();
    // Smaller, it goes where the first was; neighbours' room joins, so one as
    // large as both fits where the second stood with the third.
    TBlockText smaller;
    smaller.reserve(800);
    EXPECT_EQ(smaller.data(), firstAt);
    second = TBlockText();
    TBlockText joined;
    joined.reserve(1900);
    EXPECT_TRUE(InBlockArena(joined.data()));
    // Larger than any room left, and of another kind: the heap.
    TBlockText larger;
    larger.reserve(10000);
    EXPECT_FALSE(InBlockArena(larger.data()));
    TBlockRecords rows;
    rows.reserve(10);
    EXPECT_FALSE(InBlockArena(rows.data()));
    Fill(smaller, 800, 5);
    Fill(joined, 1900, 6);
    EXPECT_TRUE(Holds(smaller, 800, 5));
    EXPECT_TRUE(Holds(joined, 1900, 6));
}

TEST(BlockArena, AFullRegionIsFollowedByANewOne)
{
    // More than a region holds, reserved but not written: address room only.
    std::vector<TBlockText> arrays(9000);
    {
        TBlockArenas arenas;
        TBlockArenaScope scope(arenas);
        for (TBlockText &a : arrays)
            a.reserve(8192);
    }
    std::vector<std::pair<const char16_t *, const char16_t *>> spans;
    for (const TBlockText &a : arrays) {
        EXPECT_TRUE(InBlockArena(a.data()));
        spans.emplace_back(a.data(), a.data() + a.capacity());
    }
    std::sort(spans.begin(), spans.end());
    for (size_t k = 1; k < spans.size(); ++k)
        ASSERT_LE(spans[k - 1].second, spans[k].first);
    // Arrays freed while others of their chunks live keep the others whole.
    for (size_t k = 0; k < arrays.size(); k += 3) {
        arrays[k].resize(8192);
        std::fill(arrays[k].begin(), arrays[k].end(), char16_t(k));
    }
    for (size_t k = 1; k < arrays.size(); k += 3)
        arrays[k] = TBlockText();
    for (size_t k = 0; k < arrays.size(); k += 3)
        ASSERT_TRUE(std::all_of(arrays[k].begin(), arrays[k].end(), [k](char16_t c) { return c == char16_t(k); }));
    arrays.clear();
    for (const auto &s : spans)
        EXPECT_FALSE(InBlockArena(s.first));
}

#if defined(__SANITIZE_ADDRESS__)
TEST(BlockArenaDeathTest, AnOverrunOfAnArenaArrayIsReported)
{
    TBlockArenas arenas;
    TBlockText text;
    {
        TBlockArenaScope scope(arenas);
        text.reserve(40);
    }
    text.resize(40);
    volatile const char16_t *p = text.data();
    EXPECT_DEATH((void)p[40], "AddressSanitizer");
}
#endif
