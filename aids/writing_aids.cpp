#include "aids/writing_aids.h"

#include "aids/esi/esi_value_editor.h"

namespace orv {

TWritingAids::TWritingAids(TMainForm &form) : TDefaultWritingAids(form)
{
    OnEditEsiValue = [this](const QString &value, bool quoted, QString &replacement) {
        return EditEsiValue(Form, value, quoted, replacement);
    };
}

} // namespace orv
