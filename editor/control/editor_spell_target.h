// The check dialog's view of an editor control: its text, selection and place.
#pragma once

#include "platform/spell_dialogs.h"

class TCustomSyntaxEditor;

class TEditorSpellTarget final : public orv::TSpellCheckTarget {
public:
    explicit TEditorSpellTarget(TCustomSyntaxEditor &editor) : FEditor(editor) {}
    QString Text() override;
    void Select(qint64 start, qint64 length) override;
    void Replace(qint64 start, qint64 length, const QString &text) override;
    QRect ScreenRect() override;
    QRect SelectionScreenRect() override;

private:
    TCustomSyntaxEditor &FEditor;
};
