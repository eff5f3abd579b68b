/*
 * Shows one attribute value in a modal window, in readable form, and hands back the escaped text
 * if it was changed. EditEsiValue unescapes the value, loads it into the form's editor and runs
 * the form; after an accepted run it compares the texts and escapes the new one. A change has to
 * pass two tests: the editor's modified flag when "Ok" is pressed, then the comparison. The
 * window's placement is restored on the first show and saved after either outcome.
 */
#include "aids/esi/esi_value_editor.h"

#include "aids/esi/esi_value_escapes.h"
#include "editor/control/dialog_escape.h"
#include "editor/control/syntax_editor.h"
#include "platform/font_names.h"
#include "platform/key_table.h"
#include "platform/message_dlg.h"
#include "platform/translate_window.h"
#include "platform/window_placement.h"
#include "shell/common/file_types.h"
#include "shell/common/scheme_components.h"
#include "shell/common/shell_context.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

namespace {
const QString kPlacementSection = QStringLiteral("ESIFormPos");
constexpr quint16 kVkInsert = 0x2D;
} // namespace

TESIForm::TESIForm(TShellContext &mainForm)
    : QDialog(&mainForm.MainWindow(), Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                          Qt::WindowCloseButtonHint),
      MainForm(mainForm)
{
    setObjectName(QStringLiteral("ESIForm"));
    setWindowTitle(QStringLiteral("Edit escaped ESI string"));
    setProperty("helpContext", 17);
    // The same size is the default given to RestoreWindowPlacement in showEvent; keep the two
    // equal.
    resize(395, 233);

    Editor = new TSyntaxEditor(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->SetParser(1, &MainForm.HTMLParser().Scheme());
    Editor->SetActiveParser(FileTypeHtml);
    // The scheme's settings are shared by every HTML tab: the family is this window's own.
    QFont font = Editor->EditorFont();
    font.setFamily(ResolveFontFamily(QStringLiteral("Courier New")));
    Editor->SetOwnFont(font);
    Editor->HideSelection = false;
    // The copy, paste and select-all keys work here whatever the user's key map says.
    Editor->OnKeyDown = [](TCustomSyntaxEditor &sender, quint16 &key, TShiftState shift) {
        // The cast holds because this handler is set on a TSyntaxEditor only.
        auto &editor = static_cast<TSyntaxEditor &>(sender);
        const bool ctrl = (shift & ssCtrl) && !(shift & ssShift);
        if (ctrl && !(shift & ssAlt) && key == 'A') {
            editor.SelectAll();
            key = 0;
        } else if ((ctrl && key == kVkInsert) || (ctrl && key == 'C')) {
            if (editor.SelLength() > 0)
                editor.ClipboardCopy();
            // The key is cleared even when nothing is selected, so the press counts as used either
            // way; paste does the same for a read-only editor.
            key = 0;
        } else if ((ctrl && key == 'V') || (shift == ssShift && key == kVkInsert)) {
            if (!editor.ReadOnly)
                editor.ClipboardPaste();
            key = 0;
        }
    };

    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button1->setAutoDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    RejectOnEscape(*this, *Editor);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(Editor, 1);
    layout->addLayout(buttons);

    TranslateWindow(this);
}

void TESIForm::showEvent(QShowEvent *event)
{
    // Only the first show restores the placement, so hiding and showing the window again keeps the
    // position and the focus the user left.
    if (!FShown) {
        FShown = true;
        RestoreWindowPlacement(MainForm.Ini(), *this, kPlacementSection, QString(), QSize(395, 233),
                               &MainForm.MainWindow());
        Editor->SetModified(false);
        Editor->setFocus();
    }
    QDialog::showEvent(event);
}

void TESIForm::Button1Click()
{
    // "Ok" without a change counts as Cancel, so the document is left alone.
    if (!Editor->Modified())
        reject();
    else
        accept();
}

bool EditEsiValue(TShellContext &mainForm, const QString &value, bool quoted, QString &replacement)
{
    TESIForm form(mainForm);
    const QString shown = UnescapeESIValue(value);
    form.Editor->SetTextMessage(&shown);
    // Loading the text must not count as an edit, or Button1Click would accept an untouched value.
    form.Editor->SetModified(false);
    const int result = form.exec();
    bool changed = false;
    if (result == QDialog::Accepted) {
        const QString text = form.Editor->Text();
        // The modified flag can be set although the text is the same, for instance after typing a
        // character and deleting it. The document is then left alone and replacement stays unset.
        if (text != shown) {
            replacement = EscapeESIValue(text, !quoted);
            changed = true;
        }
    }
    // Runs after Cancel too, while the form still exists. A failed save is reported here and does
    // not alter the result.
    try {
        SaveWindowPlacement(mainForm.Ini(), form, kPlacementSection, QString());
    } catch (const std::exception &e) {
        // The settings file refused the write; the edit itself still counts.
        mainForm.MessageDlg(QString::fromLocal8Bit(e.what()), mtError, mbOK);
    }
    return changed;
}

} // namespace orv
