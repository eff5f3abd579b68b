// Named marks of a document's editor, kept beside its text until the control has its own.
#include "shell/named_marks.h"

#include "editor/syntax_editor.h"

#include <algorithm>
#include <memory>

namespace orv {

namespace {

// Follows the store's edits: a mark at or after an insert moves with the text
// after it, a mark inside a deleted range goes to its start.
class TFollowingMarks final : public TTextAnnotations, public TNamedMarks {
public:
    void TextDeleted(qint64 from, qint64 to) override
    {
        for (qint64 &offset : FMarks) {
            if (offset > to)
                offset -= to - from;
            else if (offset > from)
                offset = from;
        }
    }
    void TextInserted(qint64 at, qint64 count) override
    {
        for (qint64 &offset : FMarks)
            if (offset >= at)
                offset += count;
    }
    void TextEmptied() override
    {
        for (qint64 &offset : FMarks)
            offset = 0;
    }

    void SetNamedBookmark(const QString &name, qint64 offset) override { FMarks.insert(name, std::max<qint64>(0, offset)); }
    qint64 FindNamedBookmark(const QString &name) const override { return FMarks.value(name, -1); }
    void DeleteNamedBookmark(const QString &name) override { FMarks.remove(name); }
    QStringList GetBookmarkNames() const override { return FMarks.keys(); }

private:
    QMap<QString, qint64> FMarks;
};

} // namespace

TNamedMarks &NamedMarks(TCustomSyntaxEditor &editor)
{
    TTextStore &store = editor.Store();
    if (auto *marks = dynamic_cast<TFollowingMarks *>(&store.Annotations()))
        return *marks;
    auto marks = std::make_unique<TFollowingMarks>();
    TFollowingMarks &result = *marks;
    store.SetAnnotations(std::move(marks));
    return result;
}

} // namespace orv
