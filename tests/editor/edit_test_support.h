// Helpers shared by the edit core tests.
#pragma once

#include "editor/text/ed_stream.h"
#include "editor/text/edit_core.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

// A source that delivers at most Step characters per read.
class TThrottledSource : public TCustomEdStream {
public:
    TThrottledSource(QString text, qint64 step) : FText(std::move(text)), FStep(step) {}
    qint64 Read(char16_t *buffer, qint64 count) override
    {
        // Three limits apply: the request, the step and what is left. For 10 characters and a step
        // of 4, large requests return 4, 4, 2 and then 0.
        const qint64 n = std::min({count, FStep, qint64(FText.size()) - FPos});
        if (n > 0)
            std::memcpy(buffer, FText.utf16() + FPos, size_t(n) * sizeof(char16_t));
        FPos += n;
        ++Reads;
        return n;
    }
    qint64 Write(const char16_t *, qint64) override { throw EStreamError("read-only"); }
    // The origin is ignored and the offset taken as a position from the start.
    qint64 Seek(qint64 offset, TSeekOrigin) override { return FPos = offset; }
    char16_t CurrentChar() override { return FPos < FText.size() ? FText[FPos].unicode() : 0; }
    qint64 GetCharPos() override { return FPos; }
    void SetCharPos(qint64 p) override { FPos = p; }
    bool AtEnd() override { return FPos >= FText.size(); }
    void NextChar() override { ++FPos; }
    void PrevChar() override { --FPos; }
    int Reads = 0;

private:
    QString FText;
    qint64 FStep;
    qint64 FPos = 0;
};

// Replaces the whole text and forgets the undo history, as a load leaves it.
inline void LoadText(TSyntaxEditorCore &core, const QString &text)
{
    // InsertText replaces the selection, so everything is selected first; the last call puts the
    // caret back at the start.
    core.SetSelection(-1, 0, true);
    core.InsertText(text);
    core.SetModified(false);
    core.SetSelection(0, 0, true);
}

using TEvents = std::vector<std::pair<qint64, qint64>>;

inline void RecordEvents(TSyntaxEditorCore &core, TEvents &events)
{
    // The handler keeps a reference, so the vector must outlive each later edit of the core, and
    // it takes the place of a handler set before.
    core.OnTextChange = [&events](qint64 start, qint64 extent) { events.emplace_back(start, extent); };
}
