// The bookmark store of the documents.
#include "shell/bookmark_store.h"

#include "editor/control/syntax_editor.h"
#include "platform/ini_file.h"
#include "shell/editor_entry.h"

#include <QFileInfo>
#include <QPoint>

namespace orv {

namespace {

// Keeps the bookmarks and caret of documents between sessions. An index file maps a document's
// name to a number, and the marks lie in a file named by that number as a run of "a:b:c:" triples.
// SaveBookmarks gives a document a number when it has no valid one, then writes its triples;
// LoadBookmarks takes a number as text, the form NumberOf returns, and sets the triples in an
// editor. Documents in the configuration folder get negative numbers, the others share a ring of
// positive ones.
const QString kBookmarks = QStringLiteral("bookmarks");
const QString kReverse = QStringLiteral("bookmarksreverse");
const QString kNext = QStringLiteral("next");
const QString kMark = QStringLiteral("mark");

// Keys longer than that are cut, both when stored and when looked up.
QString indexKey(const QString &fileName)
{
    return fileName.left(255);
}

QString markFileName(const QString &configDir, int number)
{
    // The parts are joined without a separator, so configDir must end in one.
    return configDir + QStringLiteral("bookmark/") + QString::number(number);
}

// A stored number names a file of ours only when it is a number of the store.
bool validNumber(const QString &text, int &number)
{
    bool ok = false;
    // Text that is no number converts to 0 and is refused. Only the upper end is limited, because
    // negative numbers are valid too.
    number = text.trimmed().toInt(&ok);
    return ok && number != 0 && number <= kBookmarkRing;
}

} // namespace

QString TBookmarkStore::IndexFileName() const
{
    return ConfigDir + QStringLiteral("bookmark/marks.map");
}

QString TBookmarkStore::NumberOf(const QString &fileName) const
{
    // An empty result means no number, and LoadBookmarks does nothing with it.
    if (!Enabled || fileName.isEmpty())
        return QString();
    return TIniFile(IndexFileName()).ReadString(kBookmarks, indexKey(fileName), QString());
}

void TBookmarkStore::SaveBookmarks(TEditorEntry &entry) const
{
    if (!Enabled || !entry.Memo)
        return;
    TIniFile index(IndexFileName());
    const QString key = indexKey(entry.FileName);
    int number = 0;
    if (!validNumber(index.ReadString(kBookmarks, key, QString()), number)) {
        if (entry.FileName.toLower().startsWith(ConfigDir.toLower())) {
            // Negative numbers count down without end: the first document gets -1 and leaves -2 as
            // the next.
            number = index.ReadInteger(kNext, QStringLiteral("nextperm"), -1);
            if (number >= 0)
                number = -1;
            index.WriteInteger(kNext, QStringLiteral("nextperm"), number - 1);
            index.WriteInteger(kBookmarks, key, number);
        } else {
            number = index.ReadInteger(kNext, kNext, 1);
            if (number < 1 || number > kBookmarkRing)
                number = 1;
            // After kBookmarkRing the next number is 1 again.
            index.WriteInteger(kNext, kNext, number + 1 > kBookmarkRing ? 1 : number + 1);
            // The ring has come round: the older holder of the number loses its place.
            const QString holder = index.ReadString(kReverse, QString::number(number), QString());
            if (!holder.isEmpty()) {
                index.DeleteKey(kReverse, QString::number(number));
                // The old entries go before the new ones are written, so the new entry survives
                // even when the holder is this same document.
                index.DeleteKey(kBookmarks, indexKey(holder));
            }
            index.WriteInteger(kBookmarks, key, number);
            index.WriteString(kReverse, QString::number(number), key);
        }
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
    // The caret uses the same form under the number -1, line before column.
    marks += QStringLiteral("-1:%1:%2:").arg(caret.y()).arg(caret.x());
    TIniFile(markFileName(ConfigDir, number)).WriteString(kMark, kMark, marks);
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
    // Every pass takes at least one field off the text, so the loop ends even on damaged input.
    while (text.contains(u':')) {
        bool okA = false, okB = false, okC = false;
        const int a = ReadBookmarkField(text, &okA);
        const int b = ReadBookmarkField(text, &okB);
        const int c = ReadBookmarkField(text, &okC);
        // The text may have changed outside since: marks past its end are dropped.
        if (!okA || !okB || !okC || b < 1 || c < 1 || b > editor.Lines().Count())
            continue;
        if (a == -1) {
            editor.SetCaretPos(QPoint(c, b));
        } else if (a >= 0 && a <= 9) {
            // The exception is caught for one mark at a time, so the triples after it still load.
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
    // The field is cut off before it is converted, so a bad one is used up as well. From "2:14:5:"
    // the call returns 2 and leaves "14:5:".
    text = colon < 0 ? QString() : text.mid(colon + 1);
    bool converted = false;
    const int value = field.trimmed().toInt(&converted);
    if (ok)
        *ok = converted;
    return converted ? value : 0;
}

} // namespace orv
