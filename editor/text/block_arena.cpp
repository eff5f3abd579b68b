#include "editor/text/block_arena.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

#include <sys/mman.h>
#include <unistd.h>

#if defined(ORV_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kRegionBytes = size_t(64) << 20;
// Larger arrays are not worth a region's room; they come from the heap.
constexpr size_t kLargestTake = kRegionBytes / 16;
constexpr size_t kAlign = 16;
#if defined(ORV_ADDRESS_SANITIZER)
// Poisoned room after each array, so that an overrun is reported as on the heap.
constexpr size_t kRedZone = 32;
void Poison(const void *p, size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
void Unpoison(const void *p, size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
#else
constexpr size_t kRedZone = 0;
void Poison(const void *, size_t) {}
void Unpoison(const void *, size_t) {}
#endif

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

size_t PageBytes()
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return page;
}

thread_local TBlockArenas *tArenas = nullptr;

} // namespace

struct TBlockArenas::TRegion {
    char *Base = nullptr;
    size_t Size = 0;
    size_t Used = 0;
    size_t LiveArrays = 0;
    TArenaKind Kind = TArenaKind::Text;
    bool Open = true;
    // Live arrays touching each 2 MB chunk: a chunk none touches any more goes
    // back to the system.
    uint32_t ChunkLive[kRegionBytes / kHugePage] = {};
    // Room freed below Used, joined with its neighbours, by offset and by size:
    // new arrays of its kind take it before the heap, as the heap would reuse
    // freed arrays (an edit that grows every block moves each into what the
    // blocks before it left).
    std::map<size_t, size_t> Free;
    std::multimap<size_t, size_t> FreeBySize;
};

namespace {

using TRegion = TBlockArenas::TRegion;

// Every region by its base; a block array is freed by looking its address up.
struct TRegistry {
    std::mutex Lock;
    std::map<uintptr_t, TRegion *> Regions;
    std::atomic<size_t> Count{0};
};

TRegistry &Registry()
{
    static TRegistry *registry = new TRegistry; // outlives every static vector
    return *registry;
}

TRegion *FindRegion(TRegistry &r, const void *p)
{
    const auto at = reinterpret_cast<uintptr_t>(p);
    auto it = r.Regions.upper_bound(at);
    if (it == r.Regions.begin())
        return nullptr;
    --it;
    TRegion *region = it->second;
    return at < it->first + region->Size ? region : nullptr;
}

TRegion *OpenRegion(TRegistry &r, TArenaKind kind)
{
    // Aligned to a huge page, so that each 2 MB of it can be one.
    void *raw = mmap(nullptr, kRegionBytes + kHugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t base = RoundUp(start, kHugePage);
    if (base > start)
        munmap(raw, base - start);
    const uintptr_t end = start + kRegionBytes + kHugePage;
    if (end > base + kRegionBytes)
        munmap(reinterpret_cast<void *>(base + kRegionBytes), end - (base + kRegionBytes));
    auto *region = new TRegion;
    region->Base = reinterpret_cast<char *>(base);
    region->Size = kRegionBytes;
    region->Kind = kind;
#if defined(MADV_HUGEPAGE)
    madvise(region->Base, region->Size, MADV_HUGEPAGE);
#endif
    Poison(region->Base, region->Size);
    r.Regions.emplace(base, region);
    r.Count.fetch_add(1, std::memory_order_release);
    return region;
}

void UnmapRegion(TRegistry &r, TRegion *region)
{
    Unpoison(region->Base, region->Size);
    munmap(region->Base, region->Size);
    r.Regions.erase(reinterpret_cast<uintptr_t>(region->Base));
    r.Count.fetch_sub(1, std::memory_order_release);
    delete region;
}

// No more arrays go in: the unused tail goes back, and the region with it once
// nothing lives in it.
void CloseRegion(TRegistry &r, TRegion *region)
{
    region->Open = false;
    const size_t keep = RoundUp(region->Used, PageBytes());
    if (region->LiveArrays == 0 || keep == 0) {
        UnmapRegion(r, region);
        return;
    }
    if (keep < region->Size) {
        Unpoison(region->Base + keep, region->Size - keep);
        munmap(region->Base + keep, region->Size - keep);
        region->Size = keep;
    }
}

// An array placed at offset from in the region.
void CountArray(TRegion *region, size_t from, size_t bytes)
{
    ++region->LiveArrays;
    for (size_t c = from / kHugePage; c * kHugePage < from + bytes; ++c)
        ++region->ChunkLive[c];
    Unpoison(region->Base + from, bytes);
}

void EraseFree(TRegion *region, std::map<size_t, size_t>::iterator at)
{
    auto [first, last] = region->FreeBySize.equal_range(at->second);
    for (auto it = first; it != last; ++it) {
        if (it->second == at->first) {
            region->FreeBySize.erase(it);
            break;
        }
    }
    region->Free.erase(at);
}

void AddFree(TRegion *region, size_t from, size_t room)
{
    auto next = region->Free.lower_bound(from);
    if (next != region->Free.end() && next->first == from + room) {
        room += next->second;
        EraseFree(region, next++);
    }
    if (next != region->Free.begin()) {
        auto before = std::prev(next);
        if (before->first + before->second == from) {
            from = before->first;
            room += before->second;
            EraseFree(region, before);
        }
    }
    region->Free.emplace(from, room);
    region->FreeBySize.emplace(room, from);
}

void ReleaseArray(TRegistry &r, TRegion *region, char *p, size_t bytes)
{
    Poison(p, bytes);
    const size_t from = size_t(p - region->Base);
    const size_t to = from + bytes;
    for (size_t c = from / kHugePage; c * kHugePage < to; ++c) {
        if (--region->ChunkLive[c] == 0) {
            const size_t chunkEnd = std::min((c + 1) * kHugePage, region->Size);
            // The open region's bump has yet to pass the chunk: it is filled soon.
            if (!region->Open || chunkEnd <= region->Used)
                madvise(region->Base + c * kHugePage, chunkEnd - c * kHugePage, MADV_DONTNEED);
        }
    }
    if (--region->LiveArrays == 0 && !region->Open) {
        UnmapRegion(r, region);
        return;
    }
    AddFree(region, from, RoundUp(bytes, kAlign) + kRedZone);
}

// The smallest freed room of a region of the kind that takes bytes, or null.
void *TakeFreed(TRegistry &r, TArenaKind kind, size_t bytes)
{
    const size_t room = RoundUp(bytes, kAlign) + kRedZone;
    TRegion *best = nullptr;
    std::multimap<size_t, size_t>::iterator bestAt;
    for (auto &[base, region] : r.Regions) {
        if (region->Kind != kind || region->FreeBySize.empty())
            continue;
        auto at = region->FreeBySize.lower_bound(room);
        if (at != region->FreeBySize.end() && (!best || at->first < bestAt->first)) {
            best = region;
            bestAt = at;
        }
    }
    if (!best)
        return nullptr;
    const size_t from = bestAt->second;
    const size_t left = bestAt->first - room;
    best->FreeBySize.erase(bestAt);
    best->Free.erase(from);
    if (left > 0) {
        best->Free.emplace(from + room, left);
        best->FreeBySize.emplace(left, from + room);
    }
    CountArray(best, from, bytes);
    return best->Base + from;
}

} // namespace

TBlockArenas::TBlockArenas() = default;

TBlockArenas::~TBlockArenas()
{
    TRegistry &r = Registry();
    std::lock_guard<std::mutex> hold(r.Lock);
    for (TRegion *&region : FOpen) {
        if (region)
            CloseRegion(r, region);
        region = nullptr;
    }
}

void *TBlockArenas::Take(TArenaKind kind, size_t bytes)
{
    if (bytes == 0 || bytes > kLargestTake)
        return nullptr;
    const size_t room = RoundUp(bytes, kAlign) + kRedZone;
    TRegistry &r = Registry();
    std::lock_guard<std::mutex> hold(r.Lock);
    TRegion *&region = FOpen[int(kind)];
    if (region && region->Used + room > region->Size) {
        CloseRegion(r, region);
        region = nullptr;
    }
    if (!region && !(region = OpenRegion(r, kind)))
        return nullptr;
    const size_t from = region->Used;
    region->Used += room;
    CountArray(region, from, bytes);
    return region->Base + from;
}

TBlockArenaScope::TBlockArenaScope(TBlockArenas &arenas) : FPrevious(tArenas)
{
    tArenas = &arenas;
}

TBlockArenaScope::~TBlockArenaScope()
{
    tArenas = FPrevious;
}

void *AllocateBlockArray(TArenaKind kind, size_t bytes)
{
    if (tArenas)
        if (void *p = tArenas->Take(kind, bytes))
            return p;
    TRegistry &r = Registry();
    if (bytes > 0 && bytes <= kLargestTake && r.Count.load(std::memory_order_acquire) > 0) {
        std::lock_guard<std::mutex> hold(r.Lock);
        if (void *p = TakeFreed(r, kind, bytes))
            return p;
    }
    return ::operator new(bytes);
}

void FreeBlockArray(void *p, size_t bytes)
{
    if (!p)
        return;
    TRegistry &r = Registry();
    if (r.Count.load(std::memory_order_acquire) > 0) {
        std::lock_guard<std::mutex> hold(r.Lock);
        if (TRegion *region = FindRegion(r, p)) {
            ReleaseArray(r, region, static_cast<char *>(p), bytes);
            return;
        }
    }
    ::operator delete(p);
}

bool InBlockArena(const void *p)
{
    TRegistry &r = Registry();
    if (r.Count.load(std::memory_order_acquire) == 0)
        return false;
    std::lock_guard<std::mutex> hold(r.Lock);
    return FindRegion(r, p) != nullptr;
}
