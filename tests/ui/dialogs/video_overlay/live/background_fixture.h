#pragma once

// The live window without the person's background: the matting engine on the tests' threshold weights (the mask is
// 255 where red passes one half) over a scene showing a red figure on a dark ground, on the back-end a suite
// stores.

#include "libcore/video/source/info/image_info.h"
#include "tests/libcore/video/portrait_matting/engine_fixture.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/dialogs/video_overlay/live/live_fixture.h"
#include "ui/dialogs/video_overlay/live_widget.h"
#include "ui/dialogs/video_overlay/live_window.h"
#include "ui/dialogs/video_overlay/render_settings.h"

namespace live_background {

using namespace live_test;
using ui::dialogs::video_overlay::LiveWindow;
using ui::dialogs::video_overlay::ViewType;

class BackgroundRemoval : public EngineLiveTest
{
protected:
    void SetUp() override
    {
        LiveTest::SetUp();
        matting_engine_fixture::installWeights(QStringLiteral("threshold"));
        startEngine();
        QString const file = QString::fromStdString((folder.path() / "figure.png").string());
        ASSERT_TRUE(matting_engine_fixture::redFigure(QSize(1280, 720)).save(file));
        core::video::box::IBox* const box = collection->boxByID(first);
        ASSERT_NE(box, nullptr);
        // The picture on the scene's layer, the player's clock ticked until the scene's own picture shows the figure.
        core::video::player::Player& player = *box->layers().front()->player();
        QPointF const centre = matting_engine_fixture::figure.center();
        ASSERT_TRUE(test_support::showSource(
            player, QSharedPointer<core::video::source::info::ImageInfo>::create(file),
            [&] {
                QImage const shown = scenes().picture(first, QSize(128, 72));
                return !shown.isNull() && qRed(shown.pixel(int(128 * centre.x()), int(72 * centre.y()))) > 200;
            },
            60, std::chrono::milliseconds(50)))
            << "the scene shows the figure";
    }

    void groundGoesAndComesBack();

    // Names the kept picture.
    QString backEnd;

    test_support::TempFolder folder;
};

// The ground transparent and the figure as it was once the engine has come; the ground back when it is off.
inline void BackgroundRemoval::groundGoesAndComesBack()
{
    LiveWindow window(facades());
    window.renderSettings()->setViewType(ViewType::Rectangular);
    window.show();
    auto* const widget = window.liveWidget();
    QRectF const figure = matting_engine_fixture::figure;
    QImage picture;
    QPoint inside;
    QPoint ground;
    auto const probe = [&] {
        picture = grabbed(*widget);
        QRect const r = widget->pictureRect();
        inside = QPoint(r.x() + int(r.width() * figure.center().x()), r.y() + int(r.height() * figure.center().y()));
        ground = QPoint(r.x() + int(r.width() * 0.8), r.y() + int(r.height() * 0.8));
    };
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] {
            probe();
            QRgb const p = picture.pixel(inside);
            return qAlpha(p) == 255 && qRed(p) > 200 && qAlpha(picture.pixel(ground)) == 255;
        },
        10000))
        << "the figure and its ground shown: " << std::hex << picture.pixel(inside) << ", " << picture.pixel(ground);

    window.renderSettings()->setReplaceBGEnabled(true);
    bool const removed = test_support::eventuallyRunningEvents(
        [&] {
            probe();
            QRgb const p = picture.pixel(inside);
            return qAlpha(picture.pixel(ground)) == 0 && qAlpha(p) == 255 && qRed(p) > 200;
        },
        20000);
    test_support::keepPicture(picture, QStringLiteral("overlay_live_background_removed_%1").arg(backEnd));
    EXPECT_TRUE(removed) << "ground " << std::hex << picture.pixel(ground) << ", figure " << picture.pixel(inside);

    window.renderSettings()->setReplaceBGEnabled(false);
    EXPECT_TRUE(test_support::eventuallyRunningEvents(
        [&] {
            probe();
            return qAlpha(picture.pixel(ground)) == 255;
        },
        10000))
        << "the ground is back once the remover is dropped";
}

} // namespace live_background
