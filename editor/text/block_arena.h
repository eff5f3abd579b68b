// Memory for the arrays of the text's blocks. A large text built in one go
// takes its blocks' characters, style bytes and row records from big regions
// that the kernel may back with huge pages, so that the first touch of fresh
// memory costs one fault per 2 MB rather than one per 4 KB; room freed there
// serves later arrays of its kind. Every block array is allocated and freed
// through TBlockAllocator: memory of a region goes back to its region (never to
// free()), the rest to the heap, so any array may hold either kind and be
// swapped, moved or grown as any vector.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

enum class TArenaKind : int { Text, Styles, Rows };

// Whether the address sanitizer checks this build: memory mapped on its own
// must then be poisoned where it is not in use, or come from the heap.
#if defined(__SANITIZE_ADDRESS__)
#define ORV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(ORV_ADDRESS_SANITIZER)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif

// The open regions of one build, one per kind. Closing (the destructor) gives
// back each region's unused tail; a region goes when its last array is freed.
class TBlockArenas {
public:
    TBlockArenas();
    ~TBlockArenas();
    TBlockArenas(const TBlockArenas &) = delete;
    TBlockArenas &operator=(const TBlockArenas &) = delete;

    // bytes from the open region of that kind; null when no region can be had.
    void *Take(TArenaKind kind, size_t bytes);

    struct TRegion;

private:
    TRegion *FOpen[3] = {};
};

// While one lives, the block allocations of this thread come from arenas.
class TBlockArenaScope {
public:
    explicit TBlockArenaScope(TBlockArenas &arenas);
    ~TBlockArenaScope();
    TBlockArenaScope(const TBlockArenaScope &) = delete;
    TBlockArenaScope &operator=(const TBlockArenaScope &) = delete;

private:
    TBlockArenas *FPrevious;
};

void *AllocateBlockArray(TArenaKind kind, size_t bytes);
void FreeBlockArray(void *p, size_t bytes);
// Whether p lies in a region; for the memory figures and tests.
bool InBlockArena(const void *p);

template <class T>
constexpr TArenaKind ArenaKindOf()
{
    if constexpr (sizeof(T) == 1)
        return TArenaKind::Styles;
    else if constexpr (sizeof(T) == 2)
        return TArenaKind::Text;
    else
        return TArenaKind::Rows;
}

template <class T>
struct TBlockAllocator {
    using value_type = T;
    TBlockAllocator() = default;
    template <class U>
    TBlockAllocator(const TBlockAllocator<U> &) noexcept
    {
    }
    T *allocate(size_t n)
    {
        static_assert(alignof(T) <= 16);
        return static_cast<T *>(AllocateBlockArray(ArenaKindOf<T>(), n * sizeof(T)));
    }
    void deallocate(T *p, size_t n) noexcept { FreeBlockArray(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const TBlockAllocator<U> &) const noexcept
    {
        return true;
    }
};

// A block allocator whose new elements are left as the memory held them: a
// block's style bytes are written by the scan before any row counts as styled,
// so that zeroing them first would only be one more pass over cold memory.
template <class T>
struct TUninitAllocator : TBlockAllocator<T> {
    template <class U>
    struct rebind {
        using other = TUninitAllocator<U>;
    };
    TUninitAllocator() = default;
    template <class U>
    TUninitAllocator(const TUninitAllocator<U> &) noexcept
    {
    }
    template <class U>
    void construct(U *p) noexcept
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <class U, class... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};
