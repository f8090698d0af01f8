#include "libcore/media/image_sample.h"
#include "libcore/video/interfaces/i_core.h"
#include "platform/capture/synthetic_camera.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/presets/header/header_fixture.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/main/empty_video_preset.h"
#include "ui/tools/presets/video_preset_header.h"
#include "tests/support/ui_services.h"

#include <QImage>
#include <QPointer>

#include <optional>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using ui::tools::presets::VideoPresetHeader;

// The road of a new user: the add-source button, the menu under the real pointer, and the live picture showing
// what was picked. The engine renders as while the main window is shown.
class AddSourceRoad : public header_fixture::HeaderTest
{
protected:
    Rendering rendering() const override { return Rendering::AsWhileShown; }

    QImage liveFrame() const
    {
        auto const frame = video()->currentLiveFrame();
        return frame ? frame->image().convertToFormat(QImage::Format_ARGB32) : QImage();
    }

    QRgb liveCentre() const
    {
        QImage const frame = liveFrame();
        return frame.isNull() ? 0 : frame.pixel(frame.width() / 2, frame.height() / 2) | 0xff000000u;
    }

    // The synthetic camera's frame counter in the live picture, where the camera's 4:3 picture sits centred.
    std::optional<std::uint32_t> liveCameraCounter() const
    {
        QImage const frame = liveFrame();
        if (frame.isNull())
            return std::nullopt;
        int const width = frame.height() * 4 / 3;
        QImage const camera = frame.copy((frame.width() - width) / 2, 0, width, frame.height());
        return platform::capture::synthetic::readFrameCounter(camera.constBits(), camera.width(), camera.height(),
                                                              std::size_t(camera.bytesPerLine()));
    }

    static bool clickWidget(QWidget* widget)
    {
        QPoint const at = widget->mapToGlobal(widget->rect().center());
        return test_support::runXdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                         QStringLiteral("click"), QStringLiteral("1")});
    }
};

// The header's add-source button, then the camera entry, chosen with the pointer or with the keys (Down to the
// first entry, Return): the live scene's empty first layer plays the synthetic camera, and its counter rises in the
// composed picture.
TEST_F(AddSourceRoad, TheHeadersButtonPutsTheCameraOnAir)
{
    core::video::box::IBox* const box = live();
    VideoPresetHeader header(core(), box->id(), ui::tools::presets::VideoPresetType::Live, test_support::uiServices());
    header.setGeometry(200, 100, 320, 46);
    header.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&header));
    auto* const button = header.findChild<ui::controls::IconedButton*>(QStringLiteral("presetAddSource"));
    ASSERT_NE(button, nullptr);
    QString const camera = QString::fromLatin1(platform::capture::synthetic::defaultDeviceName);

    for (bool const byKeys : {false, true}) {
        SCOPED_TRACE(byKeys ? "keys" : "pointer");
        setFreeLayers(box, 1);
        LayerPtr const first = box->layers().front();
        playlistOf(first)->clear();

        whenMenuOpens([&](QMenu* menu) {
            if (!byKeys) {
                EXPECT_TRUE(pointAtEntry(menu, camera, true));
                return;
            }
            ASSERT_FALSE(menu->actions().isEmpty());
            EXPECT_EQ(menu->actions().front()->text(), camera) << "the camera comes first";
            EXPECT_TRUE(test_support::pressKeys({QStringLiteral("Down"), QStringLiteral("Return")}));
        });
        ASSERT_TRUE(clickWidget(button));
        settle(50);

        EXPECT_EQ(box->layerCount(), 1);
        ASSERT_TRUE(playsFirstItem(first));
        EXPECT_EQ(first->player()->currentSource()->type(), core::video::source::info::Type::Camera);
        std::optional<std::uint32_t> firstCount;
        ASSERT_TRUE(
            test_support::eventuallyRunningEvents([&] { return (firstCount = liveCameraCounter()).has_value(); }, 8000))
            << "the camera's pattern shows in the live picture";
        EXPECT_TRUE(test_support::eventuallyRunningEvents(
            [&] {
                auto const now = liveCameraCounter();
                return now && *now > *firstCount + 5;
            },
            8000))
            << "the counter rises";
    }
}

// The empty-scene prompt's "Add Source" opens the same menu; a colour chosen with the pointer fills the composed
// picture with exactly that colour. The scenes page replaces the prompt once the scene has content, while the
// menu's call is still running: no crash.
TEST_F(AddSourceRoad, ThePromptsButtonPutsAColourOnAir)
{
    core::video::box::IBox* const box = live();
    setFreeLayers(box, 1);
    LayerPtr const first = box->layers().front();
    playlistOf(first)->clear();
    auto* const prompt = new ui::main::EmptyVideoPreset(core(), box->id(), test_support::uiServices());
    QPointer<ui::main::EmptyVideoPreset> const alive(prompt);
    prompt->setGeometry(200, 100, 320, 260);
    prompt->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(prompt));
    QObject::connect(playlistOf(first).data(), &core::video::player::PlayList::itemAdded, prompt,
                     [prompt] { prompt->deleteLater(); });
    ASSERT_TRUE(prompt->addSourceButton()->isEnabled());

    whenMenuOpens([&](QMenu* menu) {
        QPoint const below = prompt->addSourceButton()->mapToGlobal(QPoint(0, prompt->addSourceButton()->height()));
        EXPECT_LE((menu->geometry().topLeft() - below).manhattanLength(), 20) << "the menu opens under the button";
        chooseColour(menu, QStringLiteral("Blue"));
    });
    ASSERT_TRUE(clickWidget(prompt->addSourceButton()));
    settle(50);

    EXPECT_FALSE(alive) << "the prompt was replaced";
    EXPECT_EQ(onlyColour(first), QColor(0x2B, 0x9B, 0xD8));
    EXPECT_TRUE(playsFirstItem(first));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return liveCentre() == qRgb(0x2B, 0x9B, 0xD8); }, 8000))
        << std::hex << liveCentre();
}

} // namespace
