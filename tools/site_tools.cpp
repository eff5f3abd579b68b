/*
 * Builds the set of tool modules and decides which one answers each group of operations. The
 * constructor first points every group at one shared default object, then replaces the pointers
 * one by one with dedicated modules. Each object passes through adopt(), which keeps ownership in
 * FModules and hands back the plain pointer used for forwarding.
 */
#include "tools/site_tools.h"

#include "shell/common/service_defaults.h"
#include "tools/about/about_box.h"
#include "tools/docinfo/info_window.h"
#include "tools/find/find_window.h"
#include "tools/imageview/thumb_form.h"
#include "tools/multiplay/multiplay_form.h"
#include "tools/projects/project_tools.h"
#include "tools/publish/publish_window.h"
#include "tools/todo/todo_form.h"
#include "tools/sitecheck/check_window.h"
#include "tools/textconv/textconv_tools.h"

namespace orv {

TSiteTools::TSiteTools(TShellContext &mainForm)
{
    TSiteToolsServices *defaults = adopt(std::make_unique<TDefaultSiteTools>(mainForm));
    // Setting all ten first means no group is left null if its line below is removed.
    FAbout = FTextConv = FProjects = FMultiplay = FTodo = FSiteCheck = FFind = FPublish = FDocInfo = FImageView =
        defaults;
    // Each module built takes over its operations here.
    FFind = adopt(std::make_unique<TFindTools>(mainForm));
    FPublish = adopt(std::make_unique<TPublishTools>(mainForm));
    FDocInfo = adopt(std::make_unique<TDocInfoTools>(mainForm));
    FTodo = adopt(std::make_unique<TTodoTools>(mainForm));
    FSiteCheck = adopt(std::make_unique<TSiteCheckTools>(mainForm));
    FAbout = adopt(std::make_unique<TAboutTools>(mainForm));
    FProjects = adopt(std::make_unique<TProjectTools>(mainForm));
    FImageView = adopt(std::make_unique<TImageViewTools>(mainForm));
    FTextConv = adopt(std::make_unique<TTextConvTools>(mainForm));
    FMultiplay = adopt(std::make_unique<TMultiplayTools>(mainForm));
}

TSiteTools::~TSiteTools() = default;

TSiteToolsServices *TSiteTools::adopt(std::unique_ptr<TSiteToolsServices> module)
{
    // After the move `module` is null, so the pointer has to be read back from the vector.
    FModules.push_back(std::move(module));
    return FModules.back().get();
}

} // namespace orv
