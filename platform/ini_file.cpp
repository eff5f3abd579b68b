// A settings file with profile-file semantics, shared by the program and its modules.
#include "platform/ini_file.h"

#include "platform/delphi_format.h"
#include "platform/text_codec.h"
#include "platform/translation.h"

#include <QFile>
#include <QSaveFile>

#include <memory>
#include <mutex>
#include <vector>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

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
        return utf8() ? QString::fromUtf8(p, n) : fromWindows1252(p, n);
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
    explicit IniName(const QString &name) : text(name.trimmed()), ascii(isAsciiString(text))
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

bool sameName(const QString &a, const QString &b)
{
    const bool aa = isAsciiString(a), ab = isAsciiString(b);
    if (aa != ab)
        return false;
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Calls f(line) for each key line of every section of that name, in file order,
// until f returns false.
template <typename F>
void forEachKeyLine(const IniText &t, const IniName &section, F f)
{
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

bool findKey(const IniText &t, const IniName &section, const IniName &ident, Line &found)
{
    bool ok = false;
    forEachKeyLine(t, section, [&](const Line &l) {
        if (!matches(t, l.nameBegin, l.nameEnd, ident))
            return true;
        found = l;
        ok = true;
        return false;
    });
    return ok;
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

// A shared read-only map of a file. Maps stay open for the files read most
// recently and are used again only while the file is the same one, unchanged
// (same device, inode, size and modification time): a read still sees what is
// in the file now, but does not pay for mapping and unmapping it every time.
class FileMap {
public:
    FileMap(const QByteArray &path, const struct stat &st, void *data)
        : FPath(path), FDev(st.st_dev), FIno(st.st_ino), FSize(qsizetype(st.st_size)), FMtime(st.st_mtim), FData(data) {}
    ~FileMap() { ::munmap(FData, size_t(FSize)); }
    FileMap(const FileMap &) = delete;
    FileMap &operator=(const FileMap &) = delete;

    bool isFor(const QByteArray &path) const { return path == FPath; }
    bool sameFile(const struct stat &st) const
    {
        return st.st_dev == FDev && st.st_ino == FIno && qsizetype(st.st_size) == FSize
               && st.st_mtim.tv_sec == FMtime.tv_sec && st.st_mtim.tv_nsec == FMtime.tv_nsec;
    }
    const char *data() const { return static_cast<const char *>(FData); }
    qsizetype size() const { return FSize; }

private:
    QByteArray FPath;
    dev_t FDev;
    ino_t FIno;
    qsizetype FSize;
    timespec FMtime;
    void *FData;
};

class FileMaps {
public:
    // None for a missing, unreadable, empty or non-regular file.
    std::shared_ptr<const FileMap> map(const QString &fileName)
    {
        const QByteArray path = QFile::encodeName(fileName);
        struct stat st;
        const bool usable = ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
        {
            std::lock_guard<std::mutex> lock(FLock);
            for (auto it = FMaps.begin(); it != FMaps.end(); ++it) {
                if (!(*it)->isFor(path))
                    continue;
                if (usable && (*it)->sameFile(st)) {
                    std::shared_ptr<const FileMap> hit = *it;
                    FMaps.erase(it);
                    FMaps.insert(FMaps.begin(), hit);
                    return hit;
                }
                FMaps.erase(it);
                break;
            }
        }
        if (!usable)
            return nullptr;
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return nullptr;
        std::shared_ptr<const FileMap> m;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            void *data = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
            if (data != MAP_FAILED)
                m = std::make_shared<const FileMap>(path, st, data);
        }
        ::close(fd);
        if (m) {
            std::lock_guard<std::mutex> lock(FLock);
            FMaps.insert(FMaps.begin(), m);
            if (FMaps.size() > kKept)
                FMaps.pop_back();
        }
        return m;
    }

private:
    static constexpr size_t kKept = 16;
    std::mutex FLock;
    std::vector<std::shared_ptr<const FileMap>> FMaps;
};

FileMaps &fileMaps()
{
    static FileMaps maps;
    return maps;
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

// A read-only view of a file for the parser. UTF-16 files, which the program
// never writes, are converted to UTF-8 first.
class ReadView {
public:
    explicit ReadView(const QString &fileName) : FMap(fileMaps().map(fileName))
    {
        if (!FMap)
            return;
        const char *p = FMap->data();
        qsizetype n = FMap->size();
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

private:
    std::shared_ptr<const FileMap> FMap;
    QByteArray FConverted;
    IniText FText{nullptr, 0, 1};
};

// The whole file as UTF-8 for a rewrite, with what is needed to write it back.
struct EditBuffer {
    QByteArray original;
    QByteArray utf8;
    QByteArray unedited; // utf8 as loaded
    bool bom = false;
    QByteArray eol = "\n";
};

QString writeErrorText(const QString &fileName)
{
    return TranslateFormat(QStringLiteral("Unable to write to %s"), {fileName});
}

EditBuffer loadForEdit(const QString &fileName)
{
    EditBuffer b;
    QFile f(fileName);
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly))
            throw EIniFileError(writeErrorText(fileName));
        b.original = f.readAll();
        if (f.error() != QFileDevice::NoError)
            throw EIniFileError(writeErrorText(fileName));
    }
    const char *p = b.original.constData();
    qsizetype n = b.original.size();
    if (hasUtf8Bom(p, n)) {
        b.bom = true;
        p += 3;
        n -= 3;
    }
    if (!b.bom && hasUtf16Bom(p, n)) {
        b.utf8 = DecodeText(b.original).text.toUtf8();
    } else if (IsValidUtf8(p, n)) {
        b.utf8 = QByteArray(p, n);
    } else {
        b.utf8 = fromWindows1252(p, n).toUtf8();
    }
    b.unedited = b.utf8;
    const qsizetype brk = b.utf8.indexOf('\n'), cr = b.utf8.indexOf('\r');
    if (cr >= 0 && (brk < 0 || cr < brk))
        b.eol = (cr + 1 < b.utf8.size() && b.utf8[cr + 1] == '\n') ? "\r\n" : "\r";
    return b;
}

void saveEdit(const QString &fileName, const EditBuffer &b)
{
    // A write that changes nothing leaves the file as it is, 8-bit text included.
    if (b.utf8 == b.unedited)
        return;
    QByteArray out;
    out.reserve(b.utf8.size() + 3);
    if (b.bom)
        out.append("\xEF\xBB\xBF", 3);
    out.append(b.utf8);
    // QSaveFile writes beside the file and renames over it, keeping its permissions.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit())
        throw EIniFileError(writeErrorText(fileName));
}

// Inserts one line at pos (a line start, or the end of the buffer).
void insertLine(EditBuffer &b, qsizetype pos, const QByteArray &line)
{
    QByteArray text = line + b.eol;
    if (pos == b.utf8.size() && pos > 0 && b.utf8[pos - 1] != '\n' && b.utf8[pos - 1] != '\r')
        text.prepend(b.eol);
    b.utf8.insert(pos, text);
}

void setValue(EditBuffer &b, const IniName &section, const IniName &ident, const QByteArray &value)
{
    IniText t(b.utf8.constData(), b.utf8.size(), 1);
    Line key;
    if (findKey(t, section, ident, key)) {
        const qsizetype from = key.eq + 1;
        if (b.utf8.mid(from, key.end - from) != value)
            b.utf8.replace(from, key.end - from, value);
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

void removeRanges(QByteArray &bytes, const QList<QPair<qsizetype, qsizetype>> &ranges)
{
    for (qsizetype i = ranges.size() - 1; i >= 0; --i)
        bytes.remove(ranges[i].first, ranges[i].second - ranges[i].first);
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

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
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
            const int d = hexDigit(s[i]);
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
    if (!findKey(view.text(), IniName(section), IniName(ident), l))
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
    forEachKeyLine(t, IniName(section), [&](const Line &l) {
        const QString key = t.decode(l.nameBegin, l.nameEnd);
        for (const auto &p : pairs)
            if (sameName(p.first, key))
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
    qsizetype used = 0;
    Line h;
    for (bool have = nextHeader(t, 0, h); have; have = nextHeader(t, h.next, h)) {
        const QString name = t.decode(h.nameBegin, h.nameEnd);
        bool seen = false;
        for (const QString &n : names)
            if (sameName(n, name)) {
                seen = true;
                break;
            }
        if (seen)
            continue;
        if (used + name.size() + 1 > MaxSectionNamesLength)
            break;
        used += name.size() + 1;
        names.append(name);
    }
    return names;
}

bool TIniFile::SectionExists(const QString &section) const
{
    const ReadView view(FFileName);
    const IniName sec(section);
    Line h;
    for (bool have = nextHeader(view.text(), 0, h); have; have = nextHeader(view.text(), h.next, h))
        if (matches(view.text(), h.nameBegin, h.nameEnd, sec))
            return true;
    return false;
}

bool TIniFile::ValueExists(const QString &section, const QString &ident) const
{
    const ReadView view(FFileName);
    Line l;
    return findKey(view.text(), IniName(section), IniName(ident), l);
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
    removeRanges(b.utf8, ranges);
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
    removeRanges(b.utf8, ranges);
    saveEdit(FFileName, b);
}

TIniSection::TIniSection(const TIniFile &ini, const QString &section)
{
    for (const auto &[key, value] : ini.ReadSectionPairs(section)) {
        const QString folded = key.toCaseFolded();
        if (!FValues.contains(folded))
            FValues.insert(folded, value);
    }
}

QString TIniSection::ReadString(const QString &ident, const QString &def) const
{
    return FValues.value(ident.trimmed().toCaseFolded(), def);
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
    return FValues.contains(ident.trimmed().toCaseFolded());
}

int TIniSection::HighestIndex(const QString &prefix) const
{
    const QString p = prefix.toCaseFolded();
    int highest = 0;
    for (auto it = FValues.cbegin(); it != FValues.cend(); ++it) {
        const QString &key = it.key();
        if (key.size() <= p.size() || !key.startsWith(p) || !key[p.size()].isDigit())
            continue;
        bool ok = false;
        const int n = key.mid(p.size()).toInt(&ok);
        if (ok && n > highest)
            highest = n;
    }
    return highest;
}

int TIniSection::Count(const QString &countIdent, const QString &entryPrefix) const
{
    return std::max(0, std::min(ReadInteger(countIdent, 0), HighestIndex(entryPrefix)));
}

} // namespace orv
