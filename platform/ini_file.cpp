// A settings file with profile-file semantics, shared by the program and its modules.
#include "platform/ini_file.h"

#include "platform/delphi_format.h"
#include "platform/file_replacement.h"
#include "platform/hex_digit.h"
#include "platform/text_codec.h"
#include "platform/scope_exit.h"
#include "platform/translation.h"
#include "platform/whole_file.h"
#include "platform/write_failure.h"

#include <QFile>
#include <QSet>

#include <bit>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv {

namespace {

// The one definition of a blank around names and values, for the parser and
// for the names callers pass: space and TAB, nothing else. A name with another
// white space character at its edge keeps it, both when listed and looked up.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

QString trimBlanks(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == QLatin1Char(' ') || s[b] == QLatin1Char('\t')))
        ++b;
    while (e > b && (s[e - 1] == QLatin1Char(' ') || s[e - 1] == QLatin1Char('\t')))
        --e;
    return s.mid(b, e - b);
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

bool isAsciiBytes(const char *p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return false;
    return true;
}

bool isAsciiString(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The key of an ASCII name, "a" and the name in lower case, in one allocation:
// a section of many keys is read in the time of its text. The name comes as
// characters or, straight from the file, as its bytes.
template <typename Name>
void putAsciiKey(QChar *out, const Name &name)
{
    *out++ = u'a';
    for (const auto c : name)
        *out++ = QChar(lowerAscii(char(QChar(c).unicode())));
}

template <typename Name>
QString asciiKey(const Name &name)
{
    QString key(name.size() + 1, Qt::Uninitialized);
    putAsciiKey(key.data(), name);
    return key;
}

QString fromWindows1252(const char *p, qsizetype n)
{
    QString s(n, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(s.data());
    for (qsizetype i = 0; i < n; ++i)
        out[i] = Windows1252Char(static_cast<unsigned char>(p[i]));
    return s;
}

// The bytes as the parser sees them: UTF-8, or Windows-1252 when the whole text
// is no valid UTF-8. The verdict is taken once per operation, and only when a
// name or value with bytes above 0x7F must be decoded.
class IniText {
public:
    IniText(const char *data, qsizetype size, int utf8 = -1) : FData(data), FSize(size), FUtf8(utf8) {}

    const char *data() const { return FData; }
    qsizetype size() const { return FSize; }

    bool utf8() const
    {
        if (FUtf8 < 0)
            FUtf8 = IsValidUtf8(FData, FSize) ? 1 : 0;
        return FUtf8 == 1;
    }

    QString decode(qsizetype b, qsizetype e) const
    {
        const char *p = FData + b;
        const qsizetype n = e - b;
        if (isAsciiBytes(p, n))
            return QString::fromLatin1(p, n);
        return utf8() ? DecodeUtf8(p, n) : fromWindows1252(p, n);
    }

private:
    const char *FData;
    qsizetype FSize;
    mutable int FUtf8;
};

enum class LineKind { Blank, Comment, Section, Key, Bad };

struct Line {
    qsizetype begin = 0, end = 0, next = 0; // end: before the line break
    LineKind kind = LineKind::Blank;
    qsizetype nameBegin = 0, nameEnd = 0;   // section or key name, blanks trimmed
    qsizetype eq = 0;                       // the "=" of a key line
    qsizetype valueBegin = 0, valueEnd = 0; // blanks trimmed
};

void trimRange(const char *d, qsizetype &b, qsizetype &e)
{
    while (b < e && isBlank(d[b]))
        ++b;
    while (e > b && isBlank(d[e - 1]))
        --e;
}

void classify(const char *d, Line &l)
{
    qsizetype p = l.begin;
    const qsizetype e = l.end;
    while (p < e && isBlank(d[p]))
        ++p;
    if (p == e) {
        l.kind = LineKind::Blank;
        return;
    }
    if (d[p] == ';') {
        l.kind = LineKind::Comment;
        return;
    }
    if (d[p] == '[') {
        const void *rb = std::memchr(d + p + 1, ']', size_t(e - p - 1));
        if (!rb) {
            l.kind = LineKind::Bad;
            return;
        }
        l.nameBegin = p + 1;
        l.nameEnd = static_cast<const char *>(rb) - d;
        trimRange(d, l.nameBegin, l.nameEnd);
        l.kind = LineKind::Section;
        return;
    }
    const void *eq = std::memchr(d + p, '=', size_t(e - p));
    if (!eq) {
        l.kind = LineKind::Bad;
        return;
    }
    l.eq = static_cast<const char *>(eq) - d;
    l.nameBegin = p;
    l.nameEnd = l.eq;
    trimRange(d, l.nameBegin, l.nameEnd);
    if (l.nameBegin == l.nameEnd) {
        l.kind = LineKind::Bad;
        return;
    }
    l.valueBegin = l.eq + 1;
    l.valueEnd = e;
    trimRange(d, l.valueBegin, l.valueEnd);
    l.kind = LineKind::Key;
}

// The line starting at pos; CR LF, LF and a lone CR all end a line.
Line lineAt(const IniText &t, qsizetype pos)
{
    const char *d = t.data();
    const qsizetype n = t.size();
    Line l;
    l.begin = pos;
    const void *nl = std::memchr(d + pos, '\n', size_t(n - pos));
    const qsizetype limit = nl ? static_cast<const char *>(nl) - d : n;
    const void *cr = std::memchr(d + pos, '\r', size_t(limit - pos));
    if (cr) {
        l.end = static_cast<const char *>(cr) - d;
        l.next = (l.end + 1 < n && d[l.end + 1] == '\n') ? l.end + 2 : l.end + 1;
    } else if (nl) {
        l.end = limit;
        l.next = limit + 1;
    } else {
        l.end = n;
        l.next = n;
    }
    classify(d, l);
    return l;
}

// The next section header at or after the line start pos. Jumps from "[" to "["
// instead of walking every line, which keeps a read cheap on a large file.
bool nextHeader(const IniText &t, qsizetype pos, Line &out)
{
    const char *d = t.data();
    const qsizetype n = t.size();
    while (pos < n) {
        const void *q = std::memchr(d + pos, '[', size_t(n - pos));
        if (!q)
            return false;
        const qsizetype i = static_cast<const char *>(q) - d;
        qsizetype j = i;
        while (j > pos && isBlank(d[j - 1]))
            --j;
        if (j == 0 || d[j - 1] == '\n' || d[j - 1] == '\r') {
            Line l = lineAt(t, j);
            if (l.kind == LineKind::Section) {
                out = l;
                return true;
            }
            pos = l.next;
            continue;
        }
        pos = i + 1;
    }
    return false;
}

// A section or key name as asked for. ASCII names compare by ASCII rules and
// other names by Unicode case folding; an ASCII and a non-ASCII name never match.
struct IniName {
    explicit IniName(const QString &name) : text(trimBlanks(name)), ascii(isAsciiString(text))
    {
        if (ascii)
            bytes = text.toLatin1();
    }
    QString text;
    bool ascii;
    QByteArray bytes;
};

bool matches(const IniText &t, qsizetype b, qsizetype e, const IniName &name)
{
    const char *p = t.data() + b;
    const qsizetype n = e - b;
    if (name.ascii) {
        if (n != name.bytes.size())
            return false;
        const char *q = name.bytes.constData();
        for (qsizetype i = 0; i < n; ++i) {
            if (p[i] == q[i])
                continue;
            if (static_cast<unsigned char>(p[i]) >= 0x80 || lowerAscii(p[i]) != lowerAscii(q[i]))
                return false;
        }
        return true;
    }
    if (isAsciiBytes(p, n))
        return false;
    return QString::compare(t.decode(b, e), name.text, Qt::CaseInsensitive) == 0;
}

// Names are the same when both are ASCII or both are not, and they are equal
// without regard to case (simple folding, code point by code point). Equal
// names have equal keys, so a set of keys finds a repeat without comparing each
// name with every one before it.
QString nameKey(const QString &name)
{
    if (isAsciiString(name))
        return asciiKey(name);
    QList<uint> points = name.toUcs4();
    for (uint &p : points)
        p = QChar::toCaseFolded(p);
    return QLatin1Char('u') + QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), points.size());
}

// The section headers of a text, found once: a read goes straight to the
// sections of its name instead of scanning the file. Offsets fit 32 bits, as a
// text read is at most kOwnFileReadLimit bytes (half again for a converted UTF-16 file).
struct HeaderIndex {
    struct Entry {
        quint32 line; // where the header line starts
        quint32 key;  // nameIndexKey of its name
    };
    std::vector<Entry> entries;
};

// A filter for names that may match: odd, from the lower-case bytes, for an
// ASCII name; 0 for any other, which only matches() can compare.
quint32 asciiIndexKey(const char *p, qsizetype n)
{
    quint32 h = 2166136261u;
    for (qsizetype i = 0; i < n; ++i)
        h = (h ^ static_cast<unsigned char>(lowerAscii(p[i]))) * 16777619u;
    return h | 1u;
}

quint32 nameIndexKey(const IniText &t, const Line &header)
{
    const char *p = t.data() + header.nameBegin;
    const qsizetype n = header.nameEnd - header.nameBegin;
    return isAsciiBytes(p, n) ? asciiIndexKey(p, n) : 0;
}

quint32 nameIndexKey(const IniName &name)
{
    return name.ascii ? asciiIndexKey(name.bytes.constData(), name.bytes.size()) : 0;
}

// Calls f(header line) for each section header in file order, or only for those
// of the name when one is given, until f returns false.
template <typename F>
void forEachHeader(const IniText &t, const HeaderIndex *index, const IniName *name, F f)
{
    if (!index) {
        Line h;
        for (bool have = nextHeader(t, 0, h); have; have = nextHeader(t, h.next, h))
            if ((!name || matches(t, h.nameBegin, h.nameEnd, *name)) && !f(h))
                return;
        return;
    }
    const quint32 key = name ? nameIndexKey(*name) : 0;
    for (const HeaderIndex::Entry &e : index->entries) {
        if (name && e.key != key)
            continue;
        const Line h = lineAt(t, e.line);
        if ((!name || matches(t, h.nameBegin, h.nameEnd, *name)) && !f(h))
            return;
    }
}

// Calls f(line) for each key line of every section of that name, in file order,
// until f returns false.
template <typename F>
void forEachKeyLine(const IniText &t, const HeaderIndex *index, const IniName &section, F f)
{
    if (index) {
        forEachHeader(t, index, &section, [&](const Line &h) {
            for (qsizetype p = h.next; p < t.size();) {
                const Line l = lineAt(t, p);
                if (l.kind == LineKind::Section)
                    break;
                if (l.kind == LineKind::Key && !f(l))
                    return false;
                p = l.next;
            }
            return true;
        });
        return;
    }
    // Without an index the walk over one section's lines finds the next header.
    Line h;
    bool have = nextHeader(t, 0, h);
    while (have) {
        if (!matches(t, h.nameBegin, h.nameEnd, section)) {
            have = nextHeader(t, h.next, h);
            continue;
        }
        have = false;
        for (qsizetype p = h.next; p < t.size();) {
            Line l = lineAt(t, p);
            if (l.kind == LineKind::Section) {
                h = l;
                have = true;
                break;
            }
            if (l.kind == LineKind::Key && !f(l))
                return;
            p = l.next;
        }
    }
}

template <typename F>
void forEachKeyLine(const IniText &t, const IniName &section, F f)
{
    forEachKeyLine(t, nullptr, section, f);
}

// The first CR or LF at or after q, or n: where a line ends, as lineAt finds it.
qsizetype lineEndFrom(const char *d, qsizetype q, qsizetype n)
{
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    for (; q + 16 <= n; q += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + q));
        if (const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))))
            return q + std::countr_zero(unsigned(mask));
    }
#endif
    while (q < n && d[q] != '\n' && d[q] != '\r')
        ++q;
    return q;
}

// Whether the bytes at p begin with the ASCII name, by the rule of matches().
bool startsWithAsciiName(const char *p, const QByteArray &name)
{
    for (qsizetype i = 0; i < name.size(); ++i)
        if (p[i] != name[i] && (static_cast<unsigned char>(p[i]) >= 0x80 || lowerAscii(p[i]) != lowerAscii(name[i])))
            return false;
    return true;
}

// The key line of that name among the lines from pos to the next header. A line
// is parsed only when its first bytes may be the name: a look-up in a section of
// many keys costs little more than finding their line ends.
bool findInSection(const IniText &t, qsizetype pos, const IniName &ident, Line &found)
{
    const char *d = t.data();
    const qsizetype n = t.size();
    const qsizetype length = ident.bytes.size();
    const bool quick = ident.ascii && length > 0;
    while (pos < n) {
        qsizetype q = pos;
        while (q < n && isBlank(d[q]))
            ++q;
        if (quick && q < n && d[q] != '[' && (n - q < length || !startsWithAsciiName(d + q, ident.bytes))) {
            // No key of that name: on to the next line.
            q = lineEndFrom(d, q, n);
            if (q == n)
                return false;
            pos = (d[q] == '\r' && q + 1 < n && d[q + 1] == '\n') ? q + 2 : q + 1;
            continue;
        }
        const Line l = lineAt(t, pos);
        if (l.kind == LineKind::Section)
            return false;
        if (l.kind == LineKind::Key && matches(t, l.nameBegin, l.nameEnd, ident)) {
            found = l;
            return true;
        }
        pos = l.next;
    }
    return false;
}

bool findKey(const IniText &t, const HeaderIndex *index, const IniName &section, const IniName &ident, Line &found)
{
    bool ok = false;
    forEachHeader(t, index, &section, [&](const Line &h) {
        ok = findInSection(t, h.next, ident, found);
        return !ok;
    });
    return ok;
}

bool findKey(const IniText &t, const IniName &section, const IniName &ident, Line &found)
{
    return findKey(t, nullptr, section, ident, found);
}

QString valueOf(const IniText &t, const Line &l)
{
    qsizetype b = l.valueBegin, e = l.valueEnd;
    const char *d = t.data();
    if (e - b >= 2 && (d[b] == '"' || d[b] == '\'') && d[e - 1] == d[b]) {
        ++b;
        --e;
    }
    // No more bytes than can make up MaxValueLength characters are decoded.
    e = std::min(e, b + qsizetype(TIniFile::MaxValueLength) * 3 + 4);
    QString v = t.decode(b, e);
    if (v.size() > TIniFile::MaxValueLength) {
        v.truncate(TIniFile::MaxValueLength);
        if (v.back().isHighSurrogate())
            v.chop(1);
    }
    return v;
}

bool hasUtf8Bom(const char *p, qsizetype n)
{
    return n >= 3 && p[0] == '\xEF' && p[1] == '\xBB' && p[2] == '\xBF';
}

bool hasUtf16Bom(const char *p, qsizetype n)
{
    return n >= 2 && n % 2 == 0
           && ((p[0] == '\xFF' && p[1] == '\xFE') || (p[0] == '\xFE' && p[1] == '\xFF'));
}

// What the reads of a kept copy share, made at the first of them: the text as
// the parser sees it (a UTF-16 file converted) and where its sections start.
struct ParsedCopy {
    QByteArray converted;
    IniText text{nullptr, 0, 1};
    HeaderIndex headers;
    bool indexed = false;
};

// Past this many sections a file is no settings file; it is read by scanning,
// without an index that could outgrow the file.
constexpr size_t kMaxIndexedSections = size_t(1) << 20;

std::unique_ptr<ParsedCopy> parseCopy(const char *p, qsizetype n)
{
    auto parsed = std::make_unique<ParsedCopy>();
    if (hasUtf8Bom(p, n)) {
        p += 3;
        n -= 3;
    } else if (hasUtf16Bom(p, n)) {
        parsed->converted = DecodeText(QByteArray::fromRawData(p, n)).text.toUtf8();
        p = parsed->converted.constData();
        n = parsed->converted.size();
    }
    // The verdict is taken now: the text is shared by readers on any thread.
    parsed->text = IniText(p, n, (!parsed->converted.isNull() || IsValidUtf8(p, n)) ? 1 : 0);
    std::vector<HeaderIndex::Entry> &entries = parsed->headers.entries;
    Line h;
    for (bool have = nextHeader(parsed->text, 0, h); have; have = nextHeader(parsed->text, h.next, h)) {
        if (entries.size() == kMaxIndexedSections) {
            std::vector<HeaderIndex::Entry>().swap(entries);
            return parsed;
        }
        entries.push_back({quint32(h.begin), nameIndexKey(parsed->text, h)});
    }
    entries.shrink_to_fit();
    parsed->indexed = true;
    return parsed;
}

// A private copy of a file's bytes, read with read(): a mapping would fault
// (SIGBUS) when another program cuts the file short while it is read. Copies
// stay for the files read most recently and are used again only while the file
// is the same one, unchanged (device, inode, size, modification and change
// times), and only when it was last changed well before the copy was taken, so
// that a rewrite within the file system's time resolution cannot go unseen.
class FileCopy {
public:
    FileCopy(const QByteArray &path, const struct stat &st, QByteArray bytes, bool settled)
        : FPath(path), FStat(st), FBytes(std::move(bytes)), FSettled(settled) {}

    bool isFor(const QByteArray &path) const { return path == FPath; }
    bool reusableFor(const struct stat &st) const
    {
        return FSettled && st.st_dev == FStat.st_dev && st.st_ino == FStat.st_ino && st.st_size == FStat.st_size
               && sameTime(st.st_mtim, FStat.st_mtim) && sameTime(st.st_ctim, FStat.st_ctim);
    }
    const char *data() const { return FBytes.constData(); }
    qsizetype size() const { return FBytes.size(); }
    const QByteArray &bytes() const { return FBytes; }
    // Only a copy that may be kept is parsed for its readers to share.
    const ParsedCopy *parsed() const
    {
        if (!FSettled)
            return nullptr;
        std::call_once(FParseOnce, [this] { FParsed = parseCopy(data(), size()); });
        return FParsed.get();
    }

private:
    static bool sameTime(const timespec &a, const timespec &b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

    QByteArray FPath;
    struct stat FStat;
    QByteArray FBytes;
    bool FSettled;
    mutable std::once_flag FParseOnce;
    mutable std::unique_ptr<ParsedCopy> FParsed;
};

// What is no regular file (a FIFO, socket, device or folder) reads as empty,
// and is never opened, so that a read cannot block.
bool regularFile(const QByteArray &path, struct stat &st)
{
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// A settings file is the program's own: one past this size is no settings file,
// and reading it would fill the memory before any window shows.
[[noreturn]] void refuseOversize(const QString &fileName)
{
    throw EIniFileError(TranslateFormat(QStringLiteral("Unable to read %s"), {fileName}) + QStringLiteral(". ")
                        + TooLargeText(fileName, kOwnFileReadLimit));
}

// Reads an open regular file to its end; false on a read error. One that grows
// past the limit while it is read is refused.
bool readAll(int fd, qsizetype sizeHint, QByteArray &out, const QString &fileName)
{
    // Read straight into the bytes, with room for one more so that the end is seen
    // without growing them; a file that grows on gets more room as it is read.
    out.clear();
    qsizetype size = 0;
    out.resize(std::min<qsizetype>(sizeHint, kOwnFileReadLimit) + 1);
    for (;;) {
        if (size == out.size())
            out.resize(std::min<qsizetype>(2 * size, kOwnFileReadLimit + 1));
        const ssize_t n = ::read(fd, out.data() + size, size_t(out.size() - size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            out.clear();
            return false;
        }
        if (n == 0) {
            out.truncate(size);
            return true;
        }
        size += n;
        if (size > kOwnFileReadLimit) {
            out.clear();
            refuseOversize(fileName);
        }
    }
}

class FileCopies {
public:
    // The kept copy of the file with that status, if there is one; nothing is read.
    std::shared_ptr<const FileCopy> kept(const QByteArray &path, const struct stat &st)
    {
        std::lock_guard<std::mutex> lock(FLock);
        for (const auto &copy : FCopies)
            if (copy->isFor(path))
                return copy->reusableFor(st) ? copy : nullptr;
        return nullptr;
    }

    // None for a missing, unreadable, empty or non-regular file.
    std::shared_ptr<const FileCopy> read(const QString &fileName)
    {
        const QByteArray path = QFile::encodeName(fileName);
        struct stat st;
        const bool usable = regularFile(path, st) && st.st_size > 0;
        {
            std::lock_guard<std::mutex> lock(FLock);
            for (auto it = FCopies.begin(); it != FCopies.end(); ++it) {
                if (!(*it)->isFor(path))
                    continue;
                if (usable && (*it)->reusableFor(st)) {
                    std::shared_ptr<const FileCopy> hit = *it;
                    FCopies.erase(it);
                    FCopies.insert(FCopies.begin(), hit);
                    return hit;
                }
                FCopies.erase(it);
                break;
            }
        }
        if (!usable)
            return nullptr;
        if (st.st_size > kOwnFileReadLimit)
            refuseOversize(fileName);
        timespec now;
        ::clock_gettime(CLOCK_REALTIME, &now);
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            return nullptr;
        std::shared_ptr<const FileCopy> copy;
        QByteArray bytes;
        struct stat after;
        const TScopeExit closeFile([fd] { ::close(fd); });
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kOwnFileReadLimit
            && readAll(fd, qsizetype(st.st_size), bytes, fileName)
            && ::fstat(fd, &after) == 0 && !bytes.isEmpty()) {
            const bool unchanged = after.st_size == st.st_size && after.st_mtim.tv_sec == st.st_mtim.tv_sec
                                   && after.st_mtim.tv_nsec == st.st_mtim.tv_nsec;
            const bool settled = unchanged && qsizetype(st.st_size) == bytes.size()
                                 && st.st_mtim.tv_sec + kSettleSeconds < now.tv_sec;
            copy = std::make_shared<const FileCopy>(path, after, std::move(bytes), settled);
        }
        if (copy && copy->reusableFor(after)) {
            std::lock_guard<std::mutex> lock(FLock);
            FCopies.insert(FCopies.begin(), copy);
            if (FCopies.size() > kKept)
                FCopies.pop_back();
        }
        return copy;
    }

private:
    static constexpr size_t kKept = 16;
    static constexpr time_t kSettleSeconds = 2;
    std::mutex FLock;
    std::vector<std::shared_ptr<const FileCopy>> FCopies;
};

FileCopies &fileCopies()
{
    static FileCopies copies;
    return copies;
}

// A read-only view of a file for the parser. UTF-16 files, which the program
// never writes, are converted to UTF-8 first.
class ReadView {
public:
    explicit ReadView(const QString &fileName) : FCopy(fileCopies().read(fileName))
    {
        if (!FCopy)
            return;
        if (const ParsedCopy *parsed = FCopy->parsed()) {
            FText = parsed->text;
            if (parsed->indexed)
                FHeaders = &parsed->headers;
            return;
        }
        const char *p = FCopy->data();
        qsizetype n = FCopy->size();
        if (hasUtf8Bom(p, n)) {
            p += 3;
            n -= 3;
        } else if (hasUtf16Bom(p, n)) {
            FConverted = DecodeText(QByteArray::fromRawData(p, n)).text.toUtf8();
            FText = IniText(FConverted.constData(), FConverted.size(), 1);
            return;
        }
        FText = IniText(p, n);
    }
    const IniText &text() const { return FText; }
    // The text's section headers when they were indexed, else null.
    const HeaderIndex *headers() const { return FHeaders; }

private:
    std::shared_ptr<const FileCopy> FCopy;
    QByteArray FConverted;
    IniText FText{nullptr, 0, 1};
    const HeaderIndex *FHeaders = nullptr;
};

// The whole file as UTF-8 for a rewrite, with what is needed to write it back.
struct EditBuffer {
    QByteArray utf8;
    // Lines added at the end and not yet in utf8, which may share the kept copy's
    // bytes: a key added to a large file costs no copy of it.
    QByteArray tail;
    bool edited = false; // the text is no longer as loaded
    bool bom = false;
    QByteArray eol = "\n";
};

QString writeErrorText(const QString &fileName)
{
    return TranslateFormat(QStringLiteral("Unable to write to %s"), {fileName});
}

QString readErrorText(const QString &fileName)
{
    return TranslateFormat(QStringLiteral("Unable to read %s"), {fileName});
}

EditBuffer loadForEdit(const QString &fileName)
{
    EditBuffer b;
    QByteArray original;
    const QByteArray path = QFile::encodeName(fileName);
    struct stat st;
    if (::stat(path.constData(), &st) == 0 || errno != ENOENT) {
        // A FIFO, socket, device or folder is no settings file to rewrite; opening
        // one could block, and renaming over it would destroy it.
        // The reader's words say what it is instead.
        if (!regularFile(path, st))
            throw EIniFileError(writeErrorText(fileName) + QStringLiteral(". ")
                                + WholeFileProblem(fileName, kOwnFileReadLimit));
        // A file that cannot be read whole is never replaced by what was made of a part.
        if (st.st_size > kOwnFileReadLimit)
            refuseOversize(fileName);
        // A kept copy is what the file holds, by the checks every read relies on.
        if (const auto copy = fileCopies().kept(path, st)) {
            original = copy->bytes();
        } else {
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
            if (fd < 0)
                throw EIniFileError(readErrorText(fileName));
            const TScopeExit closeFile([fd] { ::close(fd); });
            const bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
                              && readAll(fd, qsizetype(st.st_size), original, fileName);
            if (!read)
                throw EIniFileError(readErrorText(fileName));
        }
    }
    const char *p = original.constData();
    qsizetype n = original.size();
    if (hasUtf8Bom(p, n)) {
        b.bom = true;
        p += 3;
        n -= 3;
    }
    // The bytes as read become the buffer when they are UTF-8 already: a large
    // file is not copied once more.
    if (!b.bom && hasUtf16Bom(p, n)) {
        b.utf8 = DecodeText(original).text.toUtf8();
    } else if (!IsValidUtf8(p, n)) {
        b.utf8 = fromWindows1252(p, n).toUtf8();
    } else if (b.bom) {
        b.utf8 = QByteArray(p, n);
    } else {
        b.utf8 = std::move(original);
    }
    // Read through a const view: the buffer may share the kept copy's bytes.
    const QByteArray &text = b.utf8;
    const qsizetype brk = text.indexOf('\n'), cr = text.indexOf('\r');
    if (cr >= 0 && (brk < 0 || cr < brk))
        b.eol = (cr + 1 < text.size() && text[cr + 1] == '\n') ? "\r\n" : "\r";
    return b;
}

void saveEdit(const QString &fileName, const EditBuffer &b)
{
    // A write that changes nothing leaves the file as it is, 8-bit text included.
    if (!b.edited)
        return;
    TFileReplacement file(fileName);
    if (b.bom)
        file.Write("\xEF\xBB\xBF", 3);
    file.Write(b.utf8.constData(), b.utf8.size());
    file.Write(b.tail.constData(), b.tail.size());
    const bool written = file.Commit();
    const TReplaceFailure failure = file.Failure();
    if (!written)
        throw EIniFileError(WithWriteFailureCause(writeErrorText(fileName), failure.Cause()));
}

// Inserts one line at pos (a line start, or the end of the buffer).
void insertLine(EditBuffer &b, qsizetype pos, const QByteArray &line)
{
    QByteArray text = line + b.eol;
    b.edited = true;
    if (pos < b.utf8.size()) {
        b.utf8.insert(pos, text);
        return;
    }
    const char last = !b.tail.isEmpty() ? b.tail.back() : b.utf8.isEmpty() ? '\n' : b.utf8.constData()[b.utf8.size() - 1];
    if (last != '\n' && last != '\r')
        text.prepend(b.eol);
    b.tail.append(text);
}

void setValue(EditBuffer &b, const IniName &section, const IniName &ident, const QByteArray &value)
{
    if (!b.tail.isEmpty()) {
        b.utf8.append(b.tail);
        b.tail.clear();
    }
    IniText t(b.utf8.constData(), b.utf8.size(), 1);
    Line key;
    if (findKey(t, section, ident, key)) {
        const qsizetype from = key.eq + 1;
        if (QByteArrayView(b.utf8).sliced(from, key.end - from) != value) {
            b.utf8.replace(from, key.end - from, value);
            b.edited = true;
        }
        return;
    }
    const QByteArray line = ident.text.toUtf8() + '=' + value;
    Line h;
    for (bool have = nextHeader(t, 0, h); have; have = nextHeader(t, h.next, h)) {
        if (!matches(t, h.nameBegin, h.nameEnd, section))
            continue;
        qsizetype at = h.next;
        for (qsizetype p = h.next; p < t.size();) {
            const Line l = lineAt(t, p);
            if (l.kind == LineKind::Section)
                break;
            if (l.kind == LineKind::Key)
                at = l.next;
            p = l.next;
        }
        insertLine(b, at, line);
        return;
    }
    insertLine(b, b.utf8.size(), '[' + section.text.toUtf8() + ']');
    insertLine(b, b.utf8.size(), line);
}

void removeRanges(EditBuffer &b, const QList<QPair<qsizetype, qsizetype>> &ranges)
{
    for (qsizetype i = ranges.size() - 1; i >= 0; --i)
        b.utf8.remove(ranges[i].first, ranges[i].second - ranges[i].first);
    if (!ranges.isEmpty())
        b.edited = true;
}

bool hasLineBreak(const QString &s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

void checkSection(const QString &fileName, const IniName &section)
{
    if (section.text.isEmpty() || hasLineBreak(section.text) || section.text.contains(QLatin1Char(']')))
        throw EIniFileError(writeErrorText(fileName));
}

void checkIdent(const QString &fileName, const IniName &ident)
{
    const QString &k = ident.text;
    if (k.isEmpty() || hasLineBreak(k) || k.contains(QLatin1Char('=')) || k.startsWith(QLatin1Char('['))
        || k.startsWith(QLatin1Char(';')))
        throw EIniFileError(writeErrorText(fileName));
}

} // namespace

bool ParseIniInteger(const QString &s, qint32 &value)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    bool negative = false;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < n && s[i] == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && s[i] == QLatin1Char('0') && (s[i + 1] == QLatin1Char('x') || s[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    if (i == n)
        return false;
    quint64 v = 0;
    if (hex) {
        for (; i < n; ++i) {
            const int d = HexDigitValue(s[i]);
            if (d < 0)
                return false;
            v = v * 16 + unsigned(d);
            if (v > 0xFFFFFFFFull)
                return false;
        }
        // Eight hex digits give the full 32 bits, so "$80000005" is a negative value.
        const quint32 bits = quint32(v);
        value = qint32(negative ? 0u - bits : bits);
        return true;
    }
    for (; i < n; ++i) {
        const char16_t u = s[i].unicode();
        if (u < '0' || u > '9')
            return false;
        v = v * 10 + (u - '0');
        if (v > 2147483648ull)
            return false;
    }
    if (!negative && v > 2147483647ull)
        return false;
    value = negative ? qint32(-qint64(v)) : qint32(v);
    return true;
}

TIniFile::TIniFile(const QString &fileName) : FFileName(fileName) {}

QString TIniFile::ReadString(const QString &section, const QString &ident, const QString &def) const
{
    const ReadView view(FFileName);
    Line l;
    if (!findKey(view.text(), view.headers(), IniName(section), IniName(ident), l))
        return def;
    return valueOf(view.text(), l);
}

qint32 TIniFile::ReadInteger(const QString &section, const QString &ident, qint32 def) const
{
    qint32 v;
    return ParseIniInteger(ReadString(section, ident, QString()), v) ? v : def;
}

bool TIniFile::ReadBool(const QString &section, const QString &ident, bool def) const
{
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    WriteValues(section, {{ident, value}});
}

void TIniFile::WriteInteger(const QString &section, const QString &ident, qint32 value)
{
    WriteString(section, ident, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteValues(const QString &section, const QList<QPair<QString, QString>> &values)
{
    const IniName sec(section);
    checkSection(FFileName, sec);
    for (const auto &[ident, value] : values) {
        checkIdent(FFileName, IniName(ident));
        if (hasLineBreak(value))
            throw EIniFileError(writeErrorText(FFileName));
    }
    EditBuffer b = loadForEdit(FFileName);
    for (const auto &[ident, value] : values)
        setValue(b, sec, IniName(ident), value.toUtf8());
    saveEdit(FFileName, b);
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    for (const auto &p : ReadSectionPairs(section))
        keys.append(p.first);
    return keys;
}

QList<QPair<QString, QString>> TIniFile::ReadSectionPairs(const QString &section) const
{
    const ReadView view(FFileName);
    const IniText &t = view.text();
    QList<QPair<QString, QString>> pairs;
    QSet<QString> seen;
    forEachKeyLine(t, view.headers(), IniName(section), [&](const Line &l) {
        const QString key = t.decode(l.nameBegin, l.nameEnd);
        const qsizetype before = seen.size();
        seen.insert(nameKey(key));
        if (seen.size() == before)
            return true;
        pairs.append({key, valueOf(t, l)});
        return true;
    });
    return pairs;
}

QStringList TIniFile::ReadSectionValues(const QString &section) const
{
    QStringList lines;
    for (const auto &p : ReadSectionPairs(section))
        lines.append(p.first + QLatin1Char('=') + p.second);
    return lines;
}

QStringList TIniFile::ReadSections() const
{
    const ReadView view(FFileName);
    const IniText &t = view.text();
    QStringList names;
    QSet<QString> seen;
    qsizetype used = 0;
    forEachHeader(t, view.headers(), nullptr, [&](const Line &h) {
        const QString name = t.decode(h.nameBegin, h.nameEnd);
        if (seen.contains(nameKey(name)))
            return true;
        if (used + name.size() + 1 > MaxSectionNamesLength)
            return false;
        used += name.size() + 1;
        seen.insert(nameKey(name));
        names.append(name);
        return true;
    });
    return names;
}

bool TIniFile::SectionExists(const QString &section) const
{
    const ReadView view(FFileName);
    const IniName sec(section);
    bool found = false;
    forEachHeader(view.text(), view.headers(), &sec, [&](const Line &) {
        found = true;
        return false;
    });
    return found;
}

bool TIniFile::ValueExists(const QString &section, const QString &ident) const
{
    const ReadView view(FFileName);
    Line l;
    return findKey(view.text(), view.headers(), IniName(section), IniName(ident), l);
}

void TIniFile::EraseSection(const QString &section)
{
    if (!SectionExists(section))
        return;
    EditBuffer b = loadForEdit(FFileName);
    const IniText t(b.utf8.constData(), b.utf8.size(), 1);
    const IniName sec(section);
    QList<QPair<qsizetype, qsizetype>> ranges;
    Line h;
    bool have = nextHeader(t, 0, h);
    while (have) {
        Line next;
        const bool more = nextHeader(t, h.next, next);
        if (matches(t, h.nameBegin, h.nameEnd, sec))
            ranges.append({h.begin, more ? next.begin : t.size()});
        h = next;
        have = more;
    }
    removeRanges(b, ranges);
    saveEdit(FFileName, b);
}

void TIniFile::DeleteKey(const QString &section, const QString &ident)
{
    if (!ValueExists(section, ident))
        return;
    EditBuffer b = loadForEdit(FFileName);
    const IniText t(b.utf8.constData(), b.utf8.size(), 1);
    const IniName key(ident);
    QList<QPair<qsizetype, qsizetype>> ranges;
    forEachKeyLine(t, IniName(section), [&](const Line &l) {
        if (matches(t, l.nameBegin, l.nameEnd, key))
            ranges.append({l.begin, l.next});
        return true;
    });
    removeRanges(b, ranges);
    saveEdit(FFileName, b);
}

namespace {

// The lookup key of a name in a section read at once: folded, and marked ASCII
// or not, since an ASCII and a non-ASCII name never match (the Kelvin sign folds to "k").
QString sectionKey(const QString &name)
{
    const QString trimmed = trimBlanks(name);
    return isAsciiString(trimmed) ? asciiKey(trimmed) : QLatin1Char('u') + trimmed.toCaseFolded();
}

} // namespace

// Appends the folded key of a key line's name to keys, straight from its bytes
// when they are ASCII: what sectionKey gives for the decoded (already trimmed) name.
void appendLineKey(QString &keys, const IniText &t, const Line &l)
{
    const char *p = t.data() + l.nameBegin;
    const qsizetype n = l.nameEnd - l.nameBegin;
    if (!isAsciiBytes(p, n)) {
        keys += sectionKey(t.decode(l.nameBegin, l.nameEnd));
        return;
    }
    const qsizetype at = keys.size();
    if (keys.capacity() < at + n + 1)
        keys.reserve(2 * (at + n + 1));
    keys.resize(at + n + 1);
    putAsciiKey(keys.data() + at, QLatin1String(p, n));
}

// The number n in a key "<p><n>", digits only and at most limit; -1 for any other key.
// With leadingZero false, "<p>03" is not the key of 3.
int keyIndex(QStringView key, QStringView p, int limit, bool leadingZero)
{
    if (key.size() <= p.size() || (!leadingZero && key.size() > p.size() + 10)
        || std::memcmp(key.data(), p.data(), size_t(p.size()) * sizeof(QChar)) != 0)
        return -1;
    if (!leadingZero && key[p.size()] == u'0')
        return -1;
    int n = 0;
    for (qsizetype i = p.size(); i < key.size(); ++i) {
        const char16_t c = key[i].unicode();
        if (c < u'0' || c > u'9' || n > (limit - (c - u'0')) / 10)
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n <= limit ? n : -1;
}

TIniSection::TIniSection(const TIniFile &ini, const QString &section)
{
    // One pass over the section's lines; the first of names equal but for case
    // is kept, as ReadSectionPairs keeps it.
    {
        const ReadView view(ini.FileName());
        const IniText &t = view.text();
        forEachKeyLine(t, view.headers(), IniName(section), [&](const Line &l) {
            Entry e;
            const qsizetype at = FKeys.size();
            appendLineKey(FKeys, t, l);
            // Past 2^31 characters of names (a settings file of gigabytes) the rest is not read.
            if (FKeys.size() > std::numeric_limits<qint32>::max()) {
                FKeys.truncate(at);
                return false;
            }
            e.keyAt = qint32(at);
            e.keySize = qint32(FKeys.size() - at);
            e.value = valueOf(t, l);
            FEntries.push_back(std::move(e));
            return true;
        });
    }
    if (FEntries.empty())
        return;
    qsizetype slotCount = 8;
    while (slotCount < 2 * qsizetype(FEntries.size()))
        slotCount *= 2;
    FSlots.assign(size_t(slotCount), -1);
    const size_t mask = size_t(slotCount - 1);
    for (size_t i = 0; i < FEntries.size(); ++i) {
        const QStringView key = keyOf(FEntries[i]);
        for (size_t s = qHash(key) & mask;; s = (s + 1) & mask) {
            if (FSlots[s] < 0) {
                FSlots[s] = qint32(i);
                break;
            }
            if (keyOf(FEntries[FSlots[s]]) == key) {
                FEntries[i].keySize = -1;
                break;
            }
        }
    }
}

const TIniSection::Entry *TIniSection::find(const QString &ident) const
{
    if (FSlots.empty())
        return nullptr;
    const QString key = sectionKey(ident);
    const size_t mask = size_t(FSlots.size() - 1);
    for (size_t s = qHash(QStringView(key)) & mask; FSlots[s] >= 0; s = (s + 1) & mask) {
        const Entry &e = FEntries[FSlots[s]];
        if (keyOf(e) == key)
            return &e;
    }
    return nullptr;
}

QString TIniSection::ReadString(const QString &ident, const QString &def) const
{
    const Entry *e = find(ident);
    return e ? e->value : def;
}

qint32 TIniSection::ReadInteger(const QString &ident, qint32 def) const
{
    qint32 v;
    return ParseIniInteger(ReadString(ident, QString()), v) ? v : def;
}

bool TIniSection::ReadBool(const QString &ident, bool def) const
{
    return ReadInteger(ident, def ? 1 : 0) != 0;
}

bool TIniSection::ValueExists(const QString &ident) const
{
    return find(ident) != nullptr;
}

int TIniSection::HighestIndex(const QString &prefix) const
{
    const QString p = sectionKey(prefix);
    int highest = 0;
    for (const Entry &e : FEntries) {
        const int n = e.keySize < 0 ? -1 : keyIndex(keyOf(e), p, std::numeric_limits<int>::max(), true);
        if (n > highest)
            highest = n;
    }
    return highest;
}

QStringList TIniSection::IndexedValues(const QString &prefix, int count, const QString &def) const
{
    QStringList values(std::max(0, count), def);
    if (count <= 0)
        return values;
    const QString p = sectionKey(prefix);
    // One walk over the keys instead of a look-up each: "<prefix><n>" written as
    // ReadString would name it, n without leading zeros.
    for (const Entry &e : FEntries) {
        const int n = e.keySize < 0 ? -1 : keyIndex(keyOf(e), p, count, false);
        if (n >= 1)
            values[n - 1] = e.value;
    }
    return values;
}

int TIniSection::Count(const QString &countIdent, const QString &entryPrefix) const
{
    return std::max(0, std::min(ReadInteger(countIdent, 0), HighestIndex(entryPrefix)));
}

} // namespace orv
