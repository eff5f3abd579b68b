// The ESI module of the writing aids: the compile runs (sessions, the compile of
// one file in its tab, the security guard; esi_compile_runs.cpp) and the edit of
// an escaped value at the caret (esi_string_edit.cpp).
#pragma once

#include "aids/esi/esi_engine.h"
#include "shell/common/service_defaults.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class TSyntaxEditor;

namespace orv {

class TEsiElements;
class TEsiRunHost;
class TWaitCursor;
class TWindowUpdateLock;

class TEsiAids : public TDefaultWritingAids {
public:
    explicit TEsiAids(TShellContext &mainForm);
    ~TEsiAids() override;

    // A run's variables and file stack live from the outermost begin to its end,
    // with the hourglass shown and the main window's painting held back.
    void BeginESISession() override;
    void EndESISession() override;
    bool ESISessionRunning() const override { return FSessionDepth > 0; }
    // Compiles (or clears) one HTML file in its tab, opening it in the background
    // for the run and closing it afterwards, saved, when it was not open.
    void CompileESIFile(const QString &fileName, bool clear) override;
    // Every element of the editor's text expanded or emptied in place, as one undo step.
    void CompileESITags(TSyntaxEditor &editor, const QString &document, const QString &base, bool clear);

    // The guards an element calls before it writes a file or starts a program.
    bool ConfirmESIWrite(QString &target, bool append, const QString &document);
    bool ConfirmESIExecution(const QString &command, const QString &document);

    // The escaped ESI value at the caret (esi_string_edit.cpp).
    bool startesistringedit(bool checkOnly) override;
    // The value editor startesistringedit opens; the program's own by default.
    std::function<bool(const QString &value, bool quoted, QString &replacement)> OnEditEsiValue;

    // An element's own work between the split and placing its output; the
    // elements of esi_elements.cpp unless a caller puts its own.
    std::function<TEsiElementResult(TEsiEngine &engine, const QString &name, TEsiAttributes &attributes, bool clear,
                                    const QString &base, const QString &document)>
        OnRunElement;

    // The variables and file stack of the compile run in progress; none outside a run.
    std::unique_ptr<TEsiSession> EsiSession;
    // The engine of the run in progress, on EsiSession; none outside a run.
    std::unique_ptr<TEsiEngine> EsiEngine;

    TEsiElements &Elements() { return *FElements; }
    // The editor whose elements are being compiled, innermost; null when it went
    // away during the compile or none is compiled.
    QPointer<TSyntaxEditor> CompiledEditor() const;

private:
    // Lays the ESI list open in the lower panes.
    void showEsiMessages();
    void skipReadOnly(const QString &document);

    std::unique_ptr<TEsiRunHost> FHost;
    std::unique_ptr<TEsiElements> FElements;
    std::vector<QPointer<TSyntaxEditor>> FCompiled;
    int FSessionDepth = 0;
    std::unique_ptr<TWaitCursor> FWaitCursor;
    std::unique_ptr<TWindowUpdateLock> FUpdateLock;
};

} // namespace orv
