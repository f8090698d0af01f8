// A layer of each source kind drawn on the Vulkan back-end (lavapipe with the validation layer) and on the software
// one, from the same source description, and the two pictures compared; each pair and its difference is kept in the
// test's pictures folder. Each back-end has an engine of its own with what its sources ask for (the render engine,
// the render task thread on Vulkan, a PDF factory, a desktop capture manager), as the video core gives them.

#include "libcore/media/camera/explorer.h"
#include "libcore/media/desktop/capture_manager.h"
#include "libcore/media/desktop/desktop_frame.h"
#include "libcore/media/desktop/i_capture_client.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/ip_camera/connector.h"
#include "libcore/media/ndi/find/explorer.h"
#include "libcore/network/http.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/box/box.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_engine.h"
#include "libcore/video/layer/layer.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/pdf/client.h"
#include "libcore/video/pdf/factory.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/render/cpu_context.h"
#include "libcore/video/render/cpu_engine.h"
#include "libcore/video/render/task_manager.h"
#include "libcore/video/source/factory_queue.h"
#include "libcore/video/source/info/application_info.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/full_screen_info.h"
#include "libcore/video/source/info/ip_camera_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/ndi_source_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/pdf_source.h"
#include "libcore/video/source/source.h"
#include "libcore/video/text/text.h"
#include "libcore/video/time/clock.h"
#include "libcore/video/time/time.h"
#include "libcore/video/titles/i_lower_third_model.h"
#include "libcore/video/titles/title_files_manager.h"
#include "libcore/video/transition/transition.h"
#include "libcore/video/transition/type.h"
#include "platform/capture/synthetic_camera.h"
#include "platform/ndi/runtime_api.h"
#include "tests/libcore/media/desktop/desktop_test_helpers.h"
#include "tests/libcore/media/ndi/ndi_test_support.h"
#include "tests/libcore/video/box/box_test_support.h"
#include "tests/libcore/video/layer/layer_draw_support.h"
#include "tests/libcore/video/layer/vulkan_layer_support.h"
#include "tests/libcore/video/source/ip_camera/ip_camera_source_fixture.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/background_process.h"
#include "tests/support/neutral_core.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/pictures.h"
#include "tests/support/stepped_overlay_clock.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/support/title_packages.h"
#include "tests/support/x_test_display.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QSharedPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

// The NDI runtime announces senders by multicast: the program runs in a private network namespace.
VZ_USE_TEST_MAIN(ndi_network);

namespace source_kinds_vulkan_test {

using core::media::ImageSample;
using core::media::IVideoSample;
using core::video::RenderType;
using core::video::box::Box;
using core::video::layer::Layer;
using core::video::source::Source;
namespace info = core::video::source::info;
namespace movie_files = test_support::movie_files;
namespace synthetic = platform::capture::synthetic;

QSize const frameSize(160, 90);
QColor const targetGrey(100, 100, 100);
QRectF const layerRect(16, 9, 128, 72);

// An engine of one back-end with what the sources ask of it. The render task thread (Vulkan only: the software
// back-end has none), the PDF factory and the desktop capture manager are made once the engine stands, and go
// before it.
class SourcesCore : public test_support::NeutralCore
{
public:
    SourcesCore(RenderType type, core::video::render::IEngine* engine, core::video::render::IContext* context)
        : m_type(type), m_engine(engine), m_context(context)
    {
        if (type != RenderType::Software)
            m_tasks = std::make_unique<core::video::render::TaskManager>(engine);
        m_pdf = std::make_unique<core::video::pdf::Factory>(this);
    }

    ~SourcesCore() override
    {
        m_desktop.reset();
        m_pdf.reset();
        m_tasks.reset();
    }

    RenderType renderType() const override { return m_type; }
    core::video::render::IEngine* renderEngine() const override { return m_engine; }
    core::video::render::IContext* uiContext() const override { return m_context; }
    core::video::render::ITaskManager* taskManager() override { return m_tasks.get(); }
    core::video::pdf::Factory* pdfFactory() override { return m_pdf.get(); }
    core::media::desktop::CaptureManager* desktopCaptureManager() override
    {
        // Made on first need: only the desktop rows capture, and the manager follows the display's settings.
        if (!m_desktop)
            m_desktop = std::make_unique<core::media::desktop::CaptureManager>(this);
        return m_desktop.get();
    }
    QSize frameSize() const override { return source_kinds_vulkan_test::frameSize; }
    std::shared_ptr<core::video::lower_third::ITitleFilesManager> getTitleFilesManager() const override
    {
        return m_titles;
    }
    void setTitleFiles(std::shared_ptr<core::video::lower_third::ITitleFilesManager> files)
    {
        m_titles = std::move(files);
    }

private:
    RenderType const m_type;
    core::video::render::IEngine* const m_engine;
    core::video::render::IContext* const m_context;
    std::unique_ptr<core::video::render::TaskManager> m_tasks;
    std::unique_ptr<core::video::pdf::Factory> m_pdf;
    std::unique_ptr<core::media::desktop::CaptureManager> m_desktop;
    std::shared_ptr<core::video::lower_third::ITitleFilesManager> m_titles;
};

// One back-end's layer, its engine and the context it is drawn with.
struct Side
{
    char const* name;
    Layer& layer;
    SourcesCore& core;
    core::video::render::IContext* drawContext;
};

// Makes the descriptor the player's current item and waits, the player's clocks held once the switch is made,
// until the source it made is current and satisfies ready (events handled meanwhile). The source is then kept from
// the loading check's time limit, which the held clock never reaches.
QSharedPointer<Source> showSource(Layer& layer, QSharedPointer<info::Info> const& descriptor,
                                  std::function<bool(Source&)> const& ready, int timeoutMs = 20000)
{
    core::video::player::Player& player = *layer.player();
    auto now = std::make_shared<std::int64_t>(0);
    player.setClock([now] { return *now; });
    player.factoryQueue().setClock([now] { return *now; });
    player.transition().setType(core::video::transition::Type::Cut);
    player.transition().setDuration(std::chrono::milliseconds(0));
    player.playlist()->pushSource(descriptor);
    player.activateItem(player.playlist()->orderedIdentifiers().back());
    auto shown = [&] {
        QSharedPointer<Source> const current = player.currentSource();
        return current && current->info() == descriptor && current->state() == Source::Ready && ready(*current);
    };
    QElapsedTimer waited;
    waited.start();
    *now += 600;
    player.onSwitchTimerTick();
    while (!shown() && waited.elapsed() < timeoutMs) {
        player.factoryQueue().onTimerTick();
        player.onSwitchTimerTick();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return shown() ? player.currentSource() : QSharedPointer<Source>();
}

// What a row shows on both back-ends; it fails the test when a source does not become ready.
struct Pair
{
    Side vulkan;
    Side software;
    vulkan_layer_support::VulkanEngine const& engine;
    test_support::TempFolder& folder;
    // What must last until both pictures are drawn: windows, processes, capture clients, the camera explorer;
    // released after the layers, before the engines.
    std::vector<std::shared_ptr<void>>& kept;
    // Set by a row whose two sources cannot stand side by side: the software layer's picture, drawn before the
    // Vulkan layer's source was made.
    std::optional<QImage>& softwarePicture;

    // Shows the descriptor that make() gives on each back-end (one descriptor each, as each layer's playlist owns
    // its own) and waits for ready on each.
    void showOnBoth(
        std::function<QSharedPointer<info::Info>()> const& make,
        std::function<bool(Source&)> const& ready = [](Source&) { return true; }) const
    {
        for (Side const* side : {&vulkan, &software}) {
            EXPECT_TRUE(showSource(side->layer, make(), ready))
                << "the " << side->name << " layer's source never got ready";
        }
    }
};

// The software layer drawn over the grey canvas.
QImage drawSoftware(Side const& side)
{
    QImage canvas(frameSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(targetGrey);
    auto const target = std::make_shared<ImageSample>(canvas);
    EXPECT_TRUE(side.layer.draw(nullptr, target, layerRect, side.drawContext));
    return target->image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// 40 x 30 of graded colours, so that a shifted, mirrored or stretched picture shows; with translucent, the alpha
// falls from opaque at the top to a fifth at the bottom.
QImage gradedPicture(bool translucent = false)
{
    QImage picture(QSize(40, 30), QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(40 + x * 5, 30 + y * 7, 220 - x * 4, translucent ? 255 - y * 7 : 255));
    }
    return picture;
}

void showColour(Pair const& pair, QColor const& colour)
{
    pair.showOnBoth([&] { return QSharedPointer<info::BlankInfo>::create(colour); });
}

void showPicture(Pair const& pair, QImage const& picture)
{
    for (Side const* side : {&pair.vulkan, &pair.software})
        ASSERT_NO_FATAL_FAILURE(layer_draw_support::showPicture(side->layer, picture, pair.folder));
}

// A 320 x 240 H.264 movie with sound, 25 pictures a second. The sound read decides which picture plays, and a
// picture reaches the Vulkan layer only once converted on the render task thread, so one read may find the next
// picture not yet there on one side: the side behind reads on, a picture's sound (1764 frames) at a time, until
// both play the same numbered picture.
void showMovie(Pair const& pair)
{
    QString const path = QString::fromStdString((pair.folder.path() / "numbered.mp4").string());
    movie_files::MovieSpec spec;
    spec.seconds = 1.0;
    spec.audio = movie_files::Audio::Tone;
    spec.cornerMarker = true;
    ASSERT_NO_THROW(movie_files::makeNumberedMovie(path, spec));
    pair.showOnBoth([&] { return QSharedPointer<info::MovieInfo>::create(path); });
    QSharedPointer<Source> const sources[] = {pair.vulkan.layer.player()->currentSource(),
                                              pair.software.layer.player()->currentSource()};
    ASSERT_TRUE(sources[0] && sources[1]);
    std::vector<float> sound(1764 * 2);
    auto readOn = [&](Source& source) {
        std::fill(sound.begin(), sound.end(), 0.0f);
        source.readAudio(sound.data(), 1764);
    };
    // The number of the picture the source plays; -1 before its first one.
    auto number = [&](Source& source) {
        std::shared_ptr<IVideoSample> const frame = source.currentFrame();
        if (!frame)
            return -1;
        QImage picture;
        if (auto const* image = dynamic_cast<ImageSample const*>(frame.get()))
            picture = image->image();
        else
            picture = pair.engine.read(frame);
        return movie_files::frameNumber(picture.convertToFormat(QImage::Format_RGB32));
    };
    std::string seen;
    auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        int const numbers[] = {number(*sources[0]), number(*sources[1])};
        seen += " " + std::to_string(numbers[0]) + "/" + std::to_string(numbers[1]);
        if (numbers[0] >= 2 && numbers[0] == numbers[1])
            return;
        // Past the second picture on both, so that the first pictures' decoding has settled.
        for (int i = 0; i < 2; ++i) {
            if (numbers[i] < 2 || numbers[i] < numbers[1 - i])
                readOn(*sources[i]);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    FAIL() << "the two movies never played the same picture; Vulkan/software numbers:" << seen;
}

// The first page of an A4 document whose frame, block, line and text show a shift or a turn.
void showPdf(Pair const& pair)
{
    QString const path = QString::fromStdString((pair.folder.path() / "page.pdf").string());
    ASSERT_TRUE(test_support::writeTestPdf(path, {test_support::a4PortraitPoints}));
    pair.showOnBoth([&] { return QSharedPointer<info::PdfInfo>::create(path); },
                    [](Source& source) {
                        auto* const pdf = qobject_cast<core::video::source::Pdf*>(&source);
                        if (!pdf || !pdf->documentClient())
                            return false;
                        pdf->play();
                        return pdf->documentClient()->sample() != nullptr;
                    });
}

// Polls the condition, the calling thread's events handled (the capture manager works on it), for up to 20 s.
bool waitWithEvents(std::function<bool()> const& condition)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Waits until the client's frames (a capture client of the same target as the layer's source shares its hub) all
// hold a picture that is not of one colour, downloaded from the back-end for a texture frame. What was seen last
// when it fails.
testing::AssertionResult waitForCapturedPicture(Pair const& pair, core::media::desktop::ICaptureClient& client)
{
    std::string seen = "no frame";
    bool const came = waitWithEvents([&] {
        QVector<core::media::desktop::DesktopFrame> const frames = client.currentFrames();
        if (frames.isEmpty())
            return false;
        for (core::media::desktop::DesktopFrame const& frame : frames) {
            if (!frame.sample) {
                seen = "a frame without a sample";
                return false;
            }
            QImage picture;
            if (auto const* image = dynamic_cast<ImageSample const*>(frame.sample.get()))
                picture = image->image();
            else
                picture = pair.engine.read(frame.sample);
            seen = "a sample of kind " + std::to_string(int(frame.sample->m_sampleType)) + ", " +
                   std::to_string(picture.width()) + " x " + std::to_string(picture.height());
            if (picture.isNull() || picture.pixel(0, 0) == picture.pixel(picture.width() / 2, picture.height() / 2))
                return false;
        }
        return true;
    });
    if (came)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the last capture was " << seen;
}

// The whole screen of the test's X server (1280 x 1024) under windows of plain colours the server paints, so that
// nothing moves between the two captures; the pointer rests where both capture it.
void showDesktop(Pair const& pair)
{
    auto display = std::make_shared<test_x11::Display>();
    ASSERT_TRUE(display->ok() && display->hasPlainTrueColor()) << "no true-colour X display";
    pair.kept.push_back(display);
    display->createWindow(0, 0, 1280, 1024, 0x305080);
    display->createWindow(100, 100, 400, 300, 0xe0c020);
    display->createWindow(640, 480, 500, 400, 0x20a040);
    display->createWindow(300, 650, 200, 200, 0xc03030);
    display->warpPointer(20, 20);
    display->sync();
    for (Side const* side : {&pair.vulkan, &pair.software}) {
        std::shared_ptr<core::media::desktop::ICaptureClient> const probe =
            side->core.desktopCaptureManager()->createStaticAreaClient(QRect());
        ASSERT_TRUE(probe);
        pair.kept.push_back(probe);
        // Capturing as long as the picture is wanted, whether the player has its source play or not.
        probe->startCapturing();
        ASSERT_TRUE(showSource(side->layer, QSharedPointer<info::FullScreenInfo>::create(),
                               [](Source& source) { return source.frameSize().isValid(); }))
            << "the " << side->name << " layer never showed the desktop";
        ASSERT_TRUE(waitForCapturedPicture(pair, *probe)) << "the " << side->name << " desktop never came";
    }
}

// An xclock window of the test's X server, captured as a window; its hands move once a minute, so both captures
// show the same clock but in the rare case that a minute turns between them.
void showWindow(Pair const& pair)
{
    auto clock = std::make_shared<test_support::BackgroundProcess>();
    clock->start({"xclock", "-geometry", "240x180+200+150", "-bg", "#f0e0c0", "-fg", "#203060", "-hd", "#802020", "-hl",
                  "#202020"},
                 (pair.folder.path() / "xclock.log").string());
    pair.kept.push_back(clock);
    QByteArray found;
    ASSERT_TRUE(waitWithEvents([&] {
        found =
            desktop_test::runTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                              QStringLiteral("--class"), QStringLiteral("XClock")});
        return !found.trimmed().isEmpty();
    })) << "xclock never showed a window: "
        << clock->log();
    bool ok = false;
    std::uint64_t const window = found.trimmed().split('\n').front().toULongLong(&ok);
    ASSERT_TRUE(ok) << found.toStdString();
    for (Side const* side : {&pair.vulkan, &pair.software}) {
        std::shared_ptr<core::media::desktop::ICaptureClient> const probe =
            side->core.desktopCaptureManager()->createAppWindowClient(int(window));
        ASSERT_TRUE(probe);
        pair.kept.push_back(probe);
        // Capturing as long as the picture is wanted, whether the player has its source play or not.
        probe->startCapturing();
        ASSERT_TRUE(showSource(side->layer, QSharedPointer<info::ApplicationInfo>::create(window, false),
                               [](Source& source) { return source.frameSize().isValid(); }))
            << "the " << side->name << " layer never showed the window";
        ASSERT_TRUE(waitForCapturedPicture(pair, *probe)) << "the " << side->name << " window never came";
    }
}

// Which counter the synthetic camera's pattern in the frame shows; nullopt for no frame or no readable pattern.
std::optional<std::uint32_t> cameraCounter(Pair const& pair, std::shared_ptr<IVideoSample> const& frame)
{
    if (!frame)
        return std::nullopt;
    QImage picture;
    if (auto const* image = dynamic_cast<ImageSample const*>(frame.get()))
        picture = image->image();
    else
        picture = pair.engine.read(frame);
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    if (picture.isNull())
        return std::nullopt;
    return synthetic::readFrameCounter(picture.constBits(), picture.width(), picture.height(),
                                       std::size_t(picture.bytesPerLine()));
}

// Two synthetic cameras, one a layer on each back-end (a camera's hub takes the engine that is current when it is
// made). Their pattern depends on the frame counter alone, so both layers show the same picture once both cameras
// are held at the same count: both are stalled, and the one behind is let run up to the other, a frame at a time
// at the end.
void showCamera(Pair const& pair)
{
    struct Camera
    {
        Side const* side;
        QString name;
        std::string id;
        QSharedPointer<Source> source;
    };
    Camera cameras[] = {
        {&pair.vulkan, QString::fromLatin1(synthetic::defaultDeviceName), synthetic::defaultDeviceUniqueID, {}},
        {&pair.software, QStringLiteral("Vezmora Test Camera B"), "vezmora-test-camera-b", {}},
    };
    synthetic::reset();
    synthetic::setEnabled(true);
    ASSERT_TRUE(synthetic::addDevice(cameras[1].name.toStdString(), cameras[1].id, synthetic::defaultFormats()));
    core::media::camera::Explorer::initialize();
    // Released after the layers: their cameras leave the explorer first.
    pair.kept.push_back(std::shared_ptr<void>(nullptr, [](void*) {
        core::media::camera::Explorer::deinitialize();
        synthetic::setEnabled(false);
        synthetic::reset();
    }));
    for (Camera& camera : cameras) {
        core::media::camera::Explorer::instance()->setVideoCore(&camera.side->core);
        camera.source =
            showSource(camera.side->layer, QSharedPointer<info::CameraInfo>::create(camera.name),
                       [&](Source& source) { return cameraCounter(pair, source.currentFrame()).has_value(); });
        ASSERT_TRUE(camera.source) << "the " << camera.side->name << " camera never showed its pattern";
    }

    auto counter = [&](Camera const& camera) { return cameraCounter(pair, camera.source->currentFrame()); };
    // The count a stalled camera shows once the frames on their way through its hub have arrived: the last one
    // that stays for 150 ms (several frame periods).
    auto settled = [&](Camera const& camera) {
        std::optional<std::uint32_t> last = counter(camera);
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 150) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::optional<std::uint32_t> const now = counter(camera);
            if (now != last) {
                last = now;
                quiet.restart();
            }
        }
        return last;
    };
    for (Camera const& camera : cameras)
        synthetic::stall(camera.id);
    std::string seen;
    for (int step = 0; step < 100; ++step) {
        std::optional<std::uint32_t> const first = settled(cameras[0]);
        std::optional<std::uint32_t> const second = settled(cameras[1]);
        ASSERT_TRUE(first && second) << "a camera's pattern no longer reads";
        seen += " " + std::to_string(*first) + "/" + std::to_string(*second);
        if (*first == *second)
            return;
        Camera const& behind = *first < *second ? cameras[0] : cameras[1];
        std::uint32_t const target = std::max(*first, *second);
        std::uint32_t const from = std::min(*first, *second);
        std::uint64_t const produced = synthetic::framesProduced(behind.id);
        synthetic::resume(behind.id);
        if (target - from > 3) {
            // Far behind: it runs until it is close.
            waitWithEvents([&] {
                std::optional<std::uint32_t> const now = counter(behind);
                return now && *now + 2 >= target;
            });
        } else {
            // Close: one frame more. The counter is read from the device, without waiting on anything else, so
            // that the next frame is rarely drawn as well.
            auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (synthetic::framesProduced(behind.id) == produced && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
        }
        synthetic::stall(behind.id);
    }
    FAIL() << "the two cameras were never held at the same frame; counts seen:" << seen;
}

// One MJPEG camera of the test's own server (the same JPEG picture, a red and a green half, in every frame), under
// two names whose addresses differ only in a parameter the server ignores, so that each engine's layer has a hub of
// its own. Its pictures are decoded to BGRA for both back-ends (only OpenGL keeps their YUV layout).
void showIpCamera(Pair const& pair)
{
    ASSERT_EQ(core::network::init(), 0);
    core::media::ip_camera::initializeConnector();
    // Released after the layers, whose clients leave their hubs first.
    pair.kept.push_back(std::shared_ptr<void>(nullptr, [](void*) {
        core::media::ip_camera::deinitializeConnector();
        core::network::deinit();
    }));
    auto const camera = std::make_shared<ip_camera_source_fixture::Camera>();
    pair.kept.push_back(camera);
    for (Side const* side : {&pair.vulkan, &pair.software}) {
        QString const name = QStringLiteral("Kinds %1").arg(QLatin1String(side->name));
        core::settings::IPCameraDescriptor entry;
        entry.name = name;
        entry.url = camera->url(side == &pair.vulkan ? "ts=1000" : "ts=1001");
        ASSERT_TRUE(core::settings::globalSettings()->ipcamera()->addCamera(entry));
        // A client takes a picture of its hub only when the layer draws.
        auto drawn = [&](Source& source) {
            if (side == &pair.vulkan)
                side->layer.draw(nullptr, pair.engine.frame(frameSize, targetGrey), layerRect, side->drawContext);
            else
                drawSoftware(*side);
            return source.currentFrame() != nullptr;
        };
        ASSERT_TRUE(showSource(side->layer, QSharedPointer<info::IPCameraInfo>::create(name), drawn))
            << "the " << side->name << " layer never showed the camera";
    }
}

// A 320 x 240 UYVY picture of graded colours (video range), the same bytes every time.
std::vector<std::uint8_t> uyvyPicture()
{
    int const width = 320;
    int const height = 240;
    std::vector<std::uint8_t> bytes(std::size_t(width) * height * 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 2) {
            std::uint8_t* const pair = &bytes[(std::size_t(y) * width + x) * 2];
            pair[0] = std::uint8_t(64 + x * 128 / width);
            pair[1] = std::uint8_t(20 + y * 200 / height);
            pair[2] = std::uint8_t(200 - y * 128 / height);
            pair[3] = std::uint8_t(20 + y * 200 / height + (x % 32 < 16 ? 0 : 10));
        }
    }
    return bytes;
}

// A sender of this process repeating one picture on a thread of its own every 20 ms, as a live source does,
// until it goes.
class RepeatingSender
{
public:
    explicit RepeatingSender(std::string const& name) : m_sender(name), m_picture(uyvyPicture())
    {
        m_thread = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (!m_stop) {
                m_sender.send(platform::ndi::FourCC_UYVY, 320, 240, 320 * 2, m_picture);
                m_wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_stop; });
            }
        });
    }

    ~RepeatingSender()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    RepeatingSender(RepeatingSender const&) = delete;
    RepeatingSender& operator=(RepeatingSender const&) = delete;

private:
    ndi_test::LocalSender m_sender;
    std::vector<std::uint8_t> const m_picture;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

// The NDI explorer gives every receiver the engine it was made with, so the software layer receives and is drawn
// first, under an explorer of the software engine, and the Vulkan layer then under one of the Vulkan engine; the
// sender sends the same picture all along.
void showNdi(Pair const& pair)
{
    std::string const name = ndi_test::uniqueName("Kinds");
    pair.kept.push_back(std::make_shared<RepeatingSender>(name));
    auto received = [](Source& source) { return source.currentFrame() != nullptr; };
    core::media::ndi::Explorer::initialize(&pair.software.core);
    QSharedPointer<Source> const software = showSource(
        pair.software.layer, QSharedPointer<info::NDISourceInfo>::create(QString::fromStdString(name)), received);
    if (software)
        pair.softwarePicture = drawSoftware(pair.software);
    core::media::ndi::Explorer::deinitialize();
    ASSERT_TRUE(software) << "the software layer never received the sender";

    core::media::ndi::Explorer::initialize(&pair.vulkan.core);
    // Released after the layers: their receivers leave the explorer first.
    pair.kept.push_back(std::shared_ptr<void>(nullptr, [](void*) { core::media::ndi::Explorer::deinitialize(); }));
    ASSERT_TRUE(showSource(pair.vulkan.layer, QSharedPointer<info::NDISourceInfo>::create(QString::fromStdString(name)),
                           received))
        << "the Vulkan layer never received the sender";
}

struct Kind
{
    char const* name;
    // Makes the kind's source the current one of both layers.
    std::function<void(Pair const&)> show;
    // No channel of a pixel further apart, except on at most outlierShare of the pixels.
    int tolerance;
    double outlierShare;
    // Instead of show, for an object drawn over a box's picture: gives the box (one on each back-end, its layer a
    // plain colour) the object.
    std::function<void(Pair const&, Box&)> overBox = nullptr;
    // What the engines need before the boxes are made.
    std::function<void(Pair const&)> prepare = nullptr;
};

// A box's overlays are painted by the processor into the box's picture on every back-end, on Vulkan once the
// frame is read back. Composed at 640 x 360 over a layer of this colour.
QSize const boxFrame(640, 360);
QColor const boxLayer(40, 70, 100);

void addText(Pair const&, Box& box)
{
    auto const item = QSharedPointer<core::video::TextObjectItem>(
        static_cast<core::video::TextObjectItem*>(box.createObjectItem(core::video::IObjectItem::Type::Text, true)));
    ASSERT_TRUE(item);
    QSharedPointer<core::video::text::Text> const text = item->textInterface();
    text->setRect(QRectF(0.1, 0.1, 0.6, 0.3));
    text->setText(QStringLiteral("Breaking news"));
    text->setTextColor(QColor(250, 230, 40));
    text->setBackgroundColor(QColor(20, 20, 20, 160));
    box.objectList()->appendObject(item);
}

// The clock of the time overlay, on the engines' stepped clock: both show the same time.
void addClock(Pair const&, Box& box)
{
    auto const item = QSharedPointer<core::video::TimeObjectItem>(
        static_cast<core::video::TimeObjectItem*>(box.createObjectItem(core::video::IObjectItem::Type::Time, true)));
    ASSERT_TRUE(item);
    item->timeInterface()->clock()->enable();
    item->setVisible(true);
    box.objectList()->appendObject(item);
}

// The title designs of the packages the build made, copied where the program keeps them; one files manager serves
// both engines, given to them before their boxes are made.
void prepareTitles(Pair const& pair)
{
    {
        ASSERT_NO_FATAL_FAILURE(test_support::installTitlePackages());
        auto const files = std::make_shared<core::video::lower_third::TitleFilesManager>(nullptr);
        ASSERT_TRUE(files->getInfoForNewTitle().isValid()) << "the built-in packages did not load";
        pair.vulkan.core.setTitleFiles(files);
        pair.software.core.setTitleFiles(files);
    }
}

// The built-in default title design on air without an entrance.
void addTitle(Pair const&, Box& box)
{
    box.objectList()->appendObject(
        QSharedPointer<core::video::IObjectItem>(box.createObjectItem(core::video::IObjectItem::Type::Title, true)));
    auto const model = box.lowerThirdModel();
    ASSERT_TRUE(model);
    core::video::lower_third::MetaInfo const created = model->createNewLowerThird();
    ASSERT_TRUE(created.isValid());
    core::video::lower_third::Title title = created.title;
    title.text = QStringLiteral("Evening news");
    model->changeTitleUserLowerThird(created.id, title);
    core::video::lower_third::Title subtitle = created.subtitle;
    subtitle.text = QStringLiteral("Live from the studio");
    model->changeSubtitleUserLowerThird(created.id, subtitle);
    model->changeUserLowerThirdAnimationType(created.id, core::video::lower_third::AnimationType::None);
    model->activateUserLowerThird(created.id);
    QCoreApplication::processEvents();
}

// The box's picture once it has settled: the layer shows in its corner (a GPU frame is read back within 100 ms,
// or the box goes on from its clear colour), something besides the layer shows (a clock's skin and a title's
// design come through the event loop), and the next frame is the same.
QImage composeSettled(Box& box, core::video::render::IContext* context)
{
    QImage last;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        std::shared_ptr<ImageSample> const sample = box.render(nullptr, boxFrame, boxFrame, context, false);
        QImage const frame = sample ? sample->image().convertToFormat(QImage::Format_ARGB32_Premultiplied) : QImage();
        bool const layerShows = !frame.isNull() && frame.pixel(1, frame.height() - 2) == boxLayer.rgb();
        bool const overlayShows = layerShows && [&] {
            for (int y = 0; y < frame.height(); y += 2)
                for (int x = 0; x < frame.width(); x += 2)
                    if (frame.pixel(x, y) != boxLayer.rgb())
                        return true;
            return false;
        }();
        if (overlayShows && frame == last)
            return frame;
        last = frame;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return last;
}

// The tolerances, from what was measured (the largest channel difference of any pixel, printed by the test):
// - A plain colour is one texel stretched over the rectangle: every pixel must be exactly the software one; a
//   translucent one came out exact too, and 1 level leaves room for the two blendings' rounding. Drawn straight
//   (not premultiplied) it was 30 levels off.
// - A picture drawn at 96 x 72 from 40 x 30 (letterboxed) came out within 1 level of the software one on every
//   pixel (the two filters' rounding), the translucent one within 2; 2 levels leave room for lavapipe's vector
//   code on another processor, and a misplaced or differently filtered picture is tens of levels off on its
//   graded steps (the translucent one drawn straight was 65 off).
// - Rendered pages and captured screens and windows are BGRA pictures in main memory on both back-ends, scaled
//   down to the layer: 1 to 2 levels were seen (filter rounding); 4 leaves room, a shifted page or window edge is
//   far over it.
// - The cameras' frames are converted to BGRA by the capture layer for both back-ends (the Vulkan path uploads
//   them as they come): exact, 2 leaves room.
// - The IP camera's JPEG pictures are decoded to BGRA by the same decoder for both back-ends: exact, 2 leaves room.
// - The movie (H.264, 4:2:0) and the NDI picture (UYVY) are converted from YUV on the GPU on Vulkan and by libyuv's
//   fixed-point code on the software back-end: up to 5 levels apart were seen. 8 leaves room; a wrong colour
//   matrix or range is more than 8 levels off on their saturated colours.
// - A text, a clock and a title are painted by the same processor code into the same pixels on both back-ends (the
//   plain colour of the layer under them is exact): exact.
// The effects of a box's stack, the face mask among them, are compared on the three back-ends by the live
// composition test of the effects.
Kind const kinds[] = {
    {"colour", [](Pair const& pair) { showColour(pair, QColor(200, 60, 20)); }, 0, 0.0},
    {"translucent_colour", [](Pair const& pair) { showColour(pair, QColor(200, 60, 20, 128)); }, 1, 0.0},
    {"image", [](Pair const& pair) { showPicture(pair, gradedPicture()); }, 2, 0.0},
    {"translucent_image", [](Pair const& pair) { showPicture(pair, gradedPicture(true)); }, 2, 0.0},
    {"movie", showMovie, 8, 0.0},
    {"pdf", showPdf, 4, 0.0},
    {"desktop", showDesktop, 4, 0.0},
    {"window", showWindow, 4, 0.0},
    {"camera", showCamera, 2, 0.0},
    {"ndi", showNdi, 8, 0.0},
    {"ip_camera", showIpCamera, 2, 0.0},
    {"text", nullptr, 0, 0.0, addText},
    {"clock", nullptr, 0, 0.0, addClock},
    {"title", nullptr, 0, 0.0, addTitle, prepareTitles},
};

void PrintTo(Kind const& kind, std::ostream* out)
{
    *out << kind.name;
}

std::string kindName(testing::TestParamInfo<Kind> const& info)
{
    return info.param.name;
}

int channelDistance(QRgb p, QRgb q)
{
    return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)),
                     std::abs(qAlpha(p) - qAlpha(q))});
}

class SourceKindsVulkan : public ::testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(m_vulkan.create());
        core::settings::globalSettings()->video()->enableSourceNativeSize(false);
        m_cpuContext = m_cpuEngine.createContext(0);
        m_vulkanCore = std::make_unique<SourcesCore>(RenderType::Metal, m_vulkan.engine.get(), m_vulkan.context.get());
        m_softwareCore = std::make_unique<SourcesCore>(RenderType::Software, &m_cpuEngine, m_cpuContext.get());
        // The time the overlays show stands still, the same for both.
        m_vulkanCore->overlay = m_clock;
        m_softwareCore->overlay = m_clock;
        m_vulkanLayer = std::make_unique<Layer>(m_vulkanCore.get(), false);
        m_softwareLayer = std::make_unique<Layer>(m_softwareCore.get(), false);
    }

    void TearDown() override
    {
        m_boxes.clear();
        // The title models go through the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_softwareLayer.reset();
        m_vulkanLayer.reset();
        m_kept.clear();
        m_softwareCore.reset();
        m_vulkanCore.reset();
        m_cpuContext.reset();
        m_vulkan.release();
    }

    Pair pair()
    {
        return Pair{{"Vulkan", *m_vulkanLayer, *m_vulkanCore, m_vulkan.context.get()},
                    {"software", *m_softwareLayer, *m_softwareCore, &m_softwareContext},
                    m_vulkan,
                    m_folder,
                    m_kept,
                    m_softwarePicture};
    }

    vulkan_layer_support::VulkanEngine m_vulkan;
    core::video::render::CpuEngine m_cpuEngine;
    std::shared_ptr<core::video::render::IContext> m_cpuContext;
    core::video::render::CpuContext m_softwareContext;
    std::unique_ptr<SourcesCore> m_vulkanCore;
    std::unique_ptr<SourcesCore> m_softwareCore;
    std::unique_ptr<Layer> m_vulkanLayer;
    std::unique_ptr<Layer> m_softwareLayer;
    test_support::TempFolder m_folder;
    std::vector<std::shared_ptr<void>> m_kept;
    std::optional<QImage> m_softwarePicture;
    std::shared_ptr<test_support::SteppedOverlayClock> m_clock = std::make_shared<test_support::SteppedOverlayClock>();
    std::vector<std::unique_ptr<Box>> m_boxes;
};

TEST_P(SourceKindsVulkan, TheLayerShowsWhatTheSoftwareBackEndShows)
{
    Kind const kind = GetParam();
    QImage software;
    QImage vulkan;
    if (kind.overBox) {
        if (kind.prepare)
            ASSERT_NO_FATAL_FAILURE(kind.prepare(pair()));
        Box* boxes[2] = {};
        for (SourcesCore* core : {m_vulkanCore.get(), m_softwareCore.get()}) {
            m_boxes.push_back(std::make_unique<Box>(core, false, false, nullptr, nullptr));
            Box& box = *m_boxes.back();
            ASSERT_FALSE(box.layers().isEmpty());
            ASSERT_NO_FATAL_FAILURE(box_test::showColor(*box.layers().first(), boxLayer));
            ASSERT_NO_FATAL_FAILURE(kind.overBox(pair(), box));
            boxes[core == m_vulkanCore.get() ? 0 : 1] = &box;
        }
        vulkan = composeSettled(*boxes[0], m_vulkan.context.get());
        software = composeSettled(*boxes[1], &m_softwareContext);
    } else {
        ASSERT_NO_FATAL_FAILURE(kind.show(pair()));
        if (HasFailure())
            return;
        software = m_softwarePicture ? *m_softwarePicture : drawSoftware(pair().software);
        auto const target = m_vulkan.frame(frameSize, targetGrey);
        ASSERT_TRUE(target);
        ASSERT_TRUE(m_vulkanLayer->draw(nullptr, target, layerRect, m_vulkan.context.get()));
        vulkan = m_vulkan.read(target);
    }
    ASSERT_FALSE(software.isNull());
    ASSERT_EQ(vulkan.size(), software.size());
    QColor const under = kind.overBox ? boxLayer : targetGrey;
    QImage difference(software.size(), QImage::Format_RGB32);
    int largest = 0;
    long apart = 0;
    long shown = 0;
    for (int y = 0; y < software.height(); ++y) {
        for (int x = 0; x < software.width(); ++x) {
            int const d = channelDistance(vulkan.pixel(x, y), software.pixel(x, y));
            largest = std::max(largest, d);
            apart += d > kind.tolerance;
            shown += software.pixel(x, y) != under.rgb();
            int const amplified = std::min(255, 4 * d);
            difference.setPixel(x, y, qRgb(amplified, amplified, amplified));
        }
    }
    QString const stem = QString::fromLatin1(kind.name);
    test_support::keepPicture(software.convertToFormat(QImage::Format_ARGB32), stem + "_software");
    test_support::keepPicture(vulkan.convertToFormat(QImage::Format_ARGB32), stem + "_vulkan");
    test_support::keepPicture(difference, stem + "_difference");
    double const pixels = double(software.width()) * software.height();
    // A layer covers most of its frame; an overlay only a part of the box's picture.
    EXPECT_GT(double(shown) / pixels, kind.overBox ? 0.01 : 0.3) << "the software picture hardly shows its source";
    EXPECT_LE(double(apart) / pixels, kind.outlierShare) << "largest channel difference " << largest;
    std::cout << kind.name << ": largest channel difference " << largest << ", " << apart << " pixels over "
              << kind.tolerance << "\n";
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SourceKindsVulkan, ::testing::ValuesIn(kinds), kindName);

} // namespace source_kinds_vulkan_test
