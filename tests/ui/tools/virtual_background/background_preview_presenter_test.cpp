// The background card's presenter on a real engine root over real background folders: what the card is told for
// each mode and background of a layer's virtual background, and as they change elsewhere.

#include "core/facade/effects.h"
#include "core/facade/layers.h"
#include "core/facade/objects.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "tests/core/facade/backgrounds_fixture.h"
#include "tests/support/test_main.h"
#include "ui/tools/virtual_background/background_preview_presenter.h"
#include "ui/tools/virtual_background/i_background_preview_view.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace background_preview_presenter_test {

using namespace backgrounds_fixture;
using core::facade::BackgroundMode;
using ui::tools::virtual_background::BackgroundPreviewPresenter;

// What the card was told last.
class RecordingView : public ui::tools::virtual_background::IBackgroundPreviewView
{
public:
    // Counts every call, even one that repeats the same name, so a test can notice a refresh that
    // changes nothing visible.
    void setBackgroundName(QString const& value) override
    {
        name = value;
        ++names;
    }
    // A null pixmap becomes a null image, which is how the tests recognise that no picture has
    // come yet.
    void setBackgroundThumbnail(QPixmap const& value) override { thumbnail = value.toImage(); }
    QSize thumbnailSize() const override { return {72, 42}; }

    QString name;
    int names = 0;
    QImage thumbnail;
};

class BackgroundPreviewPresenterTest : public BackgroundLibraryTest
{
protected:
    void SetUp() override
    {
        BackgroundLibraryTest::SetUp();
        // Both files exist before start() is called. Sea__b1.png lies in the built-in folder and
        // elsewhere.png directly in the home folder, outside the library.
        writePicture(builtInFolder() + "/Sea__b1.png", QColor(200, 40, 40));
        writePicture(QDir::homePath() + "/elsewhere.png", QColor(40, 200, 40));
        start();
        core::video::box::ICollection* const collection = root->video()->boxCollection();
        ASSERT_NE(collection, nullptr);
        core::video::box::IBox* const scene = collection->boxByID(collection->liveBoxID());
        ASSERT_NE(scene, nullptr);
        if (scene->layerCount() < 1)
            ASSERT_TRUE(scene->createLayer());
        // Taking value(0) of an empty order gives 0, which is also the id for no layer, so the
        // assertion below catches both.
        layerId = facades().layers().order(scene->id()).value(0);
        ASSERT_NE(layerId, 0);
        presenter = std::make_unique<BackgroundPreviewPresenter>(&facades(), &view);
    }
    void TearDown() override
    {
        // The presenter holds pointers to the facades and the view, so it goes before the base
        // fixture is torn down.
        presenter.reset();
        BackgroundLibraryTest::TearDown();
    }

    // A failed assertion in here leaves only this helper; the calling test runs on.
    void replaceWith(QString const& path)
    {
        ASSERT_TRUE(facades().effects().setVirtualBackgroundImage(layerId, path));
        ASSERT_TRUE(facades().effects().setVirtualBackgroundMode(layerId, BackgroundMode::Replace));
    }
    // The thumbnail's middle once the picture came.
    QColor shownColour()
    {
        test_support::eventuallyRunningEvents([&] { return !view.thumbnail.isNull(); });
        return view.thumbnail.isNull() ? QColor() : view.thumbnail.pixelColor(view.thumbnail.rect().center());
    }

    RecordingView view;
    int layerId = 0;
    // Declared after the view, so it is destroyed before the view it points to.
    std::unique_ptr<BackgroundPreviewPresenter> presenter;
};

TEST_F(BackgroundPreviewPresenterTest, EachModeAndBackgroundShowsItsNameAndPicture)
{
    struct Row
    {
        char const* what;
        BackgroundMode mode;
        QString path;
        QString name;
        QColor colour; // the thumbnail's middle; invalid: no picture
    };
    Row const rows[] = {
        {"a library picture", BackgroundMode::Replace, builtInFolder() + "/Sea__b1.png", "Sea", QColor(200, 40, 40)},
        // The library does not know it: the name says so, the picture is still the file's.
        {"a file elsewhere", BackgroundMode::Replace, QDir::homePath() + "/elsewhere.png", "Transparent",
         QColor(40, 200, 40)},
        {"no file", BackgroundMode::Replace, QString(), "Transparent", QColor()},
        // Whatever file is set.
        {"the blur mode", BackgroundMode::Blur, builtInFolder() + "/Sea__b1.png", "No Background", QColor()},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        // With no layer set, the card does not follow the changes made while the row is prepared.
        // The view is then emptied, so nothing from the previous row can satisfy the checks.
        // Assigning to it keeps the object in place, and the presenter's pointer stays valid.
        presenter->setLayer(0);
        view = RecordingView();
        ASSERT_TRUE(facades().effects().setVirtualBackgroundImage(layerId, row.path));
        ASSERT_TRUE(facades().effects().setVirtualBackgroundMode(layerId, row.mode));
        presenter->setLayer(layerId);
        // Checked without running events: setLayer has to give the name before it returns.
        EXPECT_EQ(view.name, row.name);
        // The blur mode's picture is known by its size, 130 by 80, which differs from the 72 by 42
        // the view asks for.
        if (row.colour.isValid())
            EXPECT_EQ(shownColour(), row.colour);
        else if (row.mode == BackgroundMode::Blur)
            EXPECT_EQ(view.thumbnail.size(), QSize(130, 80)) << "the no-background picture";
    }
}

// Changes made elsewhere reach the card on a later turn of the event loop; a layer of none leaves the card as it
// was, and the same layer again shows it anew.
TEST_F(BackgroundPreviewPresenterTest, FollowsChangesAndTheLayer)
{
    replaceWith(builtInFolder() + "/Sea__b1.png");
    presenter->setLayer(layerId);
    EXPECT_EQ(view.name, "Sea");
    ASSERT_TRUE(facades().effects().setVirtualBackgroundMode(layerId, BackgroundMode::Blur));
    EXPECT_EQ(view.name, "Sea") << "told before the engine's change came back";
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return view.name == "No Background"; }));

    presenter->setLayer(layerId);
    // Taken after the second setLayer, so the refresh made by that call is already counted. What
    // must not happen is a further one from the event loop.
    int const names = view.names;
    QCoreApplication::processEvents();
    EXPECT_EQ(view.names, names) << "the same layer again refreshed the card";

    presenter->setLayer(0);
    ASSERT_TRUE(facades().effects().setVirtualBackgroundMode(layerId, BackgroundMode::Replace));
    // There is no condition to wait for when nothing should happen, so a few turns give the
    // engine's change time to come back.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(view.name, "No Background") << "a card without a layer followed a change";
    // Setting the layer reads its present state, so the card catches up with the change it did not
    // follow. The picture set at the start is still there after the blur mode, hence "Sea" again.
    presenter->setLayer(layerId);
    EXPECT_EQ(view.name, "Sea");
}

TEST_F(BackgroundPreviewPresenterTest, AClickSelectsTheVirtualBackgroundTool)
{
    // Another tool is selected first, so the final check can only pass if the call changes it. No
    // layer has been given to the presenter, and the selection must work without one.
    facades().objects().setLayerTool(core::facade::LayerTool::Settings);
    presenter->selectVirtualBackgroundTool();
    EXPECT_EQ(facades().objects().layerTool(), core::facade::LayerTool::VirtualBackground);
}

} // namespace background_preview_presenter_test
