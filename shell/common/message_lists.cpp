// The message lists, their line format, and the line marks their lines lay.
#include "shell/common/message_lists.h"

#include "editor/control/syntax_editor.h"
#include "shell/common/document_host.h"
#include "shell/common/document_routines.h"
#include "shell/common/editor_entry.h"
#include "shell/common/named_marks.h"

#include "platform/grep.h"
#include "platform/translation.h"

#include <QCoreApplication>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace orv {

namespace {

// The loops step from the first kind to the last, and the kind is also a bit number in
// FPendingKinds, so the kinds must follow each other without gaps and stay below 32.
constexpr int kFirstKind = mkSearchResults;
constexpr int kLastKind = mkPerlMessages;

// The kind stands first in a mark's name, so the marks of one kind can be deleted together by this
// prefix.
QString markPrefix(int kind)
{
    return QString::number(kind) + QLatin1String("linemark");
}

// The file whose editor a located text points into: the second name of a
// two-name location, else the file part. Empty when the text has no location.
bool markTarget(TGrep *grep, const QString &text, QString &file, int &line)
{
    QString filePart;
    if (!ParseMessageLine(text, line, filePart, grep))
        return false;
    const qsizetype bar = filePart.indexOf(QLatin1Char('|'));
    file = bar >= 0 ? filePart.mid(bar + 1) : filePart;
    return true;
}

// Looks for the bar only before the location, so a "|" in the message itself does not count.
bool isTwoNameLine(TGrep *grep, const QString &text)
{
    int line = 0;
    QString filePart;
    return ParseMessageLine(text, line, filePart, grep) && filePart.contains(QLatin1Char('|'));
}

void deleteMarksOfKind(TCustomSyntaxEditor &editor, int kind)
{
    NamedMarks(editor).DeleteNamedBookmarksStartingWith(markPrefix(kind));
}

// Null when no tab holds the file or its tab has no editor; callers must test for it.
TCustomSyntaxEditor *editorOfFile(TDocumentHost &host, const QString &fileName)
{
    const int index = FindOpenDocument(host, fileName);
    TEditorEntry *entry = index >= 0 ? host.TabEntry(index) : nullptr;
    return entry ? entry->Memo.data() : nullptr;
}

// Kind 0 stands for all the lists, and an unknown kind gives none. RemoveMessages uses the list
// pointers of these kinds without a test, so only kinds that GetMessageList knows may be returned.
QList<int> kindsFor(int kind)
{
    if (kind == 0)
        return {2, 3, 4, 5, 6};
    if (kind >= kFirstKind && kind <= kLastKind)
        return {kind};
    return {};
}

// Removes the lines and hands back the removed ones.
QStringList takeLinesOf(const QString &fileName, TMessageList &list)
{
    // An empty file name takes every line. The lines handed back are in their stored form, so a
    // long hit may be shortened, but its head, name and location are whole.
    return list.takeIf(
        [&fileName](const QString &line) { return fileName.isEmpty() || MessageBelongsTo(MessageText(line), fileName); });
}

} // namespace

// ---- TMessageList ----

namespace {

constexpr qint32 kChunkBytes = 1 << 20;

// Where the file name of a located line ends: at the "(" that opens its first
// "(n): "; the split only has to be the same each time, the line is put back whole.
qsizetype fileNameEnd(QStringView text)
{
    // In "a(1).htm(12): x" the first "): " follows the 12, and the last "(" before it opens "(12",
    // so the name is "a(1).htm". Without a location the result is -1.
    const qsizetype close = text.indexOf(QLatin1String("): "));
    return close < 0 ? -1 : text.first(close).lastIndexOf(u'(');
}

// The columns a and b of a search hit's head "a,b~"; false for any other head.
bool hitColumns(QStringView head, int &a, int &b)
{
    // "5,9~" gives 5 and 9. Columns count from 1 and b lies one past the hit, so b equal to a is
    // an empty hit and still valid.
    const qsizetype comma = head.indexOf(u',');
    if (comma <= 0 || !head.endsWith(u'~'))
        return false;
    bool okA = false, okB = false;
    a = head.first(comma).toInt(&okA);
    b = head.sliced(comma + 1, head.size() - comma - 2).toInt(&okB);
    return okA && okB && a >= 1 && b >= a;
}

// The line number of a rest "(n): text" and where its text starts; false when
// it does not begin so.
bool restLocation(QStringView rest, int &line, qsizetype &textStart)
{
    // For "(12): text" the bracket closes at 3, the line is 12 and the text starts at 6. "(): "
    // closes at 1 and is refused.
    const qsizetype close = rest.indexOf(QLatin1String("): "));
    if (!rest.startsWith(u'(') || close < 2)
        return false;
    bool ok = false;
    line = rest.sliced(1, close - 1).toInt(&ok);
    textStart = close + 3;
    return ok && line >= 1;
}

// Characters up to U+00FF fit in one byte each, which lets store halve the room such a text takes.
bool latin1Only(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

} // namespace

TMessageList::TMessageList(std::initializer_list<QString> lines)
{
    for (const QString &line : lines)
        append(line);
}

TMessageList::TMessageList(const QStringList &lines)
{
    append(lines);
}

TMessageList &TMessageList::operator=(const QStringList &lines)
{
    // Gives back the old lines' memory first; clear leaves ReadBack as it is, so the new lines are
    // shortened by the same rule.
    clear();
    append(lines);
    return *this;
}

// Copies the text into the current chunk and returns where it lies. Length counts characters, not
// bytes, so readers must look at Wide to know how many bytes belong to the piece.
TMessageList::TPiece TMessageList::store(QStringView text)
{
    TPiece piece;
    piece.Length = qint32(text.size());
    piece.Wide = !latin1Only(text);
    const qsizetype bytes = text.size() * (piece.Wide ? 2 : 1);
    // An empty piece points to no chunk; appendTo tests the length before it looks at the chunk.
    if (bytes == 0)
        return piece;
    // A piece is never split over two chunks: if it does not fit, the rest of the current chunk
    // stays unused.
    if (bytes > FChunkRoom - FChunkUsed) {
        // A long line gets a chunk of its own; the next short one starts a fresh chunk.
        const qsizetype room = std::max<qsizetype>(bytes, kChunkBytes);
        FChunks.push_back(std::make_unique_for_overwrite<char[]>(size_t(room)));
        FChunkRoom = qint32(room);
        FChunkUsed = 0;
    }
    // Set after a new chunk may have been added, so that the piece points into the chunk that
    // takes its bytes.
    piece.Chunk = qint32(FChunks.size() - 1);
    piece.Pos = FChunkUsed;
    char *out = FChunks.back().get() + FChunkUsed;
    if (piece.Wide) {
        // Copied as bytes because a wide piece may start at an odd position, right after a
        // one-byte piece, where two-byte characters could not be accessed directly.
        std::memcpy(out, text.data(), size_t(bytes));
    } else {
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = char(text[i].unicode());
    }
    FChunkUsed += qint32(bytes);
    return piece;
}

// Despite the name nothing grows here: out must already have room for piece.Length characters.
void TMessageList::appendTo(QChar *out, const TPiece &piece) const
{
    if (piece.Length == 0)
        return;
    const char *in = FChunks[size_t(piece.Chunk)].get() + piece.Pos;
    if (piece.Wide) {
        std::memcpy(static_cast<void *>(out), in, size_t(piece.Length) * 2);
    } else {
        // Goes through uchar, or a byte such as 0xE4 could turn negative and widen to the wrong
        // character.
        for (qint32 i = 0; i < piece.Length; ++i)
            out[i] = QChar(char16_t(uchar(in[i])));
    }
}

qint32 TMessageList::fileIndex(QStringView name)
{
    // The newest name is tried first, so a row of lines from one file that was just added needs
    // neither a string copy nor a hash lookup. An index stays valid until clear, since names are
    // not removed singly.
    if (!FFiles.isEmpty() && FFiles.last() == name)
        return qint32(FFiles.size() - 1);
    const QString key = name.toString();
    const auto found = FFileIndex.constFind(key);
    if (found != FFileIndex.constEnd())
        return *found;
    FFiles << key;
    FFileIndex.insert(key, qint32(FFiles.size() - 1));
    return qint32(FFiles.size() - 1);
}

void TMessageList::append(const QString &line)
{
    appendLine(line, nullptr);
}

void TMessageList::append(const QString &line, const QString &fileName)
{
    appendLine(line, &fileName);
}

void TMessageList::append(const QStringList &lines, const QString &fileName)
{
    for (const QString &line : lines)
        appendLine(line, &fileName);
}

void TMessageList::appendAll(const TMessageList &other)
{
    // The name goes along only where the line was stored with one; for the others appendLine finds
    // it again from the text. The lines are taken with at, so a shortened hit is read back where
    // that works.
    for (qsizetype i = 0; i < other.size(); ++i) {
        const TLine &line = other.FLines[size_t(i)];
        if (line.Named)
            appendLine(other.at(i), &other.FFiles[line.File]);
        else
            appendLine(other.at(i), nullptr);
    }
}

// The length of the name the line was added with. -1 tells SplitMessageLine and ParseMessageLine
// to search for the location themselves.
qsizetype TMessageList::fileNameLength(qsizetype i) const
{
    const TLine &line = FLines[size_t(i)];
    return line.Named ? FFiles[line.File].size() : -1;
}

// Cuts a line into three parts: "5,9~a.htm(12): text" becomes the head "5,9~", the file "a.htm"
// and the rest "(12): text". The file is held as an index, so its name is stored once however many
// lines it has.
void TMessageList::appendLine(const QString &line, const QString *fileName)
{
    const QStringView all(line);
    // Without a "~" this is 0: the head is empty and the whole line is text.
    const qsizetype headEnd = line.indexOf(u'~') + 1;
    const QStringView text = all.sliced(headEnd);
    TLine stored;
    // A name the line was written for ends where it ends; a file name may hold "(3): ".
    stored.Named = fileName && !fileName->isEmpty() && text.startsWith(*fileName);
    const qsizetype nameEnd = stored.Named ? fileName->size() : fileNameEnd(text);
    stored.Head = store(all.first(headEnd));
    QStringView rest = text;
    // With no name found, or an empty one, File stays unset and the whole text is kept as the
    // rest.
    if (nameEnd > 0) {
        stored.File = fileIndex(text.first(nameEnd));
        rest = text.sliced(nameEnd);
    }
    // Several hits in one line of a file repeat the same rest, so they share its bytes. The null
    // test keeps an empty rest from matching while nothing is remembered yet.
    if (!FLastRest.isNull() && rest == FLastRest) {
        stored.Rest = FLastRestPiece;
        stored.FullLength = FLastFullLength;
    } else {
        // A hit's text that goes past what the list shows is read back when wanted;
        // one of several rows (joined by LF) is kept whole.
        int a = 0, b = 0, lineNumber = 0;
        qsizetype textStart = 0;
        QStringView kept = rest;
        if (ReadBack && stored.File >= 0 && hitColumns(all.first(headEnd), a, b)
            && restLocation(rest, lineNumber, textStart) && rest.size() - textStart > ExcerptLength
            && !rest.sliced(textStart).contains(u'\n')) {
            // Keeps the "(n): " and the first ExcerptLength characters. FullLength counts the text
            // without the location, so at can check what it reads back.
            kept = rest.first(textStart + ExcerptLength);
            stored.FullLength = qint32(rest.size() - textStart);
        }
        stored.Rest = store(kept);
        // The whole rest is remembered, not the excerpt: two long lines that differ only beyond
        // the excerpt must not share a piece.
        FLastRest = rest.toString();
        FLastRestPiece = stored.Rest;
        FLastFullLength = stored.FullLength;
    }
    FLines.push_back(stored);
}

void TMessageList::append(const QStringList &lines)
{
    for (const QString &line : lines)
        append(line);
}

// The full line. For a shortened hit this calls ReadBack, so code that needs only the head, name
// or location should use storedAt.
QString TMessageList::at(qsizetype i) const
{
    QString line = storedAt(i);
    const TLine &held = FLines[size_t(i)];
    // A negative FullLength means the line is held whole.
    if (held.FullLength < 0 || !ReadBack)
        return line;
    const QString &file = FFiles[held.File];
    const qsizetype restStart = held.Head.Length + file.size();
    const QStringView rest = QStringView(line).sliced(restStart);
    int a = 0, b = 0, lineNumber = 0;
    qsizetype textStart = 0;
    if (!hitColumns(QStringView(line).first(held.Head.Length), a, b) || !restLocation(rest, lineNumber, textStart))
        return line;
    const QString text = ReadBack(file, lineNumber, a, b);
    // A file changed since the search no longer holds the text: the excerpt stays.
    const QStringView excerpt = rest.sliced(textStart);
    // Both the length and the beginning must agree with what was stored.
    if (text.size() != held.FullLength || !text.startsWith(excerpt))
        return line;
    // Head, name and "(n): " stay, and the text read back takes the excerpt's place.
    line.truncate(restStart + textStart);
    line += text;
    return line;
}

// Puts the line together from what is held, without reading a file. With maxLength 20, a head of 4
// and a name of 10 leave 6 characters for the rest; a negative maxLength sets no limit.
QString TMessageList::storedAt(qsizetype i, qsizetype maxLength) const
{
    Q_ASSERT(i >= 0 && i < size());
    const TLine &line = FLines[size_t(i)];
    const QString *file = line.File >= 0 ? &FFiles[line.File] : nullptr;
    const qsizetype fileLength = file ? file->size() : 0;
    qsizetype left = line.Head.Length + fileLength + line.Rest.Length;
    if (maxLength >= 0)
        left = std::min(left, maxLength);
    // May start uninitialized because the three parts below fill exactly this many characters.
    QString text(left, Qt::Uninitialized);
    QChar *out = text.data();
    // Takes the piece by value: its length is cut to the room left without changing the stored
    // record.
    const auto put = [&](TPiece piece) {
        piece.Length = qint32(std::min<qsizetype>(piece.Length, left));
        appendTo(out, piece);
        out += piece.Length;
        left -= piece.Length;
    };
    put(line.Head);
    if (file) {
        const qsizetype n = std::min(fileLength, left);
        std::copy(file->cbegin(), file->cbegin() + n, out);
        out += n;
        left -= n;
    }
    put(line.Rest);
    return text;
}

void TMessageList::removeAt(qsizetype i)
{
    // Only the record goes. The text and the file name stay in memory until clear, as other lines
    // may share them.
    FLines.erase(FLines.begin() + i);
}

QString TMessageList::takeAt(qsizetype i)
{
    // Read before the removal, after which i names the following line.
    QString line = at(i);
    removeAt(i);
    return line;
}

// The test sees lines in their stored form, so it must not depend on the end of a long hit. The
// kept lines move up in place and keep their order; kept never passes i, so no record is
// overwritten before it is read.
QStringList TMessageList::takeIf(const std::function<bool(const QString &line)> &take)
{
    QStringList taken;
    size_t kept = 0;
    for (size_t i = 0; i < FLines.size(); ++i) {
        QString line = storedAt(qsizetype(i));
        if (take(line))
            taken << std::move(line);
        else
            FLines[kept++] = FLines[i];
    }
    FLines.resize(kept);
    // With the last line gone nothing points into the chunks any more, so their memory can go back
    // too.
    if (FLines.empty())
        clear();
    return taken;
}

void TMessageList::clear()
{
    // The memory goes back, not only the lines.
    std::deque<TLine>().swap(FLines);
    FChunks.clear();
    FChunks.shrink_to_fit();
    FChunkUsed = FChunkRoom = 0;
    FFiles.clear();
    FFileIndex.clear();
    // Has to go with the chunks: a remembered rest would let the next line share a piece whose
    // bytes are gone.
    FLastRest = QString();
    FLastRestPiece = {};
    FLastFullLength = -1;
}

QStringList TMessageList::toStringList() const
{
    QStringList lines;
    lines.reserve(size());
    // Uses at, so each shortened hit may cause a read; storedAt is the cheaper way to go through a
    // large list.
    for (qsizetype i = 0; i < size(); ++i)
        lines << at(i);
    return lines;
}

bool TMessageList::contains(const QString &line) const
{
    // Compares full lines one after the other, so the cost grows with the list and with the hits
    // to be read back.
    for (qsizetype i = 0; i < size(); ++i)
        if (at(i) == line)
            return true;
    return false;
}

bool operator==(const TMessageList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.at(i) != b[i])
            return false;
    return true;
}

// ---- TMessageLists ----

TMessageList *TMessageLists::GetMessageList(int kind)
{
    switch (kind) {
    case mkSearchResults: return &SearchResults;
    case mkLinkCheckResults: return &LinkCheckResults;
    case mkValidateResults: return &ValidateResults;
    case mkEsiMessages: return &EsiMessages;
    case mkPerlMessages: return &PerlMessages;
    default: return nullptr;
    }
}

// Returns 0 for a list that is not one of this object's. The const_cast serves only to compare
// addresses; nothing is changed.
int TMessageLists::KindOf(const TMessageList *list) const
{
    for (int kind = kFirstKind; kind <= kLastKind; ++kind)
        if (const_cast<TMessageLists *>(this)->GetMessageList(kind) == list)
            return kind;
    return 0;
}

TMessageLists::TMessageLists(TGrep *grep) : Grep(grep) {}

TMessageLists::~TMessageLists() = default;

void TMessageLists::AddMarker(const QString &line, int kind, const QString &fileName)
{
    TMessageList *list = GetMessageList(kind);
    if (!list)
        return;
    // Set before the view is told, so a handler called at once already finds it true.
    MarkersChanged = true;
    list->append(line, fileName);
    refreshLater(kind);
}

void TMessageLists::AddMarkers(const QStringList &lines, int kind, const QString &fileName)
{
    TMessageList *list = GetMessageList(kind);
    // An empty batch sets no flag and tells no view.
    if (!list || lines.isEmpty())
        return;
    MarkersChanged = true;
    list->append(lines, fileName);
    refreshLater(kind);
}

void TMessageLists::ListChanged(int kind)
{
    // The bit is cleared before the callback: a waiting refresh does not repeat this notice, while
    // lines added by the callback can ask for a new one. The range test keeps the shift to known
    // kinds.
    if (kind >= kFirstKind && kind <= kLastKind)
        FPendingKinds &= ~(1u << kind);
    if (OnListChanged)
        OnListChanged(kind);
}

// Delivers the waiting notices now. A timer still running then finds no bits set and does nothing.
void TMessageLists::FlushChanges()
{
    for (int kind = kFirstKind; kind <= kLastKind; ++kind)
        if (FPendingKinds & (1u << kind))
            ListChanged(kind);
}

void TMessageLists::refreshLater(int kind)
{
    // Without an event loop to wait for, the view hears at once.
    if (!QCoreApplication::instance()) {
        ListChanged(kind);
        return;
    }
    FPendingKinds |= 1u << kind;
    if (!FRefresh) {
        FRefresh = std::make_unique<QTimer>();
        FRefresh->setSingleShot(true);
        // An interval of 0 fires once control is back in the event loop, so many lines added in
        // one go lead to a single notice per kind.
        FRefresh->setInterval(0);
        // The timer is its own context object and belongs to this object, so the connection ends
        // with it and cannot call a destroyed one.
        QObject::connect(FRefresh.get(), &QTimer::timeout, FRefresh.get(), [this] { FlushChanges(); });
    }
    if (!FRefresh->isActive())
        FRefresh->start();
}

QString MessageText(const QString &line)
{
    // Without a "~" indexOf gives -1 and the whole line is returned.
    return line.mid(line.indexOf(QLatin1Char('~')) + 1);
}

QString MessageHead(const QString &line)
{
    const qsizetype tilde = line.indexOf(QLatin1Char('~'));
    // A line without "~" comes back whole, so callers must check that a head really holds two
    // numbers.
    return tilde < 0 ? line : line.left(tilde);
}

bool ParseMessageLine(const QString &text, int &line, QString &filePart, TGrep *grep, qsizetype nameEnd)
{
    if (nameEnd >= 0) {
        // "(" digits-or-minus "):" right after the name, or no location at all.
        if (nameEnd >= text.size() || text[nameEnd] != u'(')
            return false;
        qsizetype close = nameEnd + 1;
        while (close < text.size() && ((text[close] >= u'0' && text[close] <= u'9') || text[close] == u'-'))
            ++close;
        // Refuses "()" and a text that stops before the full "):".
        if (close == nameEnd + 1 || close + 1 >= text.size() || text[close] != u')' || text[close + 1] != u':')
            return false;
        filePart = text.left(nameEnd);
        const QStringView number = QStringView(text).sliced(nameEnd + 1, close - nameEnd - 1);
        bool ok = false;
        const int value = number.toInt(&ok);
        // A minus sign or a number too large for an int gives -1, which JumpToMessageLine takes as
        // a file without a line to go to.
        line = number.contains(u'-') || !ok ? -1 : value;
        return true;
    }
    TGrep own;
    // A caller's TGrep loses the pattern and text it held.
    TGrep &search = grep ? *grep : own;
    search.SetRegExp(QStringLiteral("\\([0-9-]+\\):"));
    search.SetText(text);
    if (!search.Find())
        return false;
    const TSubRegExp &match = search.GetSub(0);
    // StartPos counts from 1, so StartPos - 1 characters stand before the bracket.
    filePart = text.left(match.StartPos - 1);
    // Drops "(" in front and "):" behind: "(12):" has 5 characters, of which 2 remain.
    const QString number = match.Text.mid(1, match.Text.size() - 3);
    bool ok = false;
    const int value = number.toInt(&ok);
    line = number.contains(QLatin1Char('-')) || !ok ? -1 : value;
    return true;
}

TMessageLineParts SplitMessageLine(const QString &line, int kind, qsizetype nameLength)
{
    TMessageLineParts parts;
    const QString text = MessageText(line);
    qsizetype end = -1;
    // A length that cannot fit the text falls back to the search. If it fits but no "(" follows
    // the name, end stays -1 and the whole text becomes the message.
    if (nameLength < 0 || nameLength > text.size())
        end = text.indexOf(QLatin1String("): "));
    else if (nameLength < text.size() && text[nameLength] == u'(')
        end = text.indexOf(QLatin1String("): "), nameLength);
    if (end >= 0) {
        // The "): " stays with the location, so location and message together make up the text,
        // unless a first name is removed below.
        parts.Location = text.left(end + 3);
        parts.Message = text.mid(end + 3);
        if (kind == mkEsiMessages) {
            const qsizetype bar = parts.Location.indexOf(QLatin1Char('|'));
            if (bar >= 0)
                parts.Location.remove(0, bar + 1);
        }
    } else {
        parts.Message = text;
    }
    parts.Alarm = parts.Message.contains(QLatin1String(" * "));
    const QStringList range = MessageHead(line).split(QLatin1Char(','));
    if (range.size() == 2 && !parts.Alarm) {
        bool okA = false, okB = false;
        const int a = range[0].toInt(&okA);
        const int b = range[1].toInt(&okB);
        // Head "5,9" gives BoldStart 4 and length 4; with a message of 6 characters the length is
        // cut to 2. An empty hit, b equal to a, gets no bold part.
        if (okA && okB && a >= 1 && b > a && a <= parts.Message.size()) {
            parts.BoldStart = a - 1;
            parts.BoldLength = int(std::min<qsizetype>(b - a, parts.Message.size() - parts.BoldStart));
        }
    }
    return parts;
}

// The colors hold blue in the highest byte, then green, then red, so 0xFF0000 is blue and not red.
TColor LocationColor(int kind)
{
    switch (kind) {
    case mkSearchResults: return 0x800000;    // navy
    case mkLinkCheckResults: return 0xFF0000; // blue
    case mkValidateResults: return 0x000080;  // maroon
    case mkEsiMessages: return 0x808000;      // teal
    default: return clWindowText;
    }
}

QString LineMarkName(int kind, int line)
{
    return markPrefix(kind) + QString::number(line);
}

namespace {

// The start offsets of lines given in ascending order, found in one walk over
// the rows. Rows end at a line end or at the row cap; only the line ends count.
std::vector<qint64> lineStartOffsets(const TTextStore &store, const std::vector<int> &lines)
{
    std::vector<qint64> offsets;
    offsets.reserve(lines.size());
    const int rows = store.RowCount();
    int current = 1;
    int row = 0;
    int lastLineStart = 0;
    for (const int line : lines) {
        while (current < line && row < rows) {
            if (store.RowEndsInCR(row)) {
                ++current;
                lastLineStart = row + 1;
            }
            ++row;
        }
        // The empty line after a final line end starts at the text's end.
        offsets.push_back(lastLineStart >= rows ? store.CharCount() : store.RowStartOffset(lastLineStart));
    }
    return offsets;
}

} // namespace

qint64 LineStartOffset(TCustomSyntaxEditor &editor, int line)
{
    return lineStartOffsets(editor.Store(), {line}).front();
}

void SetLineMarker(int kind, TCustomSyntaxEditor &editor, int line)
{
    SetLineMarkers(kind, editor, {line});
}

void SetLineMarkers(int kind, TCustomSyntaxEditor &editor, const std::vector<int> &lines)
{
    // The walk needs ascending lines without repeats; the caller's order may be anything, and
    // repeats are allowed.
    std::vector<int> sorted = lines;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<qint64> offsets;
    TNamedMarks &marks = NamedMarks(editor);
    for (const int line : lines) {
        const QString name = LineMarkName(kind, line);
        // An existing mark is left where it is, so a second message for the same line lays nothing
        // and needs no measuring.
        if (marks.FindNamedBookmark(name) >= 0)
            continue;
        // Measured once, when the first mark is wanted.
        if (offsets.empty())
            offsets = lineStartOffsets(editor.Store(), sorted);
        // Finds the line's index in sorted, which is also its index in offsets, since the two run
        // in parallel.
        const auto at = std::lower_bound(sorted.begin(), sorted.end(), line);
        marks.SetNamedBookmark(name, offsets[size_t(at - sorted.begin())]);
    }
}

void MarkErrorLine(TDocumentHost &host, int line, const QString &fileName)
{
    // Nothing happens when the file is not open in an editor.
    if (TCustomSyntaxEditor *editor = editorOfFile(host, fileName))
        SetLineMarker(mkPerlMessages, *editor, line);
}

bool MessageBelongsTo(const QString &text, const QString &fileName)
{
    if (fileName.isEmpty())
        return true;
    // A text that is only the name has no character after it to test and does not belong.
    if (text.size() <= fileName.size() || !text.startsWith(fileName))
        return false;
    // The character after the name must end it, or "a.htm" would also claim the lines of "a.html".
    // The "|" lets a two-name line belong to its first file.
    const QChar next = text[fileName.size()];
    return next == QLatin1Char('(') || next == QLatin1Char(':') || next == QLatin1Char('|');
}

void RestoreLineMarkers(TMessageLists &lists, TEditorEntry &entry, int kind)
{
    const TMessageList *list = lists.GetMessageList(kind);
    if (!list || !entry.Memo)
        return;
    // Only heads and locations are read: the lines as held serve.
    std::vector<int> lines;
    for (qsizetype i = list->size() - 1; i >= 0; --i) {
        const QString stored = list->storedAt(i);
        const QString text = MessageText(stored);
        int line = 0;
        QString target;
        // A two-name line marks only the file after the bar: "x.tpl|y.htm(7): " lays a mark in
        // y.htm and none in x.tpl.
        if (isTwoNameLine(lists.Grep, text)) {
            if (markTarget(lists.Grep, text, target, line) && target == entry.FileName)
                lines.push_back(line);
        } else if (MessageBelongsTo(text, entry.FileName) && !entry.FileName.isEmpty()) {
            // The location follows the name, whatever "(n): " the name holds.
            QString filePart;
            if (ParseMessageLine(text, line, filePart, lists.Grep, entry.FileName.size()))
                lines.push_back(line);
        }
    }
    // Laid together, so the editor's rows are walked once for all the lines.
    SetLineMarkers(kind, *entry.Memo, lines);
}

// Takes only the lines away; the editors' marks stay, unlike in RemoveMessages. The view is told
// only when something was removed.
bool RemoveMessagesOf(TMessageLists &lists, const QString &fileName, TMessageList &list)
{
    const bool removed = !takeLinesOf(fileName, list).isEmpty();
    if (removed)
        lists.ListChanged(lists.KindOf(&list));
    return removed;
}

// Removes the file's lines from one list, or from all with kind 0, together with the marks they
// laid; an empty name means all files. Returns whether a line went; marks are deleted even when
// none did.
bool RemoveMessages(TDocumentHost &host, const QString &fileName, int kind)
{
    TMessageLists &lists = host.MessageLists();
    bool any = false;
    for (int k : kindsFor(kind)) {
        TMessageList &list = *lists.GetMessageList(k);
        const QStringList removed = takeLinesOf(fileName, list);
        // The file's marks of the kind go with its lines, so the next run lays fresh ones.
        if (fileName.isEmpty()) {
            for (int i = 0; i < host.TabCount(); ++i)
                if (TEditorEntry *entry = host.TabEntry(i); entry && entry->Memo)
                    deleteMarksOfKind(*entry->Memo, k);
        } else if (TCustomSyntaxEditor *editor = editorOfFile(host, fileName)) {
            deleteMarksOfKind(*editor, k);
        }
        if (removed.isEmpty())
            continue;
        any = true;
        lists.ListChanged(k);
        // Without a name the marks of this kind are already gone from all tabs.
        if (fileName.isEmpty())
            continue;
        // Two-name lines laid their marks in the file they show; a mark that a
        // line still listed uses stays.
        QSet<QString> stillUsed;
        for (qsizetype i = 0; i < list.size(); ++i) {
            QString target;
            int n = 0;
            if (markTarget(lists.Grep, MessageText(list.storedAt(i)), target, n))
                stillUsed.insert(target + QLatin1Char('\n') + QString::number(n));
        }
        for (const QString &line : removed) {
            const QString text = MessageText(line);
            QString target;
            int n = 0;
            // Only two-name lines that point into another file are left to handle; the marks in
            // fileName itself went with the prefix above.
            if (!isTwoNameLine(lists.Grep, text) || !markTarget(lists.Grep, text, target, n) || target == fileName
                || stillUsed.contains(target + QLatin1Char('\n') + QString::number(n)))
                continue;
            if (TCustomSyntaxEditor *editor = editorOfFile(host, target))
                NamedMarks(*editor).DeleteNamedBookmark(LineMarkName(k, n));
        }
    }
    return any;
}

void ClearMessages(TDocumentHost &host, int kind)
{
    TMessageList *list = host.MessageLists().GetMessageList(kind);
    // Unlike RemoveMessages, kind 0 does nothing here, as no single list belongs to it.
    if (!list)
        return;
    for (int i = 0; i < host.TabCount(); ++i)
        if (TEditorEntry *entry = host.TabEntry(i); entry && entry->Memo)
            deleteMarksOfKind(*entry->Memo, kind);
    list->clear();
    // The view is told at once, even if the list was already empty.
    host.MessageLists().ListChanged(kind);
}

// Opens the file a line names and selects the hit, or puts the caret at the line's start. False
// when there is no location, the file cannot be activated or no mark for the line is found.
bool JumpToMessageLine(TDocumentHost &host, const QString &line, int kind, qsizetype nameLength)
{
    const QString text = MessageText(line);
    int lineNo = 0;
    QString file;
    if (!ParseMessageLine(text, lineNo, file, host.MessageLists().Grep, nameLength))
        return false;
    if (kind == mkEsiMessages) {
        // Of two names the second is the file to show.
        const qsizetype bar = file.indexOf(QLatin1Char('|'));
        if (bar >= 0)
            file.remove(0, bar + 1);
    }
    if (!ActivateDocument(host, file, true))
        return false;
    // Read only now, because activating the document may have changed the current tab.
    const int index = host.TabIndex();
    TEditorEntry *entry = index >= 0 ? host.TabEntry(index) : nullptr;
    if (!entry || !entry->Memo)
        return false;
    TCustomSyntaxEditor &editor = *entry->Memo;
    // A location without a usable number, such as "(-1)", is satisfied by showing the file.
    bool found = lineNo <= 0;
    if (lineNo > 0) {
        TNamedMarks &marks = NamedMarks(editor);
        // Marks of all kinds are tried, not only the given one, and the first found wins. The
        // position comes from the mark alone; lines are not counted here.
        for (int k = kFirstKind; k <= kLastKind && !found; ++k) {
            const qint64 offset = marks.FindNamedBookmark(LineMarkName(k, lineNo));
            if (offset < 0)
                continue;
            found = true;
            const QStringList range = MessageHead(line).split(QLatin1Char(','));
            bool okA = false, okB = false;
            const int a = range.size() == 2 ? range[0].toInt(&okA) : 0;
            const int b = range.size() == 2 ? range[1].toInt(&okB) : 0;
            // Columns count from 1: with the mark at 100, head "5,9" selects 104 to 108. A head
            // that is no such pair only moves the caret.
            if (okA && okB && a >= 1 && b >= a)
                editor.SetSelection(offset + a - 1, offset + b - 1);
            else
                editor.SetSelStart(offset);
        }
        if (!found) {
            host.ShowStatusMessage(Translate(QStringLiteral("Refered line not found.")));
            host.Beep();
        }
    }
    // The editor gets the focus even when the line was not found, since its file is now in front.
    editor.setFocus();
    return found;
}

} // namespace orv
