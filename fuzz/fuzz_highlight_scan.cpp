// Random text with random edits, undos and redos, coloured by each shipped
// scheme: after every step the stored styles equal those of a fresh scan of
// the text as it then is. The compiled schemes are read from the files the
// build writes, so that only the instrumented core is linked.
#include "fuzz/fuzz_support.h"
#include "fuzz/scan_support.h"

#include "editor/scheme/compiled_scheme.h"
#include "editor/scheme/scheme_settings.h"
#include "editor/text/edit_streams.h"
#include "editor/text/syntax_editor_error.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct TLoadedScheme {
    TSchemeTokenizer Tokenizer;
    TSM_Settings Settings;
};

const std::vector<std::unique_ptr<TLoadedScheme>> &schemes()
{
    static const std::vector<std::unique_ptr<TLoadedScheme>> loaded = [] {
        std::vector<std::unique_ptr<TLoadedScheme>> all;
        const QDir dir(QStringLiteral(ORV_SHIPPED_SCHEME_DIR));
        for (const QString &name : dir.entryList({QStringLiteral("*.parser")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(f.fileName()));
                std::abort();
            }
            auto scheme = std::make_unique<TLoadedScheme>();
            TParserDataContext context;
            context.Name = name;
            ReadParserData(f, scheme->Tokenizer.Tables, scheme->Settings, context);
            all.push_back(std::move(scheme));
        }
        if (all.empty()) {
            std::fprintf(stderr, "no compiled schemes in %s\n", ORV_SHIPPED_SCHEME_DIR);
            std::abort();
        }
        return all;
    }();
    return loaded;
}

// Characters taken straight from the input, a byte each (Latin-1), up to n.
QString chars(orvfuzz::TInput &in, unsigned n)
{
    QString s;
    for (unsigned i = 0; i < n && !in.Done(); ++i)
        s += QChar(char16_t(in.Byte()));
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    orvfuzz::TInput in(data, size);
    const auto &all = schemes();
    const TSchemeTokenizer &scheme = all[in.Byte() % all.size()]->Tokenizer;
    orvfuzz::TScanned s(scheme);
    s.Load(chars(in, in.Byte() % 128));
    if (orvfuzz::StoredStyles(s.Core) != orvfuzz::FreshStyles(scheme, s.Core.Text()))
        __builtin_trap();

    for (int step = 0; step < 64 && !in.Done(); ++step) {
        const QString text = s.Core.Text();
        const qint64 at = qint64(in.Word() % (text.size() + 1));
        switch (in.Byte() % 5) {
        case 0: { // typing
            const QString typed = chars(in, in.Byte() % 6 + 1);
            s.Core.SetSelection(at, at, true);
            s.Core.UndoGroupBegin(ugTyping);
            s.Core.InsertText(typed);
            s.Core.UndoGroupEnd(ugTyping);
            break;
        }
        case 1: { // erasing or replacing a range
            const qint64 end = std::min<qint64>(text.size(), at + in.Byte() % 16);
            const QString typed = chars(in, in.Byte() % 3);
            s.Core.SetSelection(at, end, true);
            s.Core.UndoGroupBegin(ugTyping);
            s.Core.InsertText(typed);
            s.Core.UndoGroupEnd(ugTyping);
            break;
        }
        case 2:
            if (s.Core.CanUndo())
                s.Core.Undo();
            break;
        case 3:
            if (s.Core.CanRedo())
                s.Core.Redo();
            break;
        case 4: { // a long run of one character, to fill rows to their limit
            // Length first: arguments may be read in either order.
            const qsizetype length = qsizetype(in.Word() % 2100);
            const QString run(length, QChar(char16_t(in.Byte())));
            s.Core.SetSelection(at, at, true);
            s.Core.InsertText(run);
            break;
        }
        }
        if (orvfuzz::StoredStyles(s.Core) != orvfuzz::FreshStyles(scheme, s.Core.Text()))
            __builtin_trap();
    }
    // The tokens read straight by their shape are those of the general walk.
    const QString text = s.Core.Text();
    TFastMemoryStream straight(text), general(text);
    TStreamCursor straightCursor(straight), generalCursor(general);
    TTokenScan a = scheme.StartFromToken(0);
    TTokenScan b = scheme.StartFromToken(0);
    b.SetShortcuts(false);
    while (!straightCursor.AtEnd()) {
        qint64 la = 0, lb = 0;
        int va = -1, vb = -2;
        bool ta = false, tb = false;
        try {
            va = scheme.NextToken(a, nullptr, straightCursor, la);
        } catch (const ESyntaxEditor &) {
            ta = true;
        }
        try {
            vb = scheme.NextToken(b, nullptr, generalCursor, lb);
        } catch (const ESyntaxEditor &) {
            tb = true;
        }
        if (ta != tb)
            __builtin_trap();
        if (ta)
            break;
        if (va != vb || la != lb || straightCursor.GetCharPos() != generalCursor.GetCharPos()
            || a.ActiveStates() != b.ActiveStates() || a.StateStack().Items() != b.StateStack().Items()
            || a.InBound() != b.InBound())
            __builtin_trap();
    }
    return 0;
}
