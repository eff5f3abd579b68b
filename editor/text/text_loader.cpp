#include "editor/text/text_loader.h"

#include "editor/text/char_width.h"
#include "editor/text/text_routines.h"
#include "platform/memory_info.h"

#include <QFileDevice>
#include <QIODevice>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>

#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The pieces the insertion path cuts a text into, one change report each.
constexpr qsizetype kPieceLength = 8192;
// The characters decoded from a read wait in a buffer of about twice its size,
// so a load needs a few MB whatever the file's size.
constexpr qsizetype kReadBytes = kLoadReadBytes;
constexpr qsizetype kHeldBytes = 4; // an unfinished UTF-8 sequence, or an odd byte
// Characters of the block being filled: a block closes before a row that would
// take it past the fill size, so it never holds more than this.
constexpr int kBlockRoom = TRowBlocks::kFillChars + MaxRowLength;
// A waiting buffer this large is mapped on its own (in a sanitized build it
// stays on the heap, where overruns are seen).
constexpr size_t kMappedPendingBytes = size_t(256) << 10;
static_assert(kBlockRoom <= TRowBlocks::kMaxChars);

// The first CR, LF or (with tabs) TAB in s[0, n), or n.
template <bool tabs = true>
qsizetype FindLineEndOrTab(const char16_t *s, qsizetype n)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi16(short(CR));
    const __m128i lf = _mm_set1_epi16(short(LF));
    const __m128i tab = _mm_set1_epi16(short(tabs ? TAB : CR));
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf)),
                                         _mm_cmpeq_epi16(v, tab));
        if (const int mask = _mm_movemask_epi8(hit))
            return i + std::countr_zero(unsigned(mask)) / 2;
    }
#endif
    for (; i < n; ++i)
        if (s[i] == CR || s[i] == LF || (tabs && s[i] == TAB))
            return i;
    return n;
}

// NormalizeText in place, a stretch without line ends at a time.
qsizetype NormalizeInPlace(char16_t *s, qsizetype n)
{
    qsizetype out = 0;
    qsizetype i = 0;
    while (i < n) {
        const qsizetype k = i + FindLineEndOrTab<false>(s + i, n - i);
        if (out != i)
            std::memmove(s + out, s + i, size_t(k - i) * sizeof(char16_t));
        out += k - i;
        if (k == n)
            break;
        i = k + 1 < n && IsLineEndPair(s[k], s[k + 1]) ? k + 2 : k + 1;
        s[out++] = CR;
    }
    return out;
}

// Widens the ASCII bytes at the start of p to characters, sixteen at a time;
// returns how many it took (the rest, from the first other byte, is the caller's).
qsizetype WidenAscii(const unsigned char *p, qsizetype n, char16_t *out)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        if (const int mask = _mm_movemask_epi8(v)) {
            const int ascii = std::countr_zero(unsigned(mask));
            for (int k = 0; k < ascii; ++k)
                out[i + k] = p[i + k];
            return i + ascii;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_unpackhi_epi8(v, zero));
    }
#endif
    for (; i < n && p[i] < 0x80; ++i)
        out[i] = p[i];
    return i;
}

// Decodes UTF-8 arriving in pieces, and stops at the first byte that is not
// valid UTF-8 (a truncated sequence at the very end included): the same
// verdict as the codec's whole-text check.
class TStrictUtf8Decoder {
public:
    // Decodes p[0, n) to out (room for n + 1 characters); the bytes of a sequence
    // cut by the end of the piece are left over (Leftover), unless last is set.
    // Returns the characters written; Invalid tells whether it stopped early.
    qsizetype Decode(const unsigned char *p, qsizetype n, char16_t *out, bool last)
    {
        char16_t *const begin = out;
        FLeftover = 0;
        qsizetype i = 0;
        while (i < n) {
            const qsizetype ascii = WidenAscii(p + i, n - i, out);
            i += ascii;
            out += ascii;
            if (i >= n)
                break;
            const unsigned c = p[i];
            int extra;
            unsigned cp;
            unsigned lo = 0x80, hi = 0xBF; // the range of the second byte
            if (c >= 0xC2 && c <= 0xDF) {
                extra = 1;
                cp = c & 0x1F;
            } else if (c >= 0xE0 && c <= 0xEF) {
                extra = 2;
                cp = c & 0x0F;
                if (c == 0xE0)
                    lo = 0xA0;
                if (c == 0xED)
                    hi = 0x9F; // no surrogates
            } else if (c >= 0xF0 && c <= 0xF4) {
                extra = 3;
                cp = c & 0x07;
                if (c == 0xF0)
                    lo = 0x90;
                if (c == 0xF4)
                    hi = 0x8F;
            } else {
                FInvalid = true;
                break;
            }
            const qsizetype have = std::min<qsizetype>(extra, n - i - 1);
            bool fits = true;
            for (int k = 1; k <= have && fits; ++k) {
                const unsigned cc = p[i + k];
                fits = k == 1 ? cc >= lo && cc <= hi : (cc & 0xC0) == 0x80;
                cp = cp << 6 | (cc & 0x3F);
            }
            if (!fits || (have < extra && last)) {
                FInvalid = true;
                break;
            }
            if (have < extra) {
                FLeftover = int(n - i);
                break;
            }
            if (cp >= 0x10000) {
                *out++ = QChar::highSurrogate(cp);
                *out++ = QChar::lowSurrogate(cp);
            } else {
                *out++ = char16_t(cp);
            }
            i += extra + 1;
        }
        return out - begin;
    }
    bool Invalid() const { return FInvalid; }
    int Leftover() const { return FLeftover; }

private:
    bool FInvalid = false;
    int FLeftover = 0;
};

enum class TDecoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

// Decodes one piece of bytes in a fixed encoding; returns the characters
// written and sets leftover to the bytes it could not use yet.
qsizetype DecodePiece(TDecoding decoding, TStrictUtf8Decoder &utf8, const unsigned char *p,
                      qsizetype n, char16_t *out, bool last, int &leftover)
{
    leftover = 0;
    switch (decoding) {
    case TDecoding::Utf8: {
        const qsizetype written = utf8.Decode(p, n, out, last);
        leftover = utf8.Leftover();
        return written;
    }
    case TDecoding::Utf16LE:
    case TDecoding::Utf16BE: {
        const qsizetype units = n / 2;
        leftover = int(n % 2);
        if (decoding == TDecoding::Utf16LE) {
            for (qsizetype i = 0; i < units; ++i)
                out[i] = char16_t(p[2 * i] | p[2 * i + 1] << 8);
        } else {
            for (qsizetype i = 0; i < units; ++i)
                out[i] = char16_t(p[2 * i] << 8 | p[2 * i + 1]);
        }
        return units;
    }
    case TDecoding::Windows1252: {
        static const std::array<char16_t, 256> table = [] {
            std::array<char16_t, 256> t{};
            for (int b = 0; b < 256; ++b)
                t[size_t(b)] = orv::Windows1252Char(static_cast<unsigned char>(b));
            return t;
        }();
        qsizetype i = 0;
        while (i < n) {
            i += WidenAscii(p + i, n - i, out + i);
            for (; i < n && p[i] >= 0x80; ++i)
                out[i] = table[p[i]];
        }
        return n;
    }
    }
    return 0;
}

// Where the bytes come from: the device read in pieces, or (for a device that
// cannot go back) all of it read at once.
class TByteSource {
public:
    explicit TByteSource(QIODevice &device) : FDevice(device)
    {
        FStart = device.pos();
        if (device.isSequential()) {
            FAll = device.readAll();
            CheckDevice();
            FSize = FAll.size();
        } else {
            // The size the file has now: a file that gives fewer bytes was cut
            // while it was read.
            FSize = std::max<qint64>(device.size() - FStart, 0);
        }
    }

    qint64 Size() const { return FSize; }

    // Back to the first byte.
    void Restart()
    {
        FDone = 0;
        if (!FDevice.isSequential() && !FDevice.seek(FStart))
            Fail(FDevice.errorString());
    }

    // Up to max bytes to dest; 0 at the end.
    qint64 Read(char *dest, qint64 max)
    {
        max = std::min(max, FSize - FDone);
        if (max <= 0)
            return 0;
        if (FDevice.isSequential()) {
            std::memcpy(dest, FAll.constData() + FDone, size_t(max));
            FDone += max;
            return max;
        }
        qint64 got = 0;
        while (got < max) {
            const qint64 n = FDevice.read(dest + got, max - got);
            if (n < 0) {
                CheckDevice();
                Fail(FDevice.errorString());
            }
            if (n == 0)
                Fail(QStringLiteral("The file became shorter while it was read: %1 of %2 bytes "
                                    "came in. Nothing was loaded.")
                         .arg(FDone + got)
                         .arg(FSize));
            got += n;
        }
        FDone += got;
        return got;
    }

    [[noreturn]] void Fail(const QString &reason) const
    {
        const QString name = FileName();
        if (name.isEmpty())
            throw EFOpenError(reason, name);
        throw EFOpenError(QStringLiteral("Cannot read file \"%1\". %2").arg(name, reason), name);
    }

    QString FileName() const
    {
        auto *file = qobject_cast<QFileDevice *>(&FDevice);
        return file ? file->fileName() : QString();
    }

private:
    void CheckDevice() const
    {
        if (auto *file = qobject_cast<QFileDevice *>(&FDevice); file && file->error() != QFileDevice::NoError)
            Fail(file->errorString());
    }

    QIODevice &FDevice;
    QByteArray FAll;
    qint64 FStart = 0;
    qint64 FSize = 0;
    qint64 FDone = 0;
};

// Refuses a text that would not fit in the memory the system has available:
// two bytes a character, one style byte once coloured, and the rows.
void CheckMemory(const TByteSource &source, qint64 characters)
{
    const qint64 available = orv::AvailableMemoryBytes();
    const qint64 needed = characters * 3 + characters / 8;
    if (available < 0 || needed <= available)
        return;
    constexpr double kMB = 1024.0 * 1024.0;
    source.Fail(QStringLiteral("Opening it needs about %1 MB of memory, and %2 MB are available.")
                    .arg(double(needed) / kMB, 0, 'f', 0)
                    .arg(double(available) / kMB, 0, 'f', 0));
}

// Decodes the whole source in one encoding; false when it is UTF-8 and a byte
// is not (the loader then holds a part of the text). The loader is a
// TTextLoader or anything else that takes characters the same way.
template <class TLoader>
bool DecodeAll(TByteSource &source, qint64 skip, TDecoding decoding, TLoader &loader)
{
    // A small file needs no more than its size: fresh memory costs a fault a page.
    const qint64 readBytes = std::clamp<qint64>(source.Size(), 1, kReadBytes);
    std::unique_ptr<char[]> buffer(new char[size_t(kHeldBytes + readBytes)]);
    char *const data = buffer.get() + kHeldBytes;
    TStrictUtf8Decoder utf8;
    if (skip > 0)
        source.Read(data, skip); // the BOM
    int held = 0;
    for (;;) {
        const qint64 got = source.Read(data, readBytes);
        const bool last = got == 0;
        // What the last piece left over goes in front of this one.
        const auto *p = reinterpret_cast<const unsigned char *>(data - held);
        const qsizetype n = held + got;
        int leftover = 0;
        const qsizetype written = DecodePiece(decoding, utf8, p, n, loader.Room(n + 1), last, leftover);
        if (utf8.Invalid())
            return false;
        loader.Commit(written);
        if (last) {
            // Only an odd byte of UTF-16 can be left at the end; it has no character.
            break;
        }
        std::memmove(data - leftover, p + n - leftover, size_t(leftover));
        held = leftover;
    }
    loader.Finish();
    return true;
}

bool StartsWith(const unsigned char *p, qint64 n, std::initializer_list<unsigned char> prefix)
{
    if (n < qint64(prefix.size()))
        return false;
    return std::equal(prefix.begin(), prefix.end(), p);
}

} // namespace

// ---- the loader ----------------------------------------------------------------

TTextLoader::TTextLoader(quint16 rowFlags)
    : FRowFlags(rowFlags), FBuilt(std::make_unique<TBuiltRows>()),
      FBlockText(new char16_t[size_t(kBlockRoom)])
{
    FBlockRows.reserve(size_t(TRowBlocks::kFillRows) + 1);
}

TTextLoader::~TTextLoader() = default;

void TTextLoader::Reset()
{
    FBuilt = std::make_unique<TBuiltRows>();
    FArenas.reset();
    FPieces.clear();
    FLineEnds = TLineEndCount();
    FPendingCount = 0;
    FBlockRows.clear();
    FBlockChars = 0;
    FOpenLength = 0;
    FOpenTab = false;
    FPreviousEndsInCR = true;
}

void TPendingFree::operator()(char16_t *p) const
{
    if (MappedBytes)
        munmap(p, MappedBytes);
    else
        delete[] p;
}

char16_t *TTextLoader::Room(qsizetype n)
{
    if (FPendingCount + n > FPendingCapacity) {
        const qsizetype capacity = FPendingCount + n + kPieceLength;
        const size_t bytes = size_t(capacity) * sizeof(char16_t);
        std::unique_ptr<char16_t[], TPendingFree> grown;
        if (bytes >= kMappedPendingBytes && !kSanitizedBuild) {
            void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            grown = std::unique_ptr<char16_t[], TPendingFree>(static_cast<char16_t *>(p), TPendingFree{bytes});
        } else {
            grown.reset(new char16_t[size_t(capacity)]);
        }
        std::copy_n(FPending.get(), FPendingCount, grown.get());
        FPending = std::move(grown);
        FPendingCapacity = capacity;
    }
    return FPending.get() + FPendingCount;
}

void TTextLoader::Commit(qsizetype written)
{
    FPendingCount += written;
    // A piece is cut only with a character after it in view, as the insertion
    // path reads one beyond a piece to keep line-end pairs whole.
    qsizetype at = 0;
    while (FPendingCount - at > kPieceLength) {
        const qsizetype cut = NormalizedChunkLength(FPending.get() + at, FPendingCount - at, kPieceLength);
        PutPiece(FPending.get() + at, cut);
        at += cut;
    }
    if (at > 0) {
        std::memmove(FPending.get(), FPending.get() + at, size_t(FPendingCount - at) * sizeof(char16_t));
        FPendingCount -= at;
    }
}

void TTextLoader::Add(QStringView text)
{
    for (qsizetype pos = 0; pos < text.size();) {
        const qsizetype n = std::min<qsizetype>(text.size() - pos, kReadBytes);
        std::copy_n(text.utf16() + pos, n, Room(n));
        Commit(n);
        pos += n;
    }
}

void TTextLoader::Finish()
{
    if (FPendingCount > 0)
        PutPiece(FPending.get(), FPendingCount);
    FPendingCount = 0;
    if (FOpenLength > 0)
        CloseRow(false);
    if (!FBlockRows.empty())
        EmitBlock();
    FArenas.reset();
    FPending.reset();
    FPendingCapacity = 0;
}

void TTextLoader::PutPiece(const char16_t *text, qsizetype count)
{
    // Normalises as NormalizeText does, and cuts rows as the store does: at each
    // CR, and after MaxRowLength characters.
    qsizetype i = 0;
    qint32 out = 0;
    while (i < count) {
        char16_t *const row = FBlockText.get() + FBlockChars;
        const qsizetype span = std::min<qsizetype>(count - i, MaxRowLength - FOpenLength);
        const qsizetype plain = FindLineEndOrTab(text + i, span);
        std::memcpy(row + FOpenLength, text + i, size_t(plain) * sizeof(char16_t));
        FOpenLength += int(plain);
        out += qint32(plain);
        i += plain;
        if (plain == span) {
            if (FOpenLength == MaxRowLength)
                CloseRow(false);
            continue;
        }
        const char16_t c = text[i];
        ++out;
        if (c == TAB) {
            row[FOpenLength++] = TAB;
            FOpenTab = true;
            ++i;
            if (FOpenLength == MaxRowLength)
                CloseRow(false);
            continue;
        }
        if (i + 1 < count && IsLineEndPair(c, text[i + 1])) {
            ++(c == CR ? FLineEnds.CRLF : FLineEnds.LFCR);
            i += 2;
        } else {
            ++(c == CR ? FLineEnds.CR : FLineEnds.LF);
            ++i;
        }
        row[FOpenLength++] = CR;
        CloseRow(true);
    }
    FPieces.push_back(out);
}

void TTextLoader::CloseRow(bool endsInCR)
{
    const int length = FOpenLength;
    // The cut a block split makes: a block takes rows while it stays within the
    // fill sizes.
    if (!FBlockRows.empty()
        && (int(FBlockRows.size()) + 1 > TRowBlocks::kFillRows
            || FBlockChars + length > TRowBlocks::kFillChars)) {
        EmitBlock();
    }
    TRowRecord record;
    record.Length = quint16(length);
    record.BookmarkBits = FPreviousEndsInCR ? 0 : bbContinuation;
    const bool wide = HasWideChar(QStringView(FBlockText.get() + FBlockChars, length));
    record.Flags = quint16(FRowFlags | (FOpenTab ? rfHasTab : 0) | (wide ? rfHasWide : 0));
    FBlockRows.push_back(record);
    FBlockChars += length;
    ++FBuilt->LengthCount[size_t(length)];
    FBuilt->LengthMax = std::max(FBuilt->LengthMax, length);
    FBuilt->LineEnds += endsInCR;
    FOpenLength = 0;
    FOpenTab = false;
    FPreviousEndsInCR = endsInCR;
}

void TTextLoader::EmitBlock()
{
    // A large text takes its blocks from arenas, and room for the styles its
    // scan will write; a small one from the heap, as edits do.
    if (!FArenas && FBuilt->Rows->CharCount() >= kArenaAfterChars)
        FArenas = std::make_unique<TBlockArenas>();
    if (FArenas) {
        TBlockArenaScope scope(*FArenas);
        FBuilt->Rows->AppendBlock(FBlockRows.data(), int(FBlockRows.size()), FBlockText.get(), true);
    } else {
        FBuilt->Rows->AppendBlock(FBlockRows.data(), int(FBlockRows.size()), FBlockText.get(), false);
    }
    FBlockRows.clear();
    // The row still open moves to the front.
    std::memmove(FBlockText.get(), FBlockText.get() + FBlockChars, size_t(FOpenLength) * sizeof(char16_t));
    FBlockChars = 0;
}

// ---- reading -------------------------------------------------------------------

namespace {

template <class TLoader>
TTextFormat ReadTextInto(QIODevice &device, TLoader &loader)
{
    TByteSource source(device);
    const qint64 size = source.Size();
    unsigned char head[4] = {};
    const qint64 headSize = source.Read(reinterpret_cast<char *>(head), 4);
    source.Restart();

    TTextFormat format;
    try {
        if (StartsWith(head, headSize, {0xEF, 0xBB, 0xBF})) {
            CheckMemory(source, size);
            format = {orv::TextEncoding::Utf8, true};
            if (DecodeAll(source, 3, TDecoding::Utf8, loader))
                return format;
        } else if (size % 2 == 0 && (StartsWith(head, headSize, {0xFF, 0xFE})
                                     || StartsWith(head, headSize, {0xFE, 0xFF}))) {
            // An odd byte count cannot be UTF-16; such a file is read as 8-bit text.
            CheckMemory(source, size / 2);
            const bool little = head[0] == 0xFF;
            format = {little ? orv::TextEncoding::Utf16LE : orv::TextEncoding::Utf16BE, true};
            DecodeAll(source, 2, little ? TDecoding::Utf16LE : TDecoding::Utf16BE, loader);
            return format;
        } else {
            CheckMemory(source, size);
            format = {orv::TextEncoding::Utf8, false};
            if (DecodeAll(source, 0, TDecoding::Utf8, loader))
                return format;
        }
        // Not UTF-8 after all: every byte is a character of Windows-1252.
        loader.Reset();
        source.Restart();
        format = {orv::TextEncoding::Windows1252, false};
        DecodeAll(source, 0, TDecoding::Windows1252, loader);
        return format;
    } catch (const std::bad_alloc &) {
        loader.Reset();
        source.Fail(QStringLiteral("There is not enough memory to open it."));
    }
}

} // namespace

// Takes the characters whole and brings them into the stored form at the end,
// in place: the result is never longer than what came in.
class TStoredTextLoader {
public:
    explicit TStoredTextLoader(TStoredText &text) : FText(text) { FText.FLength = 0; }
    char16_t *Room(qsizetype n) { return FText.Room(FLength + n + 1) + FLength; }
    void Commit(qsizetype written) { FLength += written; }
    void Finish()
    {
        FText.FLength = NormalizeInPlace(FText.Room(FLength + 1), FLength);
    }
    void Reset() { FLength = 0; }

private:
    TStoredText &FText;
    qsizetype FLength = 0;
};

TTextFormat ReadText(QIODevice &device, TTextLoader &loader)
{
    return ReadTextInto(device, loader);
}

char16_t *TStoredText::Room(qsizetype n)
{
    if (n > FCapacity) {
        // Grown by half again, keeping what it holds, so a run of files of
        // growing size moves its characters a few times only.
        const qsizetype capacity = std::max(n, FCapacity + FCapacity / 2);
        std::unique_ptr<char16_t[]> grown(new char16_t[size_t(capacity)]);
        std::copy_n(FChars.get(), FCapacity, grown.get());
        FChars = std::move(grown);
        FCapacity = capacity;
    }
    return FChars.get();
}

void TStoredText::Release()
{
    FChars.reset();
    FCapacity = 0;
    FLength = 0;
}

TTextFormat ReadStoredText(QIODevice &device, TStoredText &text)
{
    TStoredTextLoader loader(text);
    try {
        return ReadTextInto(device, loader);
    } catch (...) {
        text.FLength = 0;
        throw;
    }
}

qsizetype StoredUtf8Start(const char *bytes, qsizetype size, bool checked)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    // As ReadText chooses; a UTF-16 BOM is no UTF-8, so checked bytes holding one fail below.
    if (!checked && size % 2 == 0 && (StartsWith(p, size, {0xFF, 0xFE}) || StartsWith(p, size, {0xFE, 0xFF})))
        return -1;
    const qsizetype start = StartsWith(p, size, {0xEF, 0xBB, 0xBF}) ? 3 : 0;
    return !checked || orv::IsValidUtf8(bytes + start, size - start) ? start : -1;
}
