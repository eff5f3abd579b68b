/*
 * Reads a list of files on several threads and gives each a verdict on whether it may hold a to-do
 * comment. The constructor starts the threads, read takes indexes from a shared counter, and Page
 * blocks until the verdict for its index is stored in that file's atomic slot.
 */
#include "tools/todo/todo_page_reader.h"

#include "platform/text_codec.h"
#include "platform/whole_file.h"
#include "tools/todo/todo_item.h"

#include <QThread>

#include <algorithm>
#include <cstring>

namespace orv {

bool PageMayHoldTodoComments(const QByteArray &bytes)
{
    // UTF-16 puts a zero byte beside each ASCII character, which the byte search below would not
    // match, so such a page is decoded first.
    if (bytes.size() % 2 == 0 && (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")))
        return MayHoldTodoComments(DecodeText(bytes).text);
    const char *data = bytes.constData();
    const char *end = data + bytes.size();
    const auto word = [](const char *at, const char *word) {
        for (int i = 0; i < 5; ++i)
            if ((at[i] >= 'A' && at[i] <= 'Z' ? at[i] + ('a' - 'A') : at[i]) != word[i])
                return false;
        return true;
    };
    // "!" is rare in a page beside "<", and a one-byte search is the fast one.
    for (const char *p = data + (bytes.isEmpty() ? 0 : 1); p < end;) {
        p = static_cast<const char *>(std::memchr(p, '!', size_t(end - p)));
        if (!p)
            return false;
        // Nine bytes are the "!", two hyphens, a blank and the five-byte word; the length test
        // keeps word from reading past the end.
        if (p[-1] == '<' && end - p >= 9 && p[1] == '-' && p[2] == '-' && p[3] == ' ' &&
            (word(p + 4, "todo ") || word(p + 4, "done ")))
            return true;
        ++p;
    }
    return false;
}

TTodoPageReader::TTodoPageReader(const QStringList &names, int readers)
    : FNames(names), FPages(std::make_unique<std::atomic<int>[]>(size_t(names.size())))
{
    if (readers <= 0)
        readers = std::clamp(QThread::idealThreadCount(), 1, MaxReaders);
    // Three names and 8 readers start 3 threads; an empty list starts none.
    readers = int(std::min<qsizetype>(readers, names.size()));
    FReaders.reserve(size_t(readers));
    for (int i = 0; i < readers; ++i)
        FReaders.emplace_back([this] { read(); });
}

TTodoPageReader::~TTodoPageReader()
{
    // A reader finishes its current page before it sees the flag. Pages not yet taken get no
    // verdict, so no Page call may still be waiting.
    FStop = true;
    for (std::thread &reader : FReaders)
        reader.join();
}

TTodoPageReader::TPage TTodoPageReader::Page(qsizetype index) const
{
    std::atomic<int> &page = FPages[size_t(index)];
    page.wait(Waiting, std::memory_order_acquire);
    return TPage(page.load(std::memory_order_acquire));
}

void TTodoPageReader::read()
{
    // One buffer from page to page: a fresh one for each would cost the faults of
    // its memory every time.
    QByteArray bytes;
    for (;;) {
        // Each index goes to one reader. Relaxed order is enough because the counter carries no
        // data; the verdict has its own release and acquire pair.
        const qsizetype index = FNext.fetch_add(1, std::memory_order_relaxed);
        if (index >= FNames.size() || FStop.load(std::memory_order_relaxed))
            return;
        const QString &name = FNames[index];
        TPage verdict = MayHold;
        try {
            // The kind of failure is told by comparing message texts, so both calls need the same
            // name and limit.
            const QString problem = ReadWholeFileInto(name, ReaderPageLimit, bytes);
            if (problem.isEmpty())
                verdict = PageMayHoldTodoComments(bytes) ? MayHold : NoComment;
            else
                verdict = problem == TooLargeText(name, ReaderPageLimit) ? Large : Unreadable;
        } catch (...) {
            // No memory for the page here: the list's thread reads it as it would alone.
            verdict = Large;
        }
        // Failures and exceptions reach this store too; a slot left unset would keep Page waiting
        // forever.
        std::atomic<int> &page = FPages[size_t(index)];
        page.store(verdict, std::memory_order_release);
        page.notify_all();
    }
}

} // namespace orv
