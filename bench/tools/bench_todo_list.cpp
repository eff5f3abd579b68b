// "Update list" of the to-do window over a folder of 2,000 pages of 50 KB in 40
// subfolders, five of them with to-do comments and every one with an ordinary
// comment, next to reading and decoding the same files in the same run.
#include "bench/gui_bench_main.h"
#include "bench/site_pages.h"
#include "platform/folder_lister.h"
#include "platform/text_codec.h"
#include "platform/whole_file.h"
#include "tests/shell/fake_shell_context.h"
#include "tools/todo/todo_form.h"

#include <QButtonGroup>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int Pages = 2000;
constexpr int Folders = 40;
constexpr qint64 PageBytes = 50 * 1024;

struct TSite {
    std::unique_ptr<QTemporaryDir> Dir;
    qint64 Bytes = 0;
};

const TSite &site()
{
    static TSite s;
    if (s.Dir)
        return s;
    s.Dir = std::make_unique<QTemporaryDir>();
    TSitePages pages;
    pages.Pages = Pages;
    pages.Folders = Folders;
    pages.PageBytes = PageBytes;
    pages.LineEnd = "\r\n";
    pages.Head = {"<html><body>", "<!-- navigation -->", "<table>"};
    pages.Mark = [](int i, QByteArray &page) {
        if (i % (Pages / 5) == 1)
            page.insert(page.size() / 2, "\r\n<!-- TODO 2 -oann : check this table -->\r\n");
    };
    s.Bytes = WriteSitePages(s.Dir->path(), pages);
    return s;
}

std::unique_ptr<orv::testing::TFakeShellContext> gContext;
std::unique_ptr<orv::TTodoTools> gTools;

orv::Ttodoform &window()
{
    if (!gContext) {
        gContext = std::make_unique<orv::testing::TFakeShellContext>();
        gContext->Ini().WriteValues(QStringLiteral("todoform"),
                                    {{QStringLiteral("RadioGroup1.ItemIndex"), QStringLiteral("3")},
                                     {QStringLiteral("DirectoryEdit1.Text"), site().Dir->path()},
                                     {QStringLiteral("CheckBox1.Checked"), QStringLiteral("1")}});
        gTools = std::make_unique<orv::TTodoTools>(*gContext);
        gTools->CreateTodoList();
    }
    return *gTools->Window();
}

void BM_UpdateList(benchmark::State &state)
{
    const TSite &s = site();
    orv::Ttodoform &form = window();
    for (auto _ : state)
        form.Button1Click();
    if (form.TodoItems.size() != 5)
        state.SkipWithError("wrong item count");
    state.SetBytesProcessed(state.iterations() * s.Bytes);
}
BENCHMARK(BM_UpdateList)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ReadAndDecode(benchmark::State &state)
{
    const TSite &s = site();
    qint64 characters = 0;
    for (auto _ : state) {
        orv::TFolderLister lister;
        lister.ExtensionLists = {QStringLiteral("*.htm;*.html;")};
        for (const QString &file : lister.List(s.Dir->path()).Files)
            characters += orv::DecodeText(orv::ReadWholeFile(file, orv::kDocumentReadLimit).Bytes).text.size();
    }
    benchmark::DoNotOptimize(characters);
    state.SetBytesProcessed(state.iterations() * s.Bytes);
}
BENCHMARK(BM_ReadAndDecode)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv, [] {
        gTools.reset();
        gContext.reset();
    });
}
