// Files dropped on a document editor: the link, image or embed markup each one
// becomes, written at the drop point.
#pragma once

#include "platform/link_paths.h"

#include <QString>
#include <QStringList>

class TCustomSyntaxEditor;

namespace orv {

class TIniFile;

// The texts put before and after the selection for one dropped file.
struct TDroppedMarkup {
    QString Before;
    QString After;
};

// The markup for one file whose link text is link. insideTag: the drop point lies
// inside a tag, where only the bare link goes; ctrlDown: Ctrl was held.
// A picture whose size cannot be read gets its tag without the size.
TDroppedMarkup DroppedFileMarkup(const TIniFile &ini, const QString &fileName, const QString &link, bool insideTag,
                                 bool ctrlDown);

// The part of the tag around position - 1 that lies before position, less
// everything up to its last ">", begins with "<".
bool DropPointInsideTag(TCustomSyntaxEditor &editor, qint64 position);

struct TFileDrop {
    QStringList Files;
    // The offset under the drop point.
    qint64 Position = 0;
    // The document the links lead from.
    QString ReferenceDocument;
    TLinkPathOptions LinkOptions;
    bool CtrlDown = false;
};

// Writes each file's markup, the first at the drop position (around a selection
// that holds it), each further one on a line of its own after the one before.
// The whole drop is one undo step; a read-only editor is left as it is.
// lastBefore and lastAfter get the texts of the last file, for Repeat last tag.
void InsertDroppedFiles(TCustomSyntaxEditor &editor, const TIniFile &ini, const TFileDrop &drop,
                        QString &lastBefore, QString &lastAfter);

} // namespace orv
