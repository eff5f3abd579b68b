// The bookmark store of the documents.
#include "shell/common/bookmark_store.h"

#include "editor/control/syntax_editor.h"
#include "platform/file_replacement.h"
#include "platform/ini_file.h"
#include "platform/text_codec.h"
#include "platform/whole_file.h"
#include "shell/common/editor_entry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPoint>

#include <exception>

namespace orv {

namespace {

// Keeps the bookmarks and caret of documents between sessions, with an index from file name to
// number and one file of marks per number. TBookmarkIndex reads the whole index into memory,
// escapes what would clash with its syntax, and writes it back in one replacement. SaveBookmarks
// finds or assigns the number and must have the index saved before it writes the marks.
// LoadBookmarks takes a number as text, the form NumberOf returns, and puts the marks into an
// editor.
const QString kBookmarks = QStringLiteral("bookmarks");
const QString kReverse = QStringLiteral("bookmarksreverse");
const QString kNext = QStringLiteral("next");
const QString kMark = QStringLiteral("mark");

QString markFileName(const QString &configDir, int number)
{
    // Nothing is put between the parts, so configDir must end in a separator. Negative numbers
    // give names such as "bookmark/-1".
    return configDir + QStringLiteral("bookmark/") + QString::number(number);
}

// A stored number names a file of ours only when it is a number of the store.
bool validNumber(const QString &text, int &number)
{
    bool ok = false;
    number = text.trimmed().toInt(&ok);
    // Zero is refused and there is no lower limit, because documents in the configuration folder
    // have negative numbers.
    return ok && number != 0 && number <= kBookmarkRing;
}

bool mustEscape(QChar c, bool atEdge)
{
    switch (c.unicode()) {
    case u'%': case u'=': case u';': case u'[': case u']': case u'"': case u'\'': case u'\r': case u'\n':
        return true;
    case u' ': case u'\t':
        // A blank at either end would be lost when the reader trims keys and values; one inside
        // the text is kept as it is.
        return atEdge;
    default:
        return c.unicode() < 0x20;
    }
}

// Gives -1 for a character that is no hex digit. Both letter cases are accepted, though Escape
// writes capitals.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    return u >= u'0' && u <= u'9' ? u - u'0'
         : u >= u'A' && u <= u'F' ? u - u'A' + 10
         : u >= u'a' && u <= u'f' ? u - u'a' + 10
                                 : -1;
}

// The index file "marks.map", read once and written once per save. Its keys are
// full file names, compared exactly, so every character the file's syntax
// would take for its own is kept as "%XX".
class TBookmarkIndex {
public:
    explicit TBookmarkIndex(const QString &fileName) : FFileName(fileName)
    {
        const TWholeFile file = ReadWholeFile(fileName, kOwnFileReadLimit);
        // A file that cannot be read leaves the index empty, so lookups give empty text.
        if (!file.ok())
            return;
        const QString text = DecodeText(file.Bytes).text;
        QString section;
        for (QStringView line : QStringView(text).tokenize(u'\n')) {
            line = line.trimmed(); // also the CR of a CR LF line end
            if (line.isEmpty() || line.startsWith(u';'))
                continue;
            if (line.startsWith(u'[') && line.endsWith(u']')) {
                // Section names are folded to lower case here, while Value compares exactly, so
                // the section constants must be in lower case.
                section = line.mid(1, line.size() - 2).trimmed().toString().toLower();
                continue;
            }
            // The first equals sign is the separator, since Escape writes one inside a key as
            // "%3D". Lines without a sign or without a key are skipped.
            const qsizetype equals = line.indexOf(u'=');
            if (equals <= 0)
                continue;
            Values &values = FSections[section];
            // Trimming comes before unescaping, so that blanks restored from "%20" at an edge
            // survive.
            const QString key = Unescape(line.left(equals).trimmed());
            // When a key occurs twice in a section, the first line counts.
            if (!values.contains(key))
                values.insert(key, Unescape(line.mid(equals + 1).trimmed()));
        }
    }

    QString Value(const QString &section, const QString &key) const
    {
        // Missing sections and keys both give an empty string, and the lookup adds nothing to the
        // maps.
        return FSections.value(section).value(key);
    }
    void SetValue(const QString &section, const QString &key, const QString &value)
    {
        FSections[section].insert(key, value);
    }
    void Remove(const QString &section, const QString &key)
    {
        // The search avoids operator[], which would create an empty section that Save then writes
        // out.
        if (auto found = FSections.find(section); found != FSections.end())
            found->remove(key);
    }

    // Atomic: a failed write leaves the old file whole.
    bool Save() const
    {
        QByteArray out;
        for (auto section = FSections.cbegin(); section != FSections.cend(); ++section) {
            // Entries that stood before the first section header are held under an empty name and
            // are not written back.
            if (section.key().isEmpty())
                continue;
            out += '[' + section.key().toUtf8() + "]\n";
            for (auto value = section->cbegin(); value != section->cend(); ++value)
                out += Escape(value.key()).toUtf8() + '=' + Escape(value.value()).toUtf8() + '\n';
        }
        TReplaceFailure failure;
        return ReplaceFileBytes(FFileName, out, failure);
    }

    static QString Escape(const QString &text)
    {
        QString out;
        out.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            // Two digits are enough because the escaped characters all lie below 0x80: a line feed
            // becomes "%0A", a percent sign "%25".
            if (mustEscape(c, i == 0 || i + 1 == text.size()))
                out += QLatin1Char('%') + QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper();
            else
                out += c;
        }
        return out;
    }
    static QString Unescape(QStringView text)
    {
        QString out;
        out.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Two characters must follow the percent sign. An incomplete or wrong sequence stays
            // as it is, so "50%" reads back as "50%".
            const int high = i + 2 < text.size() && text[i] == u'%' ? hexValue(text[i + 1]) : -1;
            const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
            if (low >= 0) {
                out += QChar(char16_t(high * 16 + low));
                // Skips the two digits; the loop's own step passes the percent sign.
                i += 2;
            } else {
                out += text[i];
            }
        }
        return out;
    }

private:
    // Sorted maps: the file is written in one stable order.
    using Values = QMap<QString, QString>;
    QString FFileName;
    // Section name to its keys and values, all held unescaped.
    QMap<QString, Values> FSections;
};

// A document inside the configuration folder, the names compared exactly.
bool insideFolder(const QString &fileName, const QString &folder)
{
    // Cleaning resolves "." and ".." in the text of the path, so different spellings of one folder
    // compare equal.
    const QString clean = QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
    const QString base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The slash at the end keeps "/cfg2/a" from counting as inside "/cfg".
    return clean.startsWith(base.endsWith(u'/') ? base : base + u'/');
}

} // namespace

QString TBookmarkStore::IndexFileName() const
{
    return ConfigDir + QStringLiteral("bookmark/marks.map");
}

QString TBookmarkStore::NumberOf(const QString &fileName) const
{
    if (!Enabled || fileName.isEmpty())
        return QString();
    // The index file is read anew on each call, so the answer reflects what the last save left on
    // disk.
    return TBookmarkIndex(IndexFileName()).Value(kBookmarks, fileName);
}

// True also when there was nothing to do because the store is off or the entry has no editor;
// false when the index could not be saved or an exception arrived.
bool TBookmarkStore::SaveBookmarks(TEditorEntry &entry) const
{
    if (!Enabled || !entry.Memo)
        return true;
    // Nothing here may fail the document's own save: marks that cannot be kept are lost.
    try {
        TBookmarkIndex index(IndexFileName());
        const QString &key = entry.FileName;
        int number = 0;
        // A document with a valid number keeps it, and the index is not written again.
        if (!validNumber(index.Value(kBookmarks, key), number)) {
            if (insideFolder(entry.FileName, ConfigDir)) {
                // A missing entry converts to 0 and so becomes -1 below; the next document then
                // gets -2.
                number = index.Value(kNext, QStringLiteral("nextperm")).toInt();
                if (number >= 0)
                    number = -1;
                index.SetValue(kNext, QStringLiteral("nextperm"), QString::number(number - 1));
                index.SetValue(kBookmarks, key, QString::number(number));
            } else {
                bool ok = false;
                // On a fresh index the conversion fails and the ring starts at 1.
                number = index.Value(kNext, kNext).toInt(&ok);
                if (!ok || number < 1 || number > kBookmarkRing)
                    number = 1;
                // Stores the number for the next new document: after kBookmarkRing comes 1.
                index.SetValue(kNext, kNext, QString::number(number + 1 > kBookmarkRing ? 1 : number + 1));
                // The ring has come round: the older holder of the number loses its place.
                const QString holder = index.Value(kReverse, QString::number(number));
                // Removal must come before the new entry is set, since the holder can be this same
                // document. The reverse entry needs no removal, because it is overwritten below.
                if (!holder.isEmpty())
                    index.Remove(kBookmarks, holder);
                index.SetValue(kBookmarks, key, QString::number(number));
                index.SetValue(kReverse, QString::number(number), key);
            }
            // Counts attempts, as it is raised before the outcome of the save is known.
            ++IndexWrites;
            // A number the index does not record must not write over its holder's marks.
            if (!index.Save())
                return false;
        }

        TSyntaxEditor &editor = *entry.Memo;
        QString marks;
        for (int i = 0; i <= 9; ++i) {
            int line = 0, column = 0;
            if (editor.GetBookmark(i, line, column))
                marks += QStringLiteral("%1:%2:%3:").arg(i).arg(line).arg(column);
        }
        QPoint caret;
        editor.GetCaretPos(caret);
        marks += QStringLiteral("-1:%1:%2:").arg(caret.y()).arg(caret.x());
        // The whole run replaces the former value, so bookmarks cleared since the last save vanish
        // from the file too.
        TIniFile(markFileName(ConfigDir, number)).WriteString(kMark, kMark, marks);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void TBookmarkStore::LoadBookmarks(TCustomSyntaxEditor &editor, const QString &numberText) const
{
    int number = 0;
    if (!Enabled || !validNumber(numberText, number))
        return;
    const QString fileName = markFileName(ConfigDir, number);
    if (!QFileInfo(fileName).isFile())
        return;
    QString text = TIniFile(fileName).ReadString(kMark, kMark, QString());
    // A run cut short, such as "2:14", gives an empty third field; its conversion fails, the
    // triple is dropped and the loop ends.
    while (text.contains(u':')) {
        bool okA = false, okB = false, okC = false;
        const int a = ReadBookmarkField(text, &okA);
        const int b = ReadBookmarkField(text, &okB);
        const int c = ReadBookmarkField(text, &okC);
        // The text may have changed outside since: marks past its end are dropped.
        if (!okA || !okB || !okC || b < 1 || c < 1 || b > editor.Lines().Count())
            continue;
        if (a == -1) {
            // The triple holds line before column, while the point takes the column as x and the
            // line as y.
            editor.SetCaretPos(QPoint(c, b));
        } else if (a >= 0 && a <= 9) {
            try {
                editor.SetBookmark(a, b, c);
            } catch (const ESyntaxEditor &) {
                // A line past the end of a text changed elsewhere: that mark is lost.
            }
        }
    }
}

int ReadBookmarkField(QString &text, bool *ok)
{
    const qsizetype colon = text.indexOf(u':');
    const QString field = colon < 0 ? text : text.left(colon);
    // The text shrinks whether or not the field converts, which the loop in LoadBookmarks relies
    // on to end. Without a colon the rest is taken as the field and the text becomes empty.
    text = colon < 0 ? QString() : text.mid(colon + 1);
    bool converted = false;
    const int value = field.trimmed().toInt(&converted);
    // The flag tells a stored 0, which is a valid bookmark number, from a field that failed to
    // convert.
    if (ok)
        *ok = converted;
    return converted ? value : 0;
}

} // namespace orv
