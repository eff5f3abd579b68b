// The track that command 208 lays over the selection it is to wrap in a tag,
// kept with the editor that holds it.
#pragma once

#include <QPointer>

class TSyntaxEditor;

namespace orv {

struct TCodeQuickWrap {
    static constexpr int kNoWrapTrack = -999;
    int Track = kNoWrapTrack;
    QPointer<TSyntaxEditor> Editor;

    // None while Track is kNoWrapTrack or the editor is gone (its tracks went with it).
    bool IsSet() const;
    // Takes the track out of its editor when it is still there, and forgets it.
    void Remove();
    void Set(TSyntaxEditor &editor, int track);
};

} // namespace orv
