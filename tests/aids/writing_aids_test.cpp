#include "../shell/main_form_fixture.h"
#include "aids/writing_aids.h"

using namespace orv;
using namespace orv::testing;

namespace {

using WritingAids = MainWindowFixture;

// Until their windows are built here, the aids answer as the shell's defaults do.
TEST_F(WritingAids, TheProgramsAidsAnswerThroughTheDefaults)
{
    form->SetServices(std::make_unique<TWritingAids>(*form), nullptr);
    TEditorEntry *entry = open(put(QStringLiteral("page.htm"), "<p>abc</p>"));
    ASSERT_TRUE(entry);
    const std::pair<int, const char *> cases[] = {
        {200, "Edit tag"}, {211, "Compile ESIs"}, {241, "Snippet library"}, {701, "Execute perl script"},
    };
    for (const auto &[n, caption] : cases) {
        form->ExecuteCommand(n);
        EXPECT_EQ(form->StatusPanelText(5), QStringLiteral(" Not available yet: ") + QLatin1String(caption)) << n;
    }
    EXPECT_EQ(entry->Memo->Text(), QStringLiteral("<p>abc</p>"));
    EXPECT_FALSE(form->Aids().CQFormVisible());
    form->CQTimer->SetEnabled(true);
    form->Aids().StopCodeQuickTimer();
    EXPECT_FALSE(form->CQTimer->Enabled());
}

} // namespace
