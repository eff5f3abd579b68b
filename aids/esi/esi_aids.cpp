#include "aids/esi/esi_aids.h"

#include "aids/esi/esi_value_editor.h"

namespace orv {

TEsiAids::TEsiAids(TShellContext &mainForm) : TDefaultWritingAids(mainForm)
{
    OnEditEsiValue = [this](const QString &value, bool quoted, QString &replacement) {
        return EditEsiValue(MainForm, value, quoted, replacement);
    };
}

} // namespace orv
