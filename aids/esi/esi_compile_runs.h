// What the ESI engine works on during a compile run: the text of a document's
// editor control, and the program around it (message list, prompts, menu marks,
// the element work and the guards).
#pragma once

#include "aids/esi/esi_engine.h"

#include <QPointer>
#include <QString>

#include <utility>

class TSyntaxEditor;
class TTextStore;

namespace orv {

class TEsiAids;
class TShellContext;

// The editor's text in the offsets of its store, the same that its selection
// uses: every line end is one character there. Mapping an offset of the engine
// to the editor's selection and back happens here and nowhere else.
class TEsiEditorBuffer : public TEsiBuffer {
public:
    explicit TEsiEditorBuffer(TSyntaxEditor &editor);

    QString Text() const override;
    qsizetype Length() const override;
    QString Mid(qsizetype from, qsizetype length) const override;
    // The editor's silent search, plain text, any case, forward from the offset.
    qsizetype Find(const QString &what, qsizetype from) const override;
    qsizetype Caret() const override { return FCaret; }
    void SetCaret(qsizetype offset) override;
    void Replace(qsizetype start, qsizetype length, const QString &text) override;
    int LineOf(qsizetype offset) const override;

    // The editor's selection as anchor and caret, and put back clamped to the text.
    std::pair<qint64, qint64> Selection() const;
    void SetSelection(std::pair<qint64, qint64> selection);

private:
    const TTextStore &store() const;
    // Empty and unchanging once the editor is gone.
    QPointer<TSyntaxEditor> FEditor;
    qsizetype FCaret = 0;
    // The last line asked for, to count on from: the scan goes forward.
    mutable qsizetype FLineOffset = 0;
    mutable int FLine = 1;
};

class TEsiRunHost : public TEsiHost {
public:
    TEsiRunHost(TShellContext &mainForm, TEsiAids &aids) : MainForm(mainForm), Aids(aids) {}

    void AddMarker(const QString &line) override;
    void MarkESILine(int line, const QString &document) override;
    void ShowStatusMessage(const QString &text) override;
    bool Confirm(const QString &text) override;
    void Inform(const QString &text) override;
    bool DebugMode() const override;
    bool NewLineMode() const override;
    TEsiElementResult RunElement(TEsiEngine &engine, const QString &name, TEsiAttributes &attributes, bool clear,
                                 const QString &base, const QString &document) override;
    void CompileESIFile(const QString &fileName, bool clear) override;
    bool ConfirmESIWrite(QString &target, bool append, const QString &document) override;
    bool ConfirmESIExecution(const QString &command, const QString &document) override;

    TShellContext &MainForm;
    TEsiAids &Aids;
};

} // namespace orv
