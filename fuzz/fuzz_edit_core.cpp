// Random edits on the edit core: after each one the text equals a plain string
// edited the same way; undoing some steps and redoing them gives that text
// back; and at the end undoing everything restores the loaded text, redoing
// everything the edited one.
#include "editor/text/edit_core.h"
#include "fuzz/fuzz_support.h"

#include <QString>

#include <cstdint>
#include <utility>

namespace {

using Input = orvfuzz::TInput;

// A short text from a small alphabet: row ends, a tab, a Latin-1 letter, a pair.
QString text(Input &in, unsigned length)
{
    static const char16_t *const kPieces[] = {u"a", u"b", u" ", u"\t", u"\r", u"\u00E9", u"\U0001D11E", u"<"};
    QString s;
    for (unsigned i = 0; i < length; ++i)
        s += QString::fromUtf16(kPieces[in.Byte() % 8]);
    return s;
}

qint64 position(Input &in, const QString &model)
{
    return qint64(in.Word() % (model.size() + 1));
}

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Input in(data, size);
    TSyntaxEditorCore core;
    const QString loaded = text(in, in.Byte() % 64);
    core.SetSelection(-1, 0, true);
    core.InsertText(loaded);
    core.SetModified(false);
    core.SetSelection(0, 0, true);
    QString model = loaded;
    check(core.Text() == model);

    int edits = 0;
    while (!in.Done() && edits < 200) {
        switch (in.Byte() % 5) {
        case 0: { // type at a place
            const qint64 at = position(in, model);
            const QString t = text(in, in.Byte() % 8 + 1);
            core.SetSelection(at, at, true);
            core.InsertText(t);
            model.insert(at, t);
            ++edits;
            break;
        }
        case 1: { // replace a range, perhaps with nothing
            qint64 a = position(in, model), b = position(in, model);
            if (a > b)
                std::swap(a, b);
            const QString t = text(in, in.Byte() % 4);
            core.SetSelection(a, b, true);
            core.InsertText(t);
            model.replace(a, b - a, t);
            ++edits;
            break;
        }
        case 2: { // a long row, to reach the row length limit
            const qint64 at = position(in, model);
            const QString t(qsizetype(in.Word() % 3000), QLatin1Char('x'));
            core.SetSelection(at, at, true);
            core.InsertText(t);
            model.insert(at, t);
            ++edits;
            break;
        }
        case 3: { // undo some steps and redo them
            const unsigned n = in.Byte() % 8;
            unsigned undone = 0;
            while (undone < n && core.CanUndo()) {
                core.Undo();
                ++undone;
            }
            for (unsigned i = 0; i < undone; ++i) {
                check(core.CanRedo());
                core.Redo();
            }
            break;
        }
        case 4: { // a group of typing
            const qint64 at = position(in, model);
            core.SetSelection(at, at, true);
            core.UndoGroupBegin(ugTyping);
            QString typed;
            for (unsigned i = 0, n = in.Byte() % 6 + 1; i < n; ++i) {
                const QString t = text(in, 1);
                core.InsertText(t);
                typed += t;
            }
            core.UndoGroupEnd(ugTyping);
            model.insert(at, typed);
            ++edits;
            break;
        }
        }
        check(core.Text() == model);
    }

    while (core.CanUndo())
        core.Undo();
    check(core.Text() == loaded);
    while (core.CanRedo())
        core.Redo();
    check(core.Text() == model);
    return 0;
}
