/*
 * Puts the engine and the interface into one known state for each test and takes them down in the
 * reverse order. Tests then change a layer through effects() and keying(), pick it with select(),
 * and run settle() so that what was posted to the event loop reaches the presenter and its view.
 * RecordingView and CountingRouter stand where the real panel and its error reports would be, so a
 * presenter can be checked without widgets. A derived test that builds something over the root has
 * to let go of it in releaseViews().
 */
#pragma once

// What the tests of the background-replacement panel share: a real engine root without matting weights over real
// background folders (a library picture "Sea" and a library clip "Waves"), the live scene with two layers that
// start off, blurring without blur, the interface application with its theme, a view that records what the
// presenter told it, and a router that counts its reports.

#include "core/facade/effects.h"
#include "core/facade/keying.h"
#include "core/facade/layers.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/object_controller.h"
#include "tests/core/facade/backgrounds_fixture.h"
#include "tests/libcore/video/portrait_matting/engine_fixture.h"
#include "tests/support/eventually.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/tools/virtual_background/i_error_router.h"
#include "ui/tools/virtual_background/i_replace_background_view.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace replace_background_fixture {

using backgrounds_fixture::builtInFolder;
using core::facade::BackgroundMode;
namespace chromakey = ui::tools::virtual_background::chromakey;
namespace matting = ui::tools::virtual_background::portrait_matting;

// What the presenter told the view last, and how often it set the green-screen box.
struct RecordingView : ui::tools::virtual_background::IReplaceBackgroundView
{
    void setBackgroundName(QString const& value) override { name = value; }
    // Kept as an image because a QPixmap gives no direct access to its pixels.
    void setThumbnail(QPixmap const& value) override { thumbnail = value.toImage(); }
    QSize thumbnailSize() const override { return {130, 80}; }
    void setPortraitMattingQuality(matting::ModelType value) override { quality = value; }
    void setPortraitMattingBlurPower(int value) override { blurPower = value; }
    void setPortraitMattingBlurPowerRange(int minimum, int maximum) override { blurRange = {minimum, maximum}; }
    void setPortraitMattingBlurPowerVisible(bool value) override { blurPowerVisible = value; }
    void setPortraitMattingForegroundArea(int value) override { foreground = value; }
    void setPortraitMattingForegroundAreaRange(int minimum, int maximum) override
    {
        foregroundRange = {minimum, maximum};
    }
    void setBlurSelectedImageEnabled(bool value) override { blurChecked = value; }
    void setBlurSelectedImageVisible(bool value) override { blurUsable = value; }
    void setIHaveGreenScreen(bool value) override { greenScreenCalls.push_back(value); }
    void setIHaveGreenScreenVisible(bool value) override { greenScreenUsable = value; }
    void setChromakeySetup(chromakey::SetupMode value) override { setup = value; }
    void setChromakeyBlurContour(double value) override { contour = value; }
    void setChromakeyAlgorithm(chromakey::AlgorithmType value) override { algorithm = value; }
    void setChromakeyHSLSettings(chromakey::hsl::Settings const& value) override
    {
        hsl = value;
        // Counted, since a repeated call with equal settings would leave no trace in the stored
        // value.
        ++hslCalls;
    }
    void setChromakeyYUVSettings(chromakey::yuv::Settings const& value) override
    {
        yuv = value;
        ++yuvCalls;
    }

    // False both when the box was never set and when it was last cleared: {} and {true, false}
    // both give false. Look at greenScreenCalls itself to tell the two apart.
    bool greenScreen() const { return !greenScreenCalls.empty() && greenScreenCalls.back(); }

    QString name;
    QImage thumbnail;
    matting::ModelType quality = matting::ModelType::None;
    int blurPower = -1;
    std::pair<int, int> blurRange{-1, -1};
    bool blurPowerVisible = false;
    int foreground = -100;
    std::pair<int, int> foregroundRange{0, 0};
    bool blurChecked = false;
    bool blurUsable = false;
    std::vector<bool> greenScreenCalls;
    bool greenScreenUsable = false;
    // Auto is also a value the presenter can send, so finding it here does not prove that the
    // setter was called. The same holds for algorithm and its Yuv.
    chromakey::SetupMode setup = chromakey::SetupMode::Auto;
    double contour = -1.0;
    chromakey::AlgorithmType algorithm = chromakey::AlgorithmType::Yuv;
    chromakey::hsl::Settings hsl;
    int hslCalls = 0;
    chromakey::yuv::Settings yuv;
    int yuvCalls = 0;
};

struct CountingRouter : ui::tools::virtual_background::IErrorRouter
{
    // The comma operator counts the report first and then yields 0, whatever the count.
    int onBlurDependenciesMissing() override { return ++blurReports, 0; }
    int onReplaceDependenciesMissing() override { return ++replaceReports, 0; }

    int blurReports = 0;
    int replaceReports = 0;
};

// Handling one event may post another, so a single pass is not enough; five rounds follow short
// chains of them. It does not wait for work still running on another thread: for that, poll with
// eventuallyRunningEvents.
inline void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // Deferred deletions are asked for by type, because processEvents called outside a running
    // event loop may leave deleteLater objects alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class ReplaceBackgroundTest : public backgrounds_fixture::BackgroundLibraryTest
{
protected:
    void SetUp() override
    {
        matting_engine_fixture::installWeights(QString());
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
        BackgroundLibraryTest::SetUp();
        // Both files are on disk before start(), so the library can find them from its first
        // reading of the folder.
        backgrounds_fixture::writePicture(picture(), QColor(200, 40, 40));
        backgrounds_fixture::writeClip(clip());
        start();
        scene = liveSceneWith(2);
        // A fatal failure in SetUp skips the test's body but TearDown still runs, so TearDown must
        // not rely on scene or controller.
        ASSERT_NE(scene, nullptr);
        controller = root->video()->boxCollection()->objectController();
        ASSERT_NE(controller, nullptr);
        // Both layers are brought to the same state, so a test may use either index without caring
        // what a new layer starts with.
        for (int index = 0; index < 2; ++index) {
            int const id = idOf(index);
            ASSERT_NE(id, 0);
            effects().setVirtualBackgroundEnabled(id, false);
            ASSERT_TRUE(effects().setVirtualBackgroundMode(id, BackgroundMode::Blur).done());
            ASSERT_TRUE(effects().setVirtualBackgroundUseChromaKey(id, false).done());
            ASSERT_TRUE(effects().setVirtualBackgroundImageBlurred(id, false).done());
            ASSERT_TRUE(effects().setVirtualBackgroundImage(id, QString()).done());
        }
        // Besides clearing the selection this runs settle(), so events posted during the set-up do
        // not reach the test's own views.
        select(-1);
    }
    // The order matters: the views go first because they use the facades, settle() then carries
    // out their deferred deletions while the root and the application still live, and the icon
    // renderer outlives the application as it was set up before it.
    void TearDown() override
    {
        releaseViews();
        settle();
        BackgroundLibraryTest::TearDown();
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
    }
    // Deletes what the test made over the root, before the root goes.
    virtual void releaseViews() {}

    // Static, as is clip(), so a lambda that captures no fixture can still name the file.
    static QString picture() { return builtInFolder() + QStringLiteral("/Sea__b1.png"); }
    static QString clip() { return builtInFolder() + QStringLiteral("/Waves__c1.mp4"); }

    // An index past the end gives 0, which SetUp treats as no layer.
    int idOf(int index) { return facades().layers().order(scene->id()).value(index, 0); }
    // A null pointer past the end. select() goes by this list while keyByColour() goes by idOf(),
    // so index 0 has to mean the same layer in both orders.
    QSharedPointer<core::video::layer::ILayer> layerAt(int index) { return scene->layers().value(index); }
    core::facade::Effects& effects() { return facades().effects(); }
    core::facade::Keying& keying() { return facades().keying(); }

    // The layer of the index selected in the editor; -1 selects none.
    void select(int index)
    {
        // Clearing takes the scene's active layer and the audio source as well; choosing a layer
        // goes through the controller alone.
        if (index < 0) {
            scene->setActiveLayer(nullptr);
            controller->selectLayer(nullptr);
            controller->selectAudioSource(nullptr);
        } else {
            controller->selectLayer(layerAt(index));
        }
        settle();
    }
    // Replacing by chroma key with the file (none: transparent), which needs no matting engine.
    void keyByColour(int index, QString const& file = QString())
    {
        // Does not switch the replacement on; a caller that wants it on does so afterwards. A
        // failed ASSERT returns from this helper only, and the calling test goes on.
        int const id = idOf(index);
        ASSERT_TRUE(effects().setVirtualBackgroundImage(id, file).done());
        ASSERT_TRUE(effects().setVirtualBackgroundMode(id, BackgroundMode::Replace).done());
        ASSERT_TRUE(effects().setVirtualBackgroundUseChromaKey(id, true).done());
    }

    std::unique_ptr<ui::Application> application;
    // Borrowed, like controller: neither is deleted here, and neither may be used once the base
    // TearDown has run.
    core::video::box::IBox* scene = nullptr;
    core::video::ObjectController* controller = nullptr;
};

} // namespace replace_background_fixture
