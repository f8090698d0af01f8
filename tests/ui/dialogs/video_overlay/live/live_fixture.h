#pragma once

// The Overlay Mode live window and its parts shown for real on the offscreen screen, over a real engine root whose
// first two scenes show blue and red, so that a picture tells which scene it is.

#include "core/facade/facades.h"
#include "core/facade/scenes.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/render_type.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/source.h"
#include "tests/support/eventually.h"
#include "tests/support/player_source.h"
#include "tests/support/pointer.h"
#include "tests/support/scene_colour.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "tests/ui/facaded_root.h"

#include <QApplication>
#include <QImage>

#include <memory>
#include <optional>

namespace live_test {

using namespace dialog_kit;

inline QRgb const blue = qRgb(0, 0, 255);
inline QRgb const red = qRgb(255, 0, 0);

class LiveTest : public DialogKitTest
{
protected:
    void settle()
    {
        QApplication::processEvents();
        advance(400);
        QApplication::processEvents();
    }
};

class EngineLiveTest : public LiveTest
{
protected:
    void SetUp() override
    {
        LiveTest::SetUp();
        startEngine();
    }

    void startEngine()
    {
        // As the settings page stores it, before the engine root starts.
        if (renderType)
            core::settings::globalSettings()->general()->setVideoRenderType(*renderType);
        root = std::make_unique<test_support::FacadedRoot>();
        collection = root->video()->boxCollection();
        ASSERT_NE(collection, nullptr);
        if (collection->count() < 3)
            ASSERT_GT(collection->createBoxAtIndex(1), 0);
        first = collection->idAtIndex(0);
        second = collection->idAtIndex(1);
        paint(first, blue);
        paint(second, red);
        collection->cutTo(first);
        // What the strip window does while Overlay Mode is shown: the engine composes without a main window.
        root->video()->setVideoOverlayVisible(true);
    }

    void TearDown() override
    {
        if (root)
            root->video()->setVideoOverlayVisible(false);
        collection = nullptr;
        root.reset();
        LiveTest::TearDown();
    }

    void paint(int sceneId, QRgb color)
    {
        core::video::box::IBox* const box = collection->boxByID(sceneId);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(test_support::showColourOn(*box, QColor(color)));
    }

    core::facade::Facades* facades() const { return &root->facades; }
    core::facade::Scenes& scenes() const { return root->facades.scenes(); }

    // The back-end the engine composes with; the stored one (the automatic choice) when not set.
    std::optional<core::video::RenderType> renderType;
    std::unique_ptr<test_support::FacadedRoot> root;
    core::video::box::ICollection* collection = nullptr;
    int first = -1;
    int second = -1;
};

// The widget's picture as it paints it, alpha kept.
inline QImage grabbed(QWidget& widget)
{
    // Rendered without the window's ground, which grab() would paint under the transparent parts.
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

inline bool sameColour(QRgb a, QRgb b)
{
    return qAlpha(a) == 255 && std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
           std::abs(qBlue(a) - qBlue(b)) <= 8;
}

} // namespace live_test
