/*
 * Drives the dialog that asks which macro to play and how often, and checks what it returns. Each
 * test prepares the macro folder or the current macro in a fake shell context as needed, then
 * calls answer(), which opens the real dialog and lets a callback act on it while it is modal. The
 * callback has to close the dialog, since the call returns only after that.
 */
#include "../../shell/fake_shell_context.h"
#include "../../shell/modal_answer.h"
#include "../../test_files.h"
#include "tools/multiplay/multiplay_form.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using namespace orv;
using namespace orv::testing;

namespace {

class Multiplay : public ::testing::Test {
protected:
    void SetUp() override { QDir().mkpath(context.MacroFolder()); }
    QStringList entries(const Tmultiplayform &d) const
    {
        QStringList list;
        for (int i = 0; i < d.macrocb->count(); ++i)
            list << d.macrocb->itemText(i);
        return list;
    }
    // The dialog's answer to the given actions.
    TMultiplayResult answer(const std::function<void(Tmultiplayform &)> &act)
    {
        // The responder must exist before the dialog opens, because ShowMultiplayDialog blocks
        // until it is closed. The count of 1 shows that the callback really ran, so a test cannot
        // pass without its dialog.
        TModalAnswer<Tmultiplayform> modal([&](Tmultiplayform &d) { act(d); });
        const TMultiplayResult result = tools.ShowMultiplayDialog();
        EXPECT_EQ(modal.Count, 1);
        return result;
    }
    // The tools are constructed from the context, so it has to be declared first.
    TFakeShellContext context;
    TMultiplayTools tools{context};
};

TEST_F(Multiplay, TheListHoldsTheTemporaryMacroAndTheNamedFiles)
{
    // Of these four entries only x.mcr belongs in the list: the others are a hidden file, a file
    // of another type and a folder with a macro's name.
    WriteFile(context.MacroFolder() + QStringLiteral("x.mcr"), "keys");
    WriteFile(context.MacroFolder() + QStringLiteral(".h.mcr"), "keys");
    WriteFile(context.MacroFolder() + QStringLiteral("notes.txt"), "keys");
    QDir().mkpath(context.MacroFolder() + QStringLiteral("d.mcr"));

    struct Case {
        QString macroFile;
        QStringList list;
        QString chosen; // empty: none
    };
    const Case cases[] = {
        {context.TempMacroFile(), {"Temporary macro", "x.mcr"}, "Temporary macro"},
        {context.MacroFolder() + QStringLiteral("x.mcr"), {"x.mcr"}, "x.mcr"},
        {QString(), {"x.mcr"}, QString()},
    };
    for (const Case &c : cases) {
        context.MacroFile() = c.macroFile;
        QStringList list;
        QString chosen;
        bool okEnabled = false;
        // The state is copied into locals while the dialog is open and compared after it has
        // closed.
        answer([&](Tmultiplayform &d) {
            list = entries(d);
            // An index of -1 means no row is chosen, which is a different state from a chosen row
            // with an empty text.
            chosen = d.macrocb->currentIndex() >= 0 ? d.macrocb->currentText() : QString();
            okEnabled = d.Button1->isEnabled();
            d.Button2->click();
        });
        EXPECT_EQ(list, c.list) << c.macroFile.toStdString();
        EXPECT_EQ(chosen, c.chosen) << c.macroFile.toStdString();
        // Without a chosen macro there is nothing to play, so the OK button must stay disabled.
        EXPECT_EQ(okEnabled, !c.chosen.isEmpty()) << c.macroFile.toStdString();
    }
}

TEST_F(Multiplay, TheAnswerSaysHowOftenAndWhich)
{
    WriteFile(context.MacroFolder() + QStringLiteral("x.mcr"), "keys");
    context.MacroFile() = context.MacroFolder() + QStringLiteral("x.mcr");
    struct Case {
        const char *what;
        std::function<void(Tmultiplayform &)> act;
        int runs;
    };
    // Runs carries three meanings: 0 for a dialog that was dismissed, a positive number of
    // repeats, and -1 for playing to the end. In the last case the 7 in the spin box is ignored.
    const Case cases[] = {
        {"Cancel", [](Tmultiplayform &d) { d.Button2->click(); }, 0},
        {"close box", [](Tmultiplayform &d) { d.reject(); }, 0},
        {"7 times",
         [](Tmultiplayform &d) {
             d.times->setValue(7);
             d.Button1->click();
         },
         7},
        {"to the end with 7",
         [](Tmultiplayform &d) {
             d.times->setValue(7);
             d.eofRB->setChecked(true);
             d.Button1->click();
         },
         -1},
    };
    for (const Case &c : cases) {
        const TMultiplayResult result = answer(c.act);
        EXPECT_EQ(result.Runs, c.runs) << c.what;
        // A dismissed dialog names no macro, even though x.mcr was chosen in the list.
        EXPECT_EQ(result.Macro, c.runs != 0 ? QStringLiteral("x.mcr") : QString()) << c.what;
    }
}

TEST_F(Multiplay, TheSpinEditRunsFromOneToAThousand)
{
    answer([](Tmultiplayform &d) {
        // The minimum of 1 keeps an accepted count from being 0, the value that stands for Cancel.
        EXPECT_EQ(d.times->minimum(), 1);
        EXPECT_EQ(d.times->maximum(), 1000);
        EXPECT_EQ(d.times->value(), 1);
        EXPECT_TRUE(d.timesRB->isChecked());
        EXPECT_FALSE(d.macrocb->isEditable());
        d.Button2->click();
    });
}

} // namespace
