// A picture handed to the running program, then the grid of its folder.
#include "../../shell/main_form_fixture.h"
#include "tests/picture_files.h"
#include "tests/test_files.h"
#include "tools/imageview/thumb_form.h"
#include "tools/imageview/thumb_view.h"
#include "tools/site_tools.h"

#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QTest>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::testing;
using namespace orv::test_pictures;

namespace {

class PictureHandOver : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        form->SetServices(nullptr, std::make_unique<TSiteTools>(*form));
    }
};

// The picture's folder is not the one the folder tree shows: ticking
// "Thumbnails" shows the folder the picture came from.
TEST_F(PictureHandOver, TickingThumbnailsShowsThePicturesFolder)
{
    const QString folder = docs.path() + QStringLiteral("/img");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(WritePng(folder + QStringLiteral("/o.png"), 20, 10, TPngLayout::Rgba8,
                         [](int, int) { return qRgb(40, 160, 40); }));
    ASSERT_TRUE(WriteJpeg(folder + QStringLiteral("/p.jpg"), 30, 20, TJpegInk::Rgb,
                          [](int x, int y) { return qRgb(x & 255, y & 255, 128); }));
    WriteFile(folder + QStringLiteral("/q.gif"), MinimalGif(3, 2, qRgb(0, 0, 255)));
    // The folder tree shows the site, where no picture lies.
    form->DirTree->setCurrentIndex(form->DirModel->index(docs.path()));
    ASSERT_EQ(form->CurrentDir, docs.path());

    form->WMDropFiles({folder + QStringLiteral("/p.jpg")});
    auto *window = form->findChild<TThumbForm *>();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_FALSE(window->ThumbsRB->isChecked());
    EXPECT_EQ(window->FWidth->text(), QStringLiteral("Dimensions: 30 x 20 pixels"));

    QTest::mouseClick(window->ThumbsRB, Qt::LeftButton, {}, QPoint(6, window->ThumbsRB->height() / 2));
    ASSERT_TRUE(window->ThumbsRB->isChecked());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window->Thumbview1->Count() == 3 && !window->Thumbview1->Busy(); }, 2000))
        << window->Thumbview1->Count() << " in " << window->Thumbview1->Directory().toStdString();
}

} // namespace
