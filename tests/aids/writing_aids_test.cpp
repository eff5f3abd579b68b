#include "../shell/fake_shell_context.h"
#include "../shell/main_form_fixture.h"
#include "../shell/modal_answer.h"
#include "aids/snippets/lib_form.h"
#include "aids/writing_aids.h"
#include "platform/tag_file_codec.h"

#include <QDir>

using namespace orv;
using namespace orv::testing;

namespace {

using WritingAids = MainWindowFixture;

// The aids in the window: the Code Quick list starts hidden and its timer stops on request.
TEST_F(WritingAids, CodeQuickStartsHiddenAndItsTimerStops)
{
    form->SetServices(std::make_unique<TWritingAids>(*form), nullptr);
    TEditorEntry *entry = open(put(QStringLiteral("page.htm"), "<p>abc</p>"));
    ASSERT_TRUE(entry);
    EXPECT_FALSE(form->Aids().CQFormVisible());
    form->CQTimer->SetEnabled(true);
    form->Aids().StopCodeQuickTimer();
    EXPECT_FALSE(form->CQTimer->Enabled());
}

// The menu's "Snippet library..." opens the library window, modally.
TEST_F(WritingAids, TheSnippetLibraryOpensFromItsCommand)
{
    form->SetServices(std::make_unique<TWritingAids>(*form), nullptr);
    int shown = 0;
    TModalAnswer<TLibForm> answer([&](TLibForm &dialog) {
        shown += dialog.windowTitle() == QStringLiteral("Snippet library");
        dialog.close();
    });
    form->ExecuteCommand(241);
    EXPECT_EQ(shown, 1);
    EXPECT_NE(form->StatusPanelText(5), QStringLiteral(" Not available yet: Snippet library"));
}

// Each operation reaches its owner through the context alone: no window here.
TEST(WritingAidsComposer, EachOperationReachesItsOwnerThroughTheContext)
{
    TFakeShellContext context;
    TWritingAids aids(context);

    // The compile runs are the ESI module's: a file that is not there is not found.
    aids.CompileESIFile(context.File(QStringLiteral("a.htm")), true);
    EXPECT_EQ(context.Status, QStringList{u'"' + context.File(QStringLiteral("a.htm")) + QStringLiteral("\" not found")});
    // Tag help is the tag dialog's module: without its folder set it says so.
    aids.ShowTagHelp(2);
    ASSERT_EQ(context.Dialogs.size(), 1);
    EXPECT_TRUE(context.Dialogs.front().contains(QLatin1String("selfhtml documentation")));

    // The session count lives with the ESI module, whichever call reaches it.
    aids.BeginESISession();
    aids.BeginESISession();
    aids.EndESISession();
    EXPECT_TRUE(aids.ESISessionRunning());
    aids.EndESISession();
    EXPECT_FALSE(aids.ESISessionRunning());

    // No document: the ESI value edit finds no value and asks nothing.
    EXPECT_FALSE(aids.startesistringedit(true));
    EXPECT_FALSE(aids.startesistringedit(false));

    // The database module loads and answers; the window's close empties it.
    QDir().mkpath(context.ConfigDir() + QStringLiteral("tags"));
    WriteFile(context.ConfigDir() + QStringLiteral("tags/tag.dat"),
              EncodeTagDatabase({QStringLiteral("\ttable~1~0"), QStringLiteral("\t\tborder=~1~~~0~-1")}));
    WriteFile(context.ConfigDir() + QStringLiteral("tags/tagonly.dat"),
              JoinTagLines({QStringLiteral("root"), QStringLiteral("\ttable~1~0")}));
    EXPECT_FALSE(aids.LoadTagDefinition(QStringLiteral("TABLE"), true));
    aids.LoadTagDatabase();
    EXPECT_TRUE(aids.LoadTagDefinition(QStringLiteral("TABLE"), true));
    EXPECT_FALSE(aids.LoadTagDefinition(QStringLiteral("border"), true));
    aids.ClearTagDatabase();
    EXPECT_FALSE(aids.LoadTagDefinition(QStringLiteral("TABLE"), true));
    EXPECT_TRUE(aids.CQFormExists());

    context.CQTimer().SetEnabled(true);
    aids.StopCodeQuickTimer();
    EXPECT_FALSE(context.CQTimer().Enabled());

    context.Ini().WriteString(QStringLiteral("browse"), QStringLiteral("Netscape"), context.File(QStringLiteral("nowhere")));
    EXPECT_EQ(aids.ChooseHelpBrowser(), 3);
    EXPECT_EQ(context.Ini().ReadInteger(QStringLiteral("help"), QStringLiteral("browser"), 0), 3);
}

} // namespace
