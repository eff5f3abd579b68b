/*
 * Sets up the ESI aids with working defaults for their two replaceable hooks, one running an
 * element and one editing a value.
 */
#include "aids/esi/esi_aids.h"

#include "aids/esi/esi_compile_runs.h"
#include "aids/esi/esi_elements.h"
#include "aids/esi/esi_value_editor.h"
#include "shell/common/scope_guards.h"

namespace orv {

TEsiAids::TEsiAids(TShellContext &mainForm)
    : TDefaultWritingAids(mainForm), FHost(std::make_unique<TEsiRunHost>(mainForm, *this)),
      FElements(std::make_unique<TEsiElements>(mainForm, *this))
{
    OnRunElement = [this](TEsiEngine &engine, const QString &name, TEsiAttributes &attributes, bool clear,
                          const QString &base, const QString &document) {
        return FElements->ExecuteElement(engine, name, attributes, clear, base, document);
    };
    OnEditEsiValue = [this](const QString &value, bool quoted, QString &replacement) {
        return EditEsiValue(MainForm, value, quoted, replacement);
    };
}

// Defaulted here because the unique_ptr members need complete types to delete, and the header only
// forward-declares them.
TEsiAids::~TEsiAids() = default;

} // namespace orv
