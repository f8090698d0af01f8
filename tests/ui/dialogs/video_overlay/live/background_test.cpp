// The live window without the person's background: the matting engine on the tests' threshold weights (the mask is
// 255 where red passes one half) over a scene showing a red figure on a dark ground, on the software back-end.

#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/render_type.h"
#include "libcore/video/source/info/image_info.h"
#include "tests/libcore/video/portrait_matting/engine_fixture.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/video_overlay/live/live_fixture.h"
#include "ui/dialogs/video_overlay/live_widget.h"
#include "ui/dialogs/video_overlay/live_window.h"
#include "ui/dialogs/video_overlay/render_settings.h"

VZ_USE_TEST_MAIN(interface_application);

namespace live_background_test {

using namespace live_test;
using ui::dialogs::video_overlay::LiveWindow;
using ui::dialogs::video_overlay::ViewType;

class OverlayBackgroundRemoval : public EngineLiveTest
{
protected:
    void SetUp() override
    {
        LiveTest::SetUp();
        matting_engine_fixture::installWeights(QStringLiteral("threshold"));
        core::settings::globalSettings()->general()->setVideoRenderType(core::video::RenderType::Software);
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

    test_support::TempFolder folder;
};

TEST_F(OverlayBackgroundRemoval, TheGroundBecomesTransparentAndTheFigureStays)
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
    test_support::keepPicture(picture, QStringLiteral("overlay_live_background_removed"));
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

} // namespace live_background_test
