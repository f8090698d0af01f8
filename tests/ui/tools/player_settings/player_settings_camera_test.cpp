// Next and previous of the "Playlist" section seen where every other program sees the scene: the engine root's own
// virtual device runs the camera-extension program on a PipeWire session of the test's own, and gst-launch-1.0's
// pipewiresrc reads the camera's node as any application would.

#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/support/ui_services.h"
#include "tests/ui/video/panel/camera_reader.h"
#include "tests/ui/video/panel/camera_session.h"
#include "tests/ui/x_keys.h"
#include "ui/controls/flat_button.h"
#include "ui/tools/player_settings/player_settings.h"

#include <QDir>
#include <QTest>
#include <QVBoxLayout>

#include <chrono>
#include <cstdlib>

VZ_USE_TEST_MAIN(interface_application);

namespace player_settings_camera_test {

namespace {

QColor const firstColour(210, 40, 40);
QColor const secondColour(40, 70, 210);

// The colour at the picture's centre, within a tolerance per channel for the camera's colour conversion; an empty
// text when it is, else what is seen.
QString centreIs(QImage const& picture, QColor const& wanted)
{
    if (picture.isNull())
        return QStringLiteral("no picture");
    QColor const seen = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    bool const near = std::abs(seen.red() - wanted.red()) <= 30 && std::abs(seen.green() - wanted.green()) <= 30 &&
                      std::abs(seen.blue() - wanted.blue()) <= 30;
    return near ? QString() : seen.name() + QStringLiteral(" where ") + wanted.name() + QStringLiteral(" was wanted");
}

} // namespace

class PlayerSettingsCamera : public camera_session::CameraSession
{
protected:
    PlayerSettingsCamera() : CameraSession("playlist") {}

    void SetUp() override
    {
        CameraSession::SetUp();
        root->onMainWindowShown();
        auto* const collection = root->videoCore()->boxCollection();
        core::video::box::IBox* const live = collection->boxByID(collection->liveBoxID());
        ASSERT_NE(live, nullptr);
        ASSERT_TRUE(live->setPipMode(core::video::pip::FreePip));
        // The live scene keeps one layer.
        while (live->layerCount() > 1)
            live->removeLayer(live->layers().back());
        layer = live->layerCount() > 0 ? live->layers().front() : live->createLayer();
        ASSERT_TRUE(layer);
        layer->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
        layerId = facades->layers().order(live->id()).value(live->layers().indexOf(layer), 0);
        ASSERT_GT(layerId, 0);
        ASSERT_TRUE(facades->layers().setAsPlaylist(layerId, true));
        std::vector<QSharedPointer<core::video::source::info::Info>> items;
        for (QColor const& colour : {firstColour, secondColour}) {
            auto const item = QSharedPointer<core::video::source::info::BlankInfo>::create(colour);
            // Long enough that only the buttons move the playlist on.
            item->setDuration(std::chrono::seconds(600));
            items.push_back(item);
        }
        layer->player()->playlist()->clear();
        layer->player()->playlist()->pushSources(items);
        ASSERT_TRUE(facades->layers().activateItem(layerId, layer->player()->playlist()->orderedIdentifiers()[0]));
        ASSERT_TRUE(facades->layers().selectLayer(layerId));

        host = std::make_unique<QWidget>();
        host->setGeometry(900, 60, 300, 420);
        auto* const column = new QVBoxLayout(host.get());
        column->addWidget(
            new ui::tools::player_settings::PlayerSettings(facades.get(), test_support::uiServices(), host.get()));
        column->addStretch(1);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));

        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return nodePublished(); }, 30000))
            << "the camera's node never appeared";
        reader = std::make_unique<camera_reader::CameraReader>(nodeName,
                                                               QDir::homePath() + QStringLiteral("/playlist-reader"));
        ASSERT_GT(reader->pid(), 0);
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return reader->frames() > 2; }, 20000))
            << reader->log();
    }

    void TearDown() override
    {
        reader.reset();
        host.reset();
        layer.reset();
        CameraSession::TearDown();
    }

    void click(char const* name)
    {
        auto* const button = host->findChild<ui::controls::FlatButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        QPoint const at = button->mapToGlobal(button->rect().center());
        ASSERT_TRUE(
            test_support::runXdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}));
    }

    // Whether the camera's frames come to show the colour at their centre within a few seconds.
    bool cameraShows(QColor const& colour, QString* seen)
    {
        bool const shown =
            test_support::eventuallyRunningEvents([&] { return centreIs(reader->latest(), colour).isEmpty(); }, 10000);
        *seen = centreIs(reader->latest(), colour);
        return shown;
    }

    QSharedPointer<core::video::layer::ILayer> layer;
    int layerId = 0;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<camera_reader::CameraReader> reader;
};

// The first item shows; next brings the second into the camera's frames, previous the first again.
TEST_F(PlayerSettingsCamera, NextAndPreviousChangeWhatTheCameraShows)
{
    QString seen;
    EXPECT_TRUE(cameraShows(firstColour, &seen)) << seen.toStdString() << reader->log();
    click("playerNext");
    EXPECT_TRUE(cameraShows(secondColour, &seen)) << "after next: " << seen.toStdString();
    click("playerPrevious");
    EXPECT_TRUE(cameraShows(firstColour, &seen)) << "after previous: " << seen.toStdString();
}

} // namespace player_settings_camera_test
