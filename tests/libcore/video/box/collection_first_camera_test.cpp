// The first scene of a first start on a real video engine: with the synthetic camera it holds that camera, live,
// edited and playing, and the composed live frame shows the camera's pattern; without a camera it is an empty
// scene; a later start on the stored scenes does not add the camera again. Each start is a process of its own on
// the data folder of its test, as the program starts.

#include "core/core/sample_sender.h"
#include "libcore/media/camera/explorer.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/render_type.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/core.h"
#include "libcore/video/effects/explorer.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/camera_info.h"
#include "platform/capture/synthetic_camera.h"
#include "tests/support/child_process.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

VZ_USE_TEST_MAIN(gui_application);

namespace first_camera_test {

using core::video::box::IBox;
using core::video::box::ICollection;

QString const kCamera = QString::fromLatin1(platform::capture::synthetic::defaultDeviceName);

// One start of the engine on the data folder of the process, as the program makes it: the global settings, the
// camera and effect explorers, then the engine, which loads the scenes. Torn down in the reverse order.
class Start
{
public:
    Start()
    {
        core::settings::initializeGlobalSettings();
        core::settings::globalSettings()->general()->setVideoRenderType(core::video::RenderType::Software);
        core::media::camera::Explorer::initialize();
        core::video::effects::Explorer::initialize();
        engine = std::make_unique<core::video::Core>(&sender, nullptr, core::settings::globalSettings());
        engine->init();
        // No window shows the picture here.
        engine->setRenderWhileHidden(true);
    }

    ~Start()
    {
        engine.reset();
        core::video::effects::Explorer::deinitialize();
        core::media::camera::Explorer::deinitialize();
        core::settings::deinitializeGlobalSettings();
    }

    ICollection* collection() const { return engine->boxCollection(); }

    core::SampleSender sender;
    std::unique_ptr<core::video::Core> engine;
};

// The names of the playlist's items that are cameras, and how many items it holds in all.
struct Playlist
{
    QStringList cameras;
    int items = 0;
};

Playlist playlistOf(IBox* box)
{
    Playlist result;
    auto const layers = box->layers();
    if (layers.isEmpty())
        return result;
    auto const playlist = layers.first()->player()->playlist();
    for (int const id : playlist->orderedIdentifiers()) {
        auto const item = playlist->item(id);
        ++result.items;
        if (item.dynamicCast<core::video::source::info::CameraInfo>())
            result.cameras << item->name();
    }
    return result;
}

// The one scene box of a first start: in slot 0, named for it, live and being edited.
IBox* expectSingleLiveScene(ICollection* collection)
{
    EXPECT_EQ(collection->count(), 2u) << "one scene box and the global box";
    IBox* const box = collection->boxAtIndex(0);
    EXPECT_NE(box, nullptr);
    if (!box)
        return nullptr;
    EXPECT_EQ(box->name(), QStringLiteral("Scene 1"));
    EXPECT_GT(box->id(), 0);
    EXPECT_EQ(collection->liveBoxID(), box->id());
    EXPECT_EQ(collection->previewBoxID(), box->id());
    EXPECT_EQ(collection->boxAtIndex(1), nullptr);
    return box;
}

} // namespace first_camera_test

using namespace first_camera_test;

TEST(FirstCamera, AFirstStartShowsTheCameraAndALaterStartKeepsItOnce)
{
    test_support::TempFolder const folder;
    QString const dataHome = QString::fromStdString(folder.str());
    test_support::ChildEnvironment const environment{{QStringLiteral("VEZMORA_DATA_HOME"), dataHome},
                                                     {QStringLiteral("VZ_SYNTHETIC_CAMERA"), QStringLiteral("1")}};
    test_support::runChild("FirstCameraChild.DISABLED_FirstStartWithCamera", environment);
    test_support::runChild("FirstCameraChild.DISABLED_LaterStartWithCamera", environment);
}

TEST(FirstCamera, AFirstStartWithoutACameraMakesAnEmptyScene)
{
    test_support::TempFolder const folder;
    test_support::runChild("FirstCameraChild.DISABLED_FirstStartWithoutCamera",
                           {{QStringLiteral("VEZMORA_DATA_HOME"), QString::fromStdString(folder.str())},
                            {QStringLiteral("VZ_SYNTHETIC_CAMERA"), QStringLiteral("0")}});
}

TEST(FirstCameraChild, DISABLED_FirstStartWithCamera)
{
    Start start;
    ASSERT_TRUE(core::media::camera::Explorer::instance()->cameraNames().contains(kCamera));
    ASSERT_EQ(core::media::camera::Explorer::instance()->cameraNames().first(), kCamera)
        << "the synthetic camera is the first the machine lists";
    IBox* const box = expectSingleLiveScene(start.collection());
    ASSERT_NE(box, nullptr);
    Playlist const playlist = playlistOf(box);
    EXPECT_EQ(playlist.items, 1);
    EXPECT_EQ(playlist.cameras, QStringList{kCamera});
    ASSERT_FALSE(box->layers().isEmpty());
    EXPECT_FALSE(box->layers().first()->player()->isPaused()) << "the camera plays at once";

    // The camera draws its frame counter into the top of its pattern; a count that moves on shows that the live
    // frame is the camera's, live.
    std::optional<std::uint32_t> first;
    std::optional<std::uint32_t> last;
    QImage frame;
    QTest::qWaitFor(
        [&] {
            frame = start.engine->takeSnapshot();
            if (frame.isNull())
                return false;
            QImage const argb = frame.convertToFormat(QImage::Format_ARGB32);
            last = platform::capture::synthetic::readFrameCounter(argb.constBits(), argb.width(), argb.height(),
                                                                  std::size_t(argb.bytesPerLine()));
            if (last && !first)
                first = last;
            return last && *last > *first + 3;
        },
        15000);
    test_support::keepPicture(frame, QStringLiteral("first_start_camera_live_frame"));
    ASSERT_TRUE(first.has_value()) << "no composed frame showed the camera's pattern";
    EXPECT_GT(*last, *first + 3) << "the pattern in the live frame did not move on";

    // The program stores its scenes when it closes.
    EXPECT_TRUE(start.engine->saveToSettings(true));
}

TEST(FirstCameraChild, DISABLED_LaterStartWithCamera)
{
    Start start;
    IBox* const box = expectSingleLiveScene(start.collection());
    ASSERT_NE(box, nullptr);
    Playlist const playlist = playlistOf(box);
    EXPECT_EQ(playlist.items, 1) << "the stored scene is loaded as it was, the camera not added again";
    EXPECT_EQ(playlist.cameras, QStringList{kCamera});
}

TEST(FirstCameraChild, DISABLED_FirstStartWithoutCamera)
{
    Start start;
    ASSERT_EQ(core::media::camera::Explorer::instance()->cameraNames(), QStringList())
        << "the test wants a machine without a camera of its own";
    IBox* const box = expectSingleLiveScene(start.collection());
    ASSERT_NE(box, nullptr);
    ASSERT_FALSE(box->layers().isEmpty()) << "the scene keeps its default layer";
    EXPECT_EQ(playlistOf(box).items, 0);
}
