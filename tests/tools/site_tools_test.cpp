#include "../shell/main_form_fixture.h"
#include "tools/site_tools.h"

using namespace orv;
using namespace orv::testing;

namespace {

using SiteTools = MainWindowFixture;

// Until their windows are built here, the tools answer as the shell's defaults do.
TEST_F(SiteTools, TheProgramsToolsAnswerThroughTheDefaults)
{
    form->SetServices(nullptr, std::make_unique<TSiteTools>(*form));
    TEditorEntry *entry = open(put(QStringLiteral("page.htm"), "<p>abc</p>"));
    ASSERT_TRUE(entry);
    const std::pair<int, const char *> cases[] = {
        {13, "New document from template"}, {80, "Find"}, {242, "To-do list"}, {301, "Validate"},
        {331, "Text conversion"}, {351, "Publish"}, {650, "Change active project"},
    };
    for (const auto &[n, caption] : cases) {
        form->ExecuteCommand(n);
        EXPECT_EQ(form->StatusPanelText(5), QStringLiteral(" Not available yet: ") + QLatin1String(caption)) << n;
    }
    EXPECT_EQ(entry->Memo->Text(), QStringLiteral("<p>abc</p>"));
    form->Tools().ShowAboutBox();
    ASSERT_FALSE(prompts.isEmpty());
    EXPECT_EQ(prompts.last().Text, QStringLiteral("Orvane HTML 0.8"));
}

} // namespace
