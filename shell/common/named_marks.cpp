// Named marks of a document's editor: the editor's own named bookmarks, which
// follow every edit with the rest of its text store's marks.
#include "shell/common/named_marks.h"

#include "editor/control/syntax_editor.h"

#include <QObject>

namespace orv {

namespace {

const char *const MarksObjectName = "orv_named_marks";

// Lives as a child of its editor, so it goes when the editor goes.
class TEditorNamedMarks final : public QObject, public TNamedMarks {
public:
    explicit TEditorNamedMarks(TCustomSyntaxEditor &editor) : QObject(&editor), FEditor(editor)
    {
        setObjectName(QString::fromLatin1(MarksObjectName));
    }

    void SetNamedBookmark(const QString &name, qint64 offset) override
    {
        FEditor.SetNamedBookmark(name, std::max<qint64>(0, offset));
    }
    qint64 FindNamedBookmark(const QString &name) const override { return FEditor.FindNamedBookmark(name); }
    void DeleteNamedBookmark(const QString &name) override { FEditor.DeleteNamedBookmark(name); }
    void DeleteNamedBookmarksStartingWith(const QString &prefix) override
    {
        FEditor.DeleteNamedBookmarksStartingWith(prefix);
    }
    QStringList GetBookmarkNames() const override
    {
        QStringList names;
        for (const TBookmarkName &entry : FEditor.GetBookmarkNames())
            names << entry.Name;
        return names;
    }

private:
    TCustomSyntaxEditor &FEditor;
};

} // namespace

TNamedMarks &NamedMarks(TCustomSyntaxEditor &editor)
{
    for (QObject *child : editor.children())
        if (child->objectName() == QLatin1String(MarksObjectName))
            if (auto *marks = dynamic_cast<TEditorNamedMarks *>(child))
                return *marks;
    return *new TEditorNamedMarks(editor);
}

} // namespace orv
