// The Perl module of the writing aids: the options dialog and the run of the
// current document through the interpreter, its output to the Perl list, a new
// tab or a browser.
#pragma once

#include "aids/perl/perl_run.h"
#include "shell/common/service_defaults.h"

#include <QByteArray>
#include <QPointer>

#include <list>
#include <memory>

class QProcess;
class TSyntaxEditor;

namespace orv {

class TPerlAids : public TDefaultWritingAids {
public:
    explicit TPerlAids(TShellContext &mainForm);
    ~TPerlAids() override;

    // Unshown: the stored options, as the "run again" command needs them. Both
    // ways keep the options for the next RunPerl. Nothing while a run waits.
    TPerlDialogResult ShowPerlDialog(bool show) override;
    void RunPerl() override;

    // The wait between the questions whether to wait on; tests shorten it.
    int WaitStepMs = 10000;
    bool Running() const { return FRunning; }
    // Runs the user stopped waiting for; they end with the module.
    int LingeringRuns() const;

private:
    void deliver(const QString &output, bool aborted, const QString &documentName, const QString &folder,
                 const TPerlOptions &options, const QPointer<TSyntaxEditor> &memo);
    void linger(std::unique_ptr<QProcess> process);

    TPerlOptions FOptions;
    bool FHaveOptions = false;
    bool FRunning = false;
    std::list<std::unique_ptr<QProcess>> FLingering;
    // Cleared when the module goes, for a run still waiting in its event loop.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

} // namespace orv
