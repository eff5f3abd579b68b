/*
 * Turns dropped files into HTML markup and writes it at the drop point. InsertDroppedFiles clamps
 * the position, decides once whether a lone file lands inside a tag, then builds a link for each
 * file, has DroppedFileMarkup choose the texts and wraps them around the selection. The position
 * is carried from one file to the next, so each pass depends on where the one before left the
 * caret.
 */
#include "shell/common/editor_drop.h"

#include "editor/control/syntax_editor.h"
#include "platform/ini_file.h"
#include "platform/attribute_quotes.h"
#include "shell/common/editor_edits.h"
#include "platform/file_names.h"
#include "shell/common/file_types.h"
#include "shell/common/picture_size.h"
#include "shell/common/tag_strings.h"
#include "shell/common/tag_text.h"

#include <exception>
#include <optional>

namespace orv {

namespace {

struct TPictureSize {
    quint32 Width = 0;
    quint32 Height = 0;
};

// A damaged or unreadable picture has no size; the drop goes on without it.
std::optional<TPictureSize> readPictureSize(const QString &fileName)
{
    TPictureSize size;
    bool found = false;
    // Whatever is not recognised as GIF or JPEG is tried as PNG. A false result and an exception
    // both end as no size.
    try {
        if (IsGifFile(fileName))
            found = GetGifSize(fileName, size.Width, size.Height);
        else if (IsJpegFile(fileName))
            found = GetJpegSize(fileName, size.Width, size.Height);
        else
            found = GetPngSize(fileName, size.Width, size.Height);
    } catch (const std::exception &) {
        found = false;
    }
    if (!found)
        return std::nullopt;
    return size;
}

QString imageMarkup(const TIniFile &ini, const QString &fileName, const QString &link, bool ctrlDown)
{
    const bool sizeAsAlt = ini.ReadBool(QStringLiteral("General"), QStringLiteral("namesizeasalttext"), true);
    // Ctrl leaves the size out only while namesizeasalttext is off; with the setting on, Ctrl
    // changes nothing here.
    const bool withSize = !(ctrlDown && !sizeAsAlt);
    const std::optional<TPictureSize> size = withSize ? readPictureSize(fileName) : std::nullopt;
    // The link is joined on instead of being filled in through arg, so a "%20" in it cannot be
    // taken for a place marker.
    QString markup = QStringLiteral("<IMG SRC=") + QuotedAttributeValue(link);
    if (size)
        markup += QStringLiteral(" WIDTH=\"%1\" HEIGHT=\"%2\"").arg(size->Width).arg(size->Height);
    // With the setting on, a 120 by 80 picture photo.gif gets "photo.gif 120x80"; with it off the
    // text stays empty, but ALT is still written.
    QString alt;
    if (sizeAsAlt) {
        alt = FileNamePart(fileName);
        if (size)
            alt += QStringLiteral(" %1x%2").arg(size->Width).arg(size->Height);
    }
    markup += QStringLiteral(" ALT=") + QuotedAttributeValue(alt) + QStringLiteral(" BORDER=\"0\">");
    return markup;
}

// GetTagAt gives line ends as CR LF; the store holds one character for each.
QString asStored(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    return text;
}

} // namespace

TDroppedMarkup DroppedFileMarkup(const TIniFile &ini, const QString &fileName, const QString &link, bool insideTag,
                                 bool ctrlDown)
{
    if (insideTag)
        return {link, QString()};
    // The first matching test wins, so a file that counts both as a document and as a picture
    // becomes a link.
    if (IsHtmlFile(ini, fileName) || IsPerlFile(ini, fileName) || IsOtherFile(ini, fileName))
        return {ApplyTagCase(ini, QStringLiteral("<A HREF=") + QuotedAttributeValue(link) + u'>'),
                ApplyTagCase(ini, QStringLiteral("</A>"))};
    if (IsImageFile(fileName))
        return {ApplyTagCase(ini, imageMarkup(ini, fileName, link, ctrlDown)), QString()};
    if (IsMultimediaFile(ini, fileName))
        return {ApplyTagCase(ini, QStringLiteral("<EMBED SRC=") + QuotedAttributeValue(link) + u'>'), QString()};
    return {link, QString()};
}

bool DropPointInsideTag(TCustomSyntaxEditor &editor, qint64 position)
{
    qint64 start = 0;
    // Looks at the character before the drop point. The CR LF pairs must be reduced first, because
    // the tag text is cut below by a distance measured in store offsets.
    const QString tag = asStored(GetTagAt(editor, position - 1, start));
    if (tag.isEmpty() || position <= start)
        return false;
    QString before = tag.left(position - start);
    const qsizetype lastClose = before.lastIndexOf(u'>');
    // For "<b>" starting at 10, a drop at 12 leaves "<b" and counts as inside; a drop at 13 leaves
    // nothing after the ">" and counts as outside.
    if (lastClose >= 0)
        before.remove(0, lastClose + 1);
    return before.startsWith(u'<');
}

void InsertDroppedFiles(TCustomSyntaxEditor &editor, const TIniFile &ini, const TFileDrop &drop,
                        QString &lastBefore, QString &lastAfter)
{
    if (editor.ReadOnly || drop.Files.isEmpty())
        return;
    const qint64 count = editor.Store().CharCount();
    qint64 position = qBound<qint64>(0, drop.Position, count);
    // Several files get their full markup even when dropped inside a tag, since each further one
    // starts a new line.
    const bool insideTag = drop.Files.size() == 1 && DropPointInsideTag(editor, position);
    withLinesLocked(editor, [&] {
        inShellUndoGroup(editor.Core(), [&] {
            for (qsizetype i = 0; i < drop.Files.size(); ++i) {
                const QString &file = drop.Files[i];
                const QString link = MakeLinkPath(drop.ReferenceDocument, file, drop.LinkOptions);
                const TDroppedMarkup markup = DroppedFileMarkup(ini, file, link, insideTag, drop.CtrlDown);
                const auto [selStart, selEnd] = editor.Core().SelRange();
                // A selection is kept for wrapping when the position lies in it or on either edge:
                // 5 to 9 still holds 9. Otherwise it collapses to the drop point, so the selected
                // text is not touched.
                if (selStart == selEnd || position < selStart || position > selEnd)
                    editor.SetSelection(position, position);
                WrapSelection(editor, markup.Before, markup.After, lastBefore, lastAfter);
                if (i + 1 < drop.Files.size()) {
                    // Steps over the closing text, 4 characters for "</A>", so that the line break
                    // goes behind it and not inside the link.
                    const qint64 end = editor.Core().SelRange().second + asStored(markup.After).size();
                    editor.SetSelection(end, end);
                    editor.SetSelText(QStringLiteral("\r\n"));
                    // Read back from the editor because the inserted CR LF takes one character in
                    // the store, not two.
                    position = editor.Core().SelCaret();
                }
            }
        });
    });
}

} // namespace orv
