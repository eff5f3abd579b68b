#include "aids/esi/esi_aids.h"

#include "aids/esi/esi_compile_runs.h"
#include "aids/esi/esi_value_editor.h"
#include "shell/common/scope_guards.h"

namespace orv {

TEsiAids::TEsiAids(TShellContext &mainForm)
    : TDefaultWritingAids(mainForm), FHost(std::make_unique<TEsiRunHost>(mainForm, *this))
{
    OnEditEsiValue = [this](const QString &value, bool quoted, QString &replacement) {
        return EditEsiValue(MainForm, value, quoted, replacement);
    };
}

TEsiAids::~TEsiAids() = default;

} // namespace orv
