// The pages of a to-do scan read ahead of the list on a few threads of their own.
// Each page's bytes are read and quick-tested there, so only the pages that may
// hold a to-do comment go on to be loaded, on the list's thread, in the pages'
// order. The reading is the kernel copying file pages: one thread cannot keep up
// with the disk cache.
#pragma once

#include <QByteArray>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace orv {

// Whether a page's bytes may hold a to-do comment: a comment's start is the same
// ASCII bytes in UTF-8 and in Windows-1252, and no other byte of either text is
// ASCII, so only a page in UTF-16 (its BOM and an even size) is decoded for it.
bool PageMayHoldTodoComments(const QByteArray &bytes);

class TTodoPageReader {
public:
    enum TPage {
        Waiting = 0,
        // Not read: the list names it among the files left out.
        Unreadable,
        NoComment,
        MayHold,
        // Larger than a reader reads: the list's thread reads it itself, so the
        // readers together never hold more than a few small pages.
        Large,
    };
    // Pages larger than this are left to the list's thread.
    static constexpr qint64 ReaderPageLimit = qint64(16) << 20;
    static constexpr int MaxReaders = 8;

    // Starts reading the pages, in their order, on up to readers threads (0: one
    // a core the program may use, at most MaxReaders).
    explicit TTodoPageReader(const QStringList &names, int readers = 0);
    // Lets the readers finish their current page and waits for them.
    ~TTodoPageReader();
    TTodoPageReader(const TTodoPageReader &) = delete;
    TTodoPageReader &operator=(const TTodoPageReader &) = delete;

    // The page's answer; blocks (no spinning) until a reader has it.
    TPage Page(qsizetype index) const;
    int Readers() const { return int(FReaders.size()); }

private:
    void read();

    const QStringList FNames;
    const std::unique_ptr<std::atomic<int>[]> FPages;
    std::atomic<qsizetype> FNext{0};
    std::atomic<bool> FStop{false};
    std::vector<std::thread> FReaders;
};

} // namespace orv
