// The library's entry points, one per wizard, in export order. Each runs one
// call: the dialog prepared, its own step, shown modally, released.
#include "platform/window_placement.h"
#include "platform/wizard_abi.h"
#include "wizards/body_image_wizard.h"
#include "wizards/font_link_wizard.h"
#include "wizards/form_field_wizards.h"
#include "wizards/frame_wizard.h"
#include "wizards/table_wizards.h"
#include "wizards/wizard_call.h"
#include "wizards/wizard_routines.h"

#include <QPoint>

#include <string_view>
#include <type_traits>

namespace orv {
namespace {

using TCreateWizard = TWizardDialog *(*)(QWidget *owner);

struct TEntry {
    const char *className;
    const char *page;    // the page the entry point selects; none for the single-page dialogs
    const char *caption; // set by the entry point when it has a page, else the dialog's own
    bool readsExchangeFile;
    bool storesSelectedText;
    int helpContext;
    TCreateWizard create;
};

int32_t run(const TEntry &entry, const TWizardArguments &arguments, bool atMouse = false)
{
    TWizardKind kind;
    kind.ReadsExchangeFile = entry.readsExchangeFile;
    kind.StoresSelectedText = entry.storesSelectedText;
    kind.Create = [&entry](QWidget *owner) -> TWizardDialog * { return entry.create(owner); };
    kind.Step = [&entry, atMouse](TWizardDialog &dialog, const TWizardArguments &args) {
        if (entry.page)
            SelectWizardPage(dialog, QString::fromLatin1(entry.page), QString::fromLatin1(entry.caption));
        else
            dialog.setWindowTitle(DictTranslate(dialog.Dictionary, QString::fromLatin1(entry.caption)));
        // The quick table opens where the mouse was, keeping its size, and
        // wholly on that screen: at its bottom or right edge it is moved in.
        if (atMouse)
            MoveFrameOnScreen(dialog, QPoint(args.MouseX - 9, args.MouseY - 24), QPoint(args.MouseX, args.MouseY));
    };
    return RunWizard(arguments, kind);
}

} // namespace
} // namespace orv

#define ORV_WIZARD_ENTRY(name, ...)                                                                               \
    extern "C" __attribute__((visibility("default"))) int32_t name(                                               \
        void *appWindow, const char *iniFileName, const char *exchangeFileName, const char *folderPath,            \
        const char *selectedText, const char *documentFileName, int32_t mouseX, int32_t mouseY)                     \
    {                                                                                                              \
        static_assert(std::is_same_v<decltype(&name), TWizardEntry>);                                         \
        static constexpr orv::TEntry entry{__VA_ARGS__};                                                           \
        return orv::run(entry,                                                                              \
                        {appWindow, iniFileName, exchangeFileName, folderPath, selectedText, documentFileName,     \
                         mouseX, mouseY},                                                                          \
                        std::string_view(#name) == "QTABLE");                                                      \
    }

// name, dialog class, page, caption, reads the exchange file, keeps the selection, help context, dialog
ORV_WIZARD_ENTRY(FONT, "TForm1", "fontsheet", "Font", true, true, 19, &orv::CreateForm1)
ORV_WIZARD_ENTRY(BASEFONT, "TForm1", "fontsheet", "Basefont", true, true, 19, &orv::CreateForm1)
ORV_WIZARD_ENTRY(ANCHOR, "TForm1", "AnchorSheet", "Anchor", true, true, 19, &orv::CreateForm1)
ORV_WIZARD_ENTRY(COLOR, "TForm1", "fontsheet", "Color", true, true, 19, &orv::CreateForm1)
ORV_WIZARD_ENTRY(EMAIL, "TForm1", "AnchorSheet", "Email link", true, true, 19, &orv::CreateForm1)
ORV_WIZARD_ENTRY(LINK, "TForm1", "Linksheet", "Link", true, true, 19, &orv::CreateForm1)
ORV_WIZARD_ENTRY(BODY, "TForm2", "bodysheet", "Body", true, true, 19, &orv::CreateForm2)
ORV_WIZARD_ENTRY(IMAGE, "TForm2", "ImageSheet", "Image", true, true, 19, &orv::CreateForm2)
ORV_WIZARD_ENTRY(TABLE, "TForm13", nullptr, "Table Editor", false, true, 19, orv::CreateTableEditor)
ORV_WIZARD_ENTRY(QTABLE, "TForm7", nullptr, "Quick Table", false, true, 19, orv::CreateQuickTable)
ORV_WIZARD_ENTRY(QLIST, "TForm25", nullptr, "Quick List", false, true, 19, orv::CreateQuickListWizard)
ORV_WIZARD_ENTRY(CHECKBOX, "TForm17", nullptr, "Checkbox", false, true, 19, orv::CreateCheckboxWizard)
ORV_WIZARD_ENTRY(RADIOBUTTON, "TForm18", nullptr, "Radio button", false, true, 19, orv::CreateRadioButtonWizard)
ORV_WIZARD_ENTRY(FORM, "TForm14", nullptr, "Form", true, true, 19, orv::CreateFormWizard)
ORV_WIZARD_ENTRY(TEXTINPUT, "TForm15", nullptr, "Text input", false, true, 19, orv::CreateTextInputWizard)
ORV_WIZARD_ENTRY(TEXTAREA, "TForm16", nullptr, "Textarea", false, true, 19, orv::CreateTextareaWizard)
ORV_WIZARD_ENTRY(DROPDOWN, "TForm19", nullptr, "DropDown List", false, true, 19, orv::CreateDropDownWizard)
ORV_WIZARD_ENTRY(FRAME, "TForm4", nullptr, "Frame wizard", false, false, 0, orv::CreateFrameWizard)
