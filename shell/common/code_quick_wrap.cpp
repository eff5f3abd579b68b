// The track of a pending Code Quick wrap.
#include "shell/common/code_quick_wrap.h"

#include "editor/control/syntax_editor.h"

namespace orv {

bool TCodeQuickWrap::IsSet() const
{
    return Track != kNoWrapTrack && !Editor.isNull();
}

void TCodeQuickWrap::Remove()
{
    if (IsSet() && Track != 0 && Editor->IsTrack(Track))
        Editor->DeleteTrack(Track);
    Track = kNoWrapTrack;
    Editor.clear();
}

void TCodeQuickWrap::Set(TSyntaxEditor &editor, int track)
{
    Track = track;
    Editor = &editor;
}

} // namespace orv
