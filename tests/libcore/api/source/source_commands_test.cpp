// The source commands on a real engine root: each puts one source into a layer of the live box, and what the layer
// then holds is read from its playlist, its player and the live frame the engine composes. Errors leave the
// playlist as it was.

#include "libcore/api/commands/source_commands.h"
#include "libcore/api/results/general_result.h"
#include "libcore/media/camera/explorer.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/ip_camera_descriptor.h"
#include "libcore/settings/settings.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/ip_camera_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/youtube_info.h"
#include "libcore/video/source/source.h"
#include "platform/capture/synthetic_camera.h"
#include "tests/libcore/api/source/source_commands_support.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/ffmpeg_frames.h"
#include "tests/support/rtsp_camera.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QProcess>

#include <gtest/gtest.h>

// Builds commands, runs them against one shared engine, and compares the returned error text, the
// playlist, the stored camera list and the composed frames with what is expected. A test usually
// starts with prepare(), which resets the live box and fills its playlist with two known items, so
// that a replaced playlist and an untouched one can be told apart. The error tests send bad
// numbers and arguments through a table of factories; the others send valid requests and wait for
// the player or the frame to follow. Engine, settings and the synthetic camera switch outlive a
// single test, so tests set the state they need before the request.
VZ_USE_TEST_MAIN(gui_application);

namespace source_commands_test {

using namespace source_commands_support;
using core::settings::IPCameraDescriptor;
namespace info = core::video::source::info;

// A layer whose playlist holds two white items before each request, to see that a failure keeps them.
struct Prepared
{
    int index = 0;
    core::video::box::IBox* box = nullptr;
    LayerPtr layer;
    // The playlist's identifiers in order, taken after both pushes; a refused request must leave
    // exactly this list.
    std::vector<int> ids;
};

// Resets the live box first, since that may remove or create layers, and only then takes the front
// layer. The playlist is cleared because the engine is shared and an earlier test may have left
// items in it.
Prepared prepare()
{
    Prepared p;
    p.box = freshLiveBox(p.index);
    p.layer = p.box->layers().front();
    auto const playlist = p.layer->player()->playlist();
    playlist->clear();
    playlist->pushSource(QSharedPointer<info::BlankInfo>::create(QColor(Qt::white)));
    playlist->pushSource(QSharedPointer<info::BlankInfo>::create(QColor(Qt::gray)));
    p.ids = playlist->orderedIdentifiers();
    return p;
}

// Returns the list by value, so a caller holds a snapshot and has to call again after a request to
// see its effect.
QList<IPCameraDescriptor> storedCameras()
{
    return core::settings::globalSettings()->ipcamera()->cameras();
}

// Every kind with the box and layer numbers; the arguments make each one pass its own check.
using Factory = std::function<QSharedPointer<BaseCommand>(std::uint64_t, std::uint64_t)>;
// Gives factories rather than finished commands, so each request gets a new command with its own
// numbers. The application kind is missing: with no matching window it answers "no such
// application" before it looks at the layer number, so it would not fit the layer number loop.
std::vector<std::pair<char const*, Factory>> allKinds()
{
    return {
        {"webcam",
         [](auto i, auto n) {
             return make<SetWebcamSource>(i, n, QString::fromLatin1(platform::capture::synthetic::defaultDeviceName));
         }},
        {"ipcam",
         [](auto i, auto n) {
             // Nothing has to listen at this address, because the tests that use this table expect
             // a refusal for the box or layer number.
             return make<SetIpcamSource>(i, n, QStringLiteral("Lookup camera"), QStringLiteral("rtsp://127.0.0.1:1/x"),
                                         QString(), QString());
         }},
        {"mediafile", [](auto i, auto n) { return make<SetMediafileSource>(i, n, QStringLiteral("/tmp/a.png")); }},
        {"fullscreen", [](auto i, auto n) { return make<SetFullscreenSource>(i, n); }},
        {"cursor_area", [](auto i, auto n) { return make<SetCursorAreaSource>(i, n); }},
        {"youtube",
         [](auto i, auto n) { return make<SetYoutubeSource>(std::int32_t(std::int64_t(i)), n, QStringLiteral("u")); }},
        {"blank", [](auto i, auto n) { return make<SetBlankImageSource>(i, n, QColor(Qt::red)); }},
    };
}

// The movie of one colour that ffmpeg makes.
QString colourMovie(test_support::TempFolder const& folder, QString const& colour)
{
    // Joins two generated inputs, a 320x240 picture of the given colour and silent stereo sound,
    // both 4 seconds long; at 25 pictures a second that makes 100 pictures. The -y option lets
    // ffmpeg overwrite an existing file instead of asking, which nobody could answer here. The
    // path is returned even when ffmpeg fails, with the failure already recorded by the checks.
    QString const path = QString::fromStdString(folder.str()) + QStringLiteral("/colour.mp4");
    QProcess ffmpeg;
    ffmpeg.start(test_support::ffmpegProgram(),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("color=c=%1:s=320x240:r=25:d=4").arg(colour), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("anullsrc=r=48000:cl=stereo:d=4"),
                  QStringLiteral("-shortest"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                  QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-y"), path});
    EXPECT_TRUE(ffmpeg.waitForFinished(20000));
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    return path;
}

} // namespace source_commands_test

using namespace source_commands_test;

// Sends each kind with no engine and then with box numbers that match no box. The box count is
// taken after prepare(), so a box made while setting up does not count as one made by a request.
TEST(SourceCommandsErrors, NoEngineOrNoBoxIsReportedFirstAndMakesNoBox)
{
    prepare();
    std::size_t const boxes = collection()->count();
    for (auto const& [kind, command] : allKinds()) {
        // The null engine is passed explicitly; the one-argument run() would supply the shared
        // one.
        EXPECT_EQ(run(command(0u, 0u), nullptr), QStringLiteral("internal error")) << kind;
        for (std::int32_t const missing : {-2, 150, 200})
            EXPECT_EQ(run(command(widen(missing), 0u)), QStringLiteral("bad box index")) << kind << " " << missing;
    }
    // The caption does not need to match a window, because the box number is checked before the
    // lookup.
    EXPECT_EQ(run(make<SetApplicationSource>(widen(150), 0u, QStringLiteral("x"))), QStringLiteral("bad box index"));
    EXPECT_EQ(collection()->count(), boxes);
}

// Runs refused requests against a prepared playlist and checks after each that nothing moved. The
// first part varies the layer number with valid arguments, the second varies the arguments with a
// valid and an invalid layer number.
TEST(SourceCommandsErrors, BadLayerNumbersAndTheKindsOwnChecksLeaveThePlaylist)
{
    // Has to come before the requests: the webcam kind checks its camera name before the layer
    // number, and an unlisted camera would answer "no such camera" instead of the expected layer
    // error.
    platform::capture::synthetic::setEnabled(true);
    Prepared const p = prepare();
    auto const playlist = p.layer->player()->playlist();
    std::uint64_t const i = widen(p.index);
    QList<IPCameraDescriptor> const cameras = storedCameras();
    // Compares against the identifiers and the camera count taken before the first request, so a
    // change made by an earlier refused request would keep showing in later checks too.
    auto expectKept = [&](char const* what) {
        EXPECT_EQ(playlist->orderedIdentifiers(), p.ids) << what;
        EXPECT_EQ(storedCameras().size(), cameras.size()) << what << ": a refused camera is not stored";
    };
    for (auto const& [kind, command] : allKinds()) {
        // The box has a single layer, number 0, so 1 is the first number past the end and -1 the
        // first below the range.
        for (std::int32_t const number : {-1, 1, 5}) {
            EXPECT_EQ(run(command(i, widen(number))), QStringLiteral("bad layer number")) << kind << " " << number;
            expectKept(kind);
        }
    }

    // The kind's own check comes before the layer number.
    struct Case
    {
        // The command is built with the table and run once; the error is the exact text expected,
        // and the last field only labels a failure.
        QSharedPointer<BaseCommand> command;
        char const* error;
        char const* what;
    };
    QString const camera = QString::fromLatin1(platform::capture::synthetic::defaultDeviceName);
    // Layer 0 exists and 5 does not, yet both must give the same error. An absent camera with
    // layer 5 answers "no such camera", not "bad layer number", which shows the order of the
    // checks.
    for (std::uint64_t const number : {0ull, 5ull}) {
        Case const cases[] = {
            {make<SetWebcamSource>(i, number, camera.toLower()), "no such camera", "camera name in other case"},
            {make<SetWebcamSource>(i, number, QStringLiteral("No Camera")), "no such camera", "absent camera"},
            {make<SetMediafileSource>(i, number, QStringLiteral("/tmp/notes.txt")), "unknown format", "txt"},
            {make<SetMediafileSource>(i, number, QStringLiteral("/tmp/movie")), "unknown format", "no suffix"},
            {make<SetApplicationSource>(i, number, QStringLiteral("No such window - at all")), "no such application",
             "absent window"},
        };
        for (auto const& c : cases) {
            EXPECT_EQ(run(c.command), QString::fromLatin1(c.error)) << c.what << " layer " << number;
            expectKept(c.what);
        }
    }
}

// Follows one colour from the request through the playlist and the player to the composed frame.
TEST(SourceCommandsShow, AColourReplacesThePlaylistAndShowsInTheLayer)
{
    Prepared const p = prepare();
    auto const playlist = p.layer->player()->playlist();
    ASSERT_EQ(run(make<SetBlankImageSource>(widen(p.index), 0u, QColor(0, 0, 255))), QString());
    auto const ids = playlist->orderedIdentifiers();
    ASSERT_EQ(ids.size(), 1u) << "the earlier items are gone";
    auto const blank = playlist->item(ids.front()).dynamicCast<info::BlankInfo>();
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->color(), QColor(0, 0, 255));
    EXPECT_EQ(p.layer->player()->activatedItem(), ids.front()) << "the new item plays";
    // The second point lies near a corner, so the colour must fill the layer and not just its
    // middle. Each channel may be off by less than 40; the earlier gray item has a red of 160
    // against the expected 0, so a frame still showing it does not end the wait.
    expectFrame({{0.5, 0.5, QColor(0, 0, 255)}, {0.1, 0.9, QColor(0, 0, 255)}}, "set_source_blank");
}

// Checks first which item type a path leads to, using files that do not exist, and then uses a
// real picture and a real movie to see what the player does with them.
TEST(SourceCommandsShow, FilesByTheirSuffixAndPicturesAndMoviesInTheLayer)
{
    Prepared const p = prepare();
    std::uint64_t const i = widen(p.index);
    auto const playlist = p.layer->player()->playlist();
    // Fetches the one item after a request. On an empty playlist it gives a null pointer, so the
    // casts that follow come out null and fail their checks.
    auto only = [&] {
        auto const ids = playlist->orderedIdentifiers();
        EXPECT_EQ(ids.size(), 1u);
        return ids.empty() ? QSharedPointer<info::Info>() : playlist->item(ids.front());
    };
    // The suffix alone decides, in any case; the file need not exist.
    struct Case
    {
        char const* path;
        bool movie;
    };
    // Each successful request replaces the item before it, so a single item is expected on every
    // round.
    for (auto const& c :
         {Case{"/nowhere/CLIP.MP4", true}, Case{"/nowhere/photo.jpeg", false}, Case{"/nowhere/drawing.svg", false}}) {
        ASSERT_EQ(run(make<SetMediafileSource>(i, 0u, QString::fromLatin1(c.path))), QString()) << c.path;
        auto const item = only();
        if (c.movie)
            EXPECT_TRUE(item.dynamicCast<info::MovieInfo>()) << c.path;
        else
            EXPECT_TRUE(item.dynamicCast<info::ImageInfo>()) << c.path;
    }

    // Lives until the end of the test, because the layer goes on using the files inside it after
    // the requests return.
    test_support::TempFolder folder;
    QString const picture = QString::fromStdString(folder.str()) + QStringLiteral("/green.png");
    // The green picture is 16:9 and only its centre is probed, so the check does not depend on how
    // the edges are fitted into the frame.
    QImage image(160, 90, QImage::Format_RGB32);
    image.fill(QColor(0, 200, 0));
    ASSERT_TRUE(image.save(picture));
    ASSERT_EQ(run(make<SetMediafileSource>(i, 0u, picture)), QString());
    auto const imageItem = only().dynamicCast<info::ImageInfo>();
    ASSERT_TRUE(imageItem);
    expectFrame({{0.5, 0.5, QColor(0, 200, 0)}}, "set_source_image");

    QString const movie = colourMovie(folder, QStringLiteral("magenta"));
    ASSERT_EQ(run(make<SetMediafileSource>(i, 0u, movie)), QString());
    auto const movieItem = only().dynamicCast<info::MovieInfo>();
    ASSERT_TRUE(movieItem);
    EXPECT_EQ(movieItem->file(), movie);
    // A movie's pictures are paced by the sound mixer, which has no playback device here: the layer's player is
    // seen to open the movie, not its pictures.
    auto* const player = p.layer->player();
    // The player opens the movie some time after the request returns. qWaitFor keeps the event
    // loop running for up to 10 seconds meanwhile, and the source is tested for null first because
    // there may be none yet.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            auto const source = player->currentSource();
            return source && source->type() == info::Type::Movie;
        },
        10000))
        << "the player did not open the movie";
}

// Finds the camera by name, sends it to the layer and reads the counter back out of the composed
// frames.
TEST(SourceCommandsShow, TheSyntheticCameraShowsItsLivePattern)
{
    // Switched on before the name is looked up and requested, since both depend on the camera
    // being listed.
    platform::capture::synthetic::setEnabled(true);
    Prepared const p = prepare();
    QString const camera = QString::fromLatin1(platform::capture::synthetic::defaultDeviceName);
    ASSERT_TRUE(core::media::camera::Explorer::instance()->cameraNames().contains(camera));
    ASSERT_EQ(run(make<SetWebcamSource>(widen(p.index), 0u, camera)), QString());
    auto const ids = p.layer->player()->playlist()->orderedIdentifiers();
    ASSERT_EQ(ids.size(), 1u);
    auto const item = p.layer->player()->playlist()->item(ids.front()).dynamicCast<info::CameraInfo>();
    ASSERT_TRUE(item);
    // The camera draws its frame counter into the top of its pattern; two frames far apart in the count show that
    // the layer plays the camera live.
    std::optional<std::uint32_t> first;
    QImage const frame = frameWhere([&](QImage const& f) {
        // The counter is read from raw memory, so the frame is first brought to a known layout of
        // four bytes a pixel. The line length is passed separately because it is a property of the
        // image, and the converted copy stays alive during the read.
        QImage const argb = f.convertToFormat(QImage::Format_ARGB32);
        auto const counter = platform::capture::synthetic::readFrameCounter(
            argb.constBits(), argb.width(), argb.height(), std::size_t(argb.bytesPerLine()));
        if (!counter)
            return false;
        if (!first)
            first = counter;
        // The comparison is strict: with a first count of 10, a frame showing 13 keeps the wait
        // going and one showing 14 ends it.
        return *counter > *first + 3;
    });
    test_support::keepPicture(frame, QStringLiteral("set_source_webcam"));
    EXPECT_TRUE(first.has_value()) << "no composed frame showed the camera's pattern";
    platform::capture::synthetic::setEnabled(false);
}

// Runs a refused request, an update of a stored camera, an update without an account and a new
// name, in that order. Each step builds on the camera list left by the one before, so the steps
// cannot be swapped.
TEST(SourceCommandsIpCamera, TheCameraIsStoredOnlyOnSuccessAndAStoredOneKeepsItsOwnSettings)
{
    Prepared const p = prepare();
    std::uint64_t const i = widen(p.index);
    auto* const group = core::settings::globalSettings()->ipcamera();
    // The buffer of 3000, the crop and the TCP transport all differ from what a new camera gets,
    // which is 1000, the default rectangle and no TCP. Were the update to rebuild the camera from
    // defaults, each of these would show it.
    IPCameraDescriptor first(QStringLiteral("Door"), QStringLiteral("rtsp://10.0.0.1/old"), 3000, QStringLiteral("old"),
                             QStringLiteral("oldpass"), true, QRectF(0.1, 0.1, 0.5, 0.5), true);
    IPCameraDescriptor other(QStringLiteral("Yard"), QStringLiteral("rtsp://10.0.0.2/"), 1000, QString(), QString(),
                             false, IPCameraDescriptor::defaultCroppedRect(), false);
    // Replaces the whole list, so the counts below start from two whatever earlier tests stored.
    group->setCameras({first, other});

    // A refused request stores nothing.
    EXPECT_EQ(run(make<SetIpcamSource>(i, 7u, QStringLiteral("Garage"), QStringLiteral("rtsp://10.0.0.3/"), QString(),
                                       QString())),
              QStringLiteral("bad layer number"));
    EXPECT_EQ(storedCameras().size(), 2);

    // A stored camera gets the request's address and account and keeps buffering, transport and crop.
    ASSERT_EQ(run(make<SetIpcamSource>(i, 0u, QStringLiteral("Door"), QStringLiteral("rtsp://10.0.0.1/new"),
                                       QStringLiteral("admin"), QStringLiteral("secret"))),
              QString());
    // The count of two and the unchanged positions show that "Door" was updated in place and not
    // added again.
    auto cameras = storedCameras();
    ASSERT_EQ(cameras.size(), 2);
    EXPECT_EQ(cameras[0].name, QStringLiteral("Door"));
    EXPECT_EQ(cameras[0].url, QStringLiteral("rtsp://10.0.0.1/new"));
    EXPECT_EQ(cameras[0].login, QStringLiteral("admin"));
    EXPECT_EQ(cameras[0].password, QStringLiteral("secret"));
    EXPECT_TRUE(cameras[0].authorization);
    EXPECT_EQ(cameras[0].timeBufferMs, 3000);
    EXPECT_TRUE(cameras[0].streamUsingTCP);
    EXPECT_EQ(cameras[0].croppedRect, QRectF(0.1, 0.1, 0.5, 0.5));
    EXPECT_EQ(cameras[1].name, QStringLiteral("Yard"));
    // Success also replaces the two prepared items with a single network camera item.
    auto const ids = p.layer->player()->playlist()->orderedIdentifiers();
    ASSERT_EQ(ids.size(), 1u);
    auto const item = p.layer->player()->playlist()->item(ids.front()).dynamicCast<info::IPCameraInfo>();
    ASSERT_TRUE(item);

    // An empty login drops the account, whatever password comes with it; the name is compared exactly, so "door"
    // is a new camera at the end with the defaults.
    ASSERT_EQ(run(make<SetIpcamSource>(i, 0u, QStringLiteral("Door"), QStringLiteral("rtsp://10.0.0.1/open"), QString(),
                                       QStringLiteral("ignored"))),
              QString());
    ASSERT_EQ(run(make<SetIpcamSource>(i, 0u, QStringLiteral("door"), QStringLiteral("rtsp://10.0.0.9/"), QString(),
                                       QString())),
              QString());
    // Read again because the earlier list is a copy. "Door" is still first, "Yard" second, and
    // "door" makes the third.
    cameras = storedCameras();
    ASSERT_EQ(cameras.size(), 3);
    // Authorization follows the login: it was on with "admin" and is off with the empty login, and
    // the password "ignored" is not kept. The buffer of 3000 shows that the other settings survive
    // this second update as well.
    EXPECT_FALSE(cameras[0].authorization);
    EXPECT_TRUE(cameras[0].login.isEmpty());
    EXPECT_TRUE(cameras[0].password.isEmpty());
    EXPECT_EQ(cameras[0].timeBufferMs, 3000);
    EXPECT_EQ(cameras[2].name, QStringLiteral("door"));
    EXPECT_EQ(cameras[2].timeBufferMs, 1000);
    EXPECT_EQ(cameras[2].croppedRect, IPCameraDescriptor::defaultCroppedRect());
    EXPECT_FALSE(cameras[2].streamUsingTCP);
    // The settings are global to the process, so the cameras are taken out again for the tests
    // that follow.
    group->setCameras({});
}

// Plays a stream from a test camera and reads the picture numbers out of the composed frame.
TEST(SourceCommandsIpCamera, AnRtspCameraShowsInTheLayer)
{
    Prepared const p = prepare();
    test_support::RtspCameraOptions options;
    options.audio = "none";
    // Must stay in scope while frames are awaited, since the layer plays from this camera's
    // address.
    test_support::RtspCamera camera(options);
    ASSERT_EQ(run(make<SetIpcamSource>(widen(p.index), 0u, QStringLiteral("Test RTSP"),
                                       QString::fromStdString(camera.url()), QString(), QString())),
              QString());
    // The camera's 4:3 pictures are fitted into the wide frame, centred; each carries its number, and two
    // numbers that differ show that the layer plays the camera live.
    auto number = [](QImage const& f) {
        // Cuts out the part the camera covers. In a 1280x720 frame the picture is 720 * 4 / 3 =
        // 960 wide and starts at (1280 - 960) / 2 = 160, so bars of 160 on both sides stay out of
        // the reading.
        int const width = f.height() * 4 / 3;
        return test_support::movie_files::frameNumber(f.copy((f.width() - width) / 2, 0, width, f.height()));
    };
    // A negative value means that no number has been read yet, the same sign the reader gives for
    // a frame without one.
    int first = -1;
    // The first readable number is remembered and the wait ends at a higher one: after 12, a frame
    // with 13 is enough. The limit is 20 seconds instead of the default 10. When time runs out,
    // the last frame comes back and the checks below judge it.
    QImage const frame = frameWhere(
        [&](QImage const& f) {
            int const n = number(f);
            if (n < 0)
                return false;
            if (first < 0)
                first = n;
            return n > first;
        },
        20000);
    test_support::keepPicture(frame, QStringLiteral("set_source_ipcam"));
    ASSERT_GE(first, 0) << "the camera's picture never showed";
    EXPECT_GT(number(frame), first) << "the camera's picture does not move";
    // The successful request stored the camera in the global settings, so the list is emptied
    // again.
    core::settings::globalSettings()->ipcamera()->setCameras({});
}

// Sends an empty web address and an invalid colour and looks only at the playlist items, not at a
// frame, because neither value gives a picture to compare.
TEST(SourceCommandsShow, WebVideoAndScreenKindsArePushedAsTheyCame)
{
    Prepared const p = prepare();
    auto const playlist = p.layer->player()->playlist();
    // The web video's URL is not checked here: its source reports its own failure later.
    ASSERT_EQ(run(make<SetYoutubeSource>(p.index, 0u, QString())), QString());
    auto ids = playlist->orderedIdentifiers();
    ASSERT_EQ(ids.size(), 1u);
    auto const web = playlist->item(ids.front()).dynamicCast<info::YoutubeInfo>();
    ASSERT_TRUE(web);
    EXPECT_TRUE(web->url().isEmpty());
    // The request carries neither a name nor a quality, so these are the values the command itself
    // fills in. The quality is cast to int to compare it with a plain number.
    EXPECT_EQ(web->name(), QStringLiteral("youtube"));
    EXPECT_EQ(int(web->quality()), 2);

    // An invalid colour is passed on unchanged.
    ASSERT_EQ(run(make<SetBlankImageSource>(widen(p.index), 0u, QColor())), QString());
    ids = playlist->orderedIdentifiers();
    ASSERT_EQ(ids.size(), 1u);
    auto const blank = playlist->item(ids.front()).dynamicCast<info::BlankInfo>();
    ASSERT_TRUE(blank);
    EXPECT_FALSE(blank->color().isValid());
}
