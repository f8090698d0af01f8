// The automatic render type's question, measured: the video engine composing the same live scenes on the software
// back-end, on the OpenGL back-end and on the Vulkan one (the render type "Metal"), one after the other in one run,
// at 720p and 1080p and 30 frames per second, with a consumer of the sample sender taking every frame as ARGB32 as
// the virtual camera does (so the GPU figures include reading each frame back). Three scenes: the synthetic camera
// alone in the live box (a webcam passed through), four full-size image layers over each other, and eight image
// layers each with a palette, rounded corners and an HSL key. Printed per scene, size and back-end: frames delivered,
// composition time (a frame's arrival after its own start stamp) p50 / p99, the video thread's CPU per frame, the
// whole process's CPU per frame (which counts the worker threads of a CPU rasteriser such as Mesa's llvmpipe and
// lavapipe), and the ratios to software and of Vulkan to OpenGL; first the OpenGL renderer and the Vulkan device
// found and what the automatic choice makes of them.
//
//     vz_render_type_bench [--back-ends=software,opengl,vulkan] [--scenes=camera,pictures,effects]
//                          [seconds per case, default 5]
//
// --back-ends and --scenes, comma-separated, measure only those back-ends and scenes (all of them by default), for
// a profile of one back-end, say; the ratios are printed where both of their back-ends ran.
//
// Needs a display with OpenGL (xvfb-run, or the desktop) for the OpenGL cases and a Vulkan driver for the Vulkan
// ones; the cases a machine cannot run are left out. Its settings store and native settings live in a temporary
// folder, never in the user's own.

#include "bench/frame_consumer.h"
#include "bench/percentile.h"
#include "bench/temporary_home.h"
#include "core/core/sample_sender.h"
#include "libcore/media/camera/explorer.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_format.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/settings/video.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/core.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/renderer_probe.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/palette.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/source.h"
#include "platform/capture/synthetic_camera.h"
#include "platform/metal/device_list.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using core::video::RenderType;

using bench::Arrival;
using bench::Consumer;
using bench::makePictures;
using bench::nowMicroseconds;
using bench::processCpuMicroseconds;
using bench::pump;
using bench::threadCpuMicroseconds;

bool waitUntilReady(QList<core::video::box::IBox::LayerPtr> const& layers)
{
    auto const ready = [&] {
        for (auto const& layer : layers) {
            auto const source = layer->player()->currentSource();
            if (!source || source->state() != core::video::source::Source::Ready)
                return false;
        }
        return true;
    };
    QElapsedTimer waited;
    waited.start();
    while (!ready() && waited.elapsed() < 20000)
        pump(50);
    return ready();
}

// The live box with exactly `count` layers (an engine may have restored more from an earlier run's settings).
QList<core::video::box::IBox::LayerPtr> liveLayers(core::video::Core& engine, int count)
{
    auto* const collection = engine.boxCollection();
    auto* const box = collection->boxByID(collection->liveBoxID());
    if (!box)
        return {};
    while (box->layerCount() < count && box->createLayer()) {
    }
    while (box->layerCount() > count && box->canRemoveLayers())
        box->removeLayer(box->layers().back());
    auto const layers = box->layers();
    return layers.size() == count ? layers : QList<core::video::box::IBox::LayerPtr>();
}

void show(core::video::box::IBox::LayerPtr const& layer, QSharedPointer<core::video::source::info::Info> info)
{
    auto* const player = layer->player();
    player->playlist()->pushSource(std::move(info));
    player->activateItem(player->playlist()->orderedIdentifiers().back());
    player->play();
}

bool buildCameraScene(core::video::Core& engine)
{
    auto const layers = liveLayers(engine, 1);
    if (layers.isEmpty())
        return false;
    show(layers[0], QSharedPointer<core::video::source::info::CameraInfo>::create(
                        QString::fromLatin1(platform::capture::synthetic::defaultDeviceName)));
    return waitUntilReady(layers);
}

bool buildPictureScene(core::video::Core& engine, QStringList const& pictures)
{
    auto const layers = liveLayers(engine, 4);
    if (layers.isEmpty())
        return false;
    for (int i = 0; i < 4; ++i)
        show(layers[i], QSharedPointer<core::video::source::info::ImageInfo>::create(pictures[i]));
    return waitUntilReady(layers);
}

// Eight full-size pictures, each with a palette, rounded corners and an HSL key that keys out nothing of them, so
// that every layer is composed with all three.
bool buildEffectsScene(core::video::Core& engine, QStringList const& pictures)
{
    auto const layers = liveLayers(engine, 8);
    if (layers.isEmpty())
        return false;
    core::video::Palette palette;
    palette.brightness = 20;
    palette.contrast = 30;
    palette.saturation = 40;
    for (int i = 0; i < 8; ++i) {
        show(layers[i], QSharedPointer<core::video::source::info::ImageInfo>::create(pictures[i % pictures.size()]));
        layers[i]->setPalette(palette);
        layers[i]->setCornerRadius(0.2f);
        core::video::chromakey::Chromakey* const key = layers[i]->chromakey();
        key->setAlgorithmType(core::video::chromakey::AlgorithmType::hsl_keying);
        key->setSetupMode(core::video::chromakey::SetupMode::picker);
        key->setEnabled(true);
    }
    return waitUntilReady(layers);
}

struct Figures
{
    std::size_t frames = 0;
    double expected = 0;
    double composeP50 = 0;
    double composeP99 = 0;
    double threadCpuP50 = 0;
    double processCpu = 0;
};

// In the order measured, keyed "scene size".
using Results = std::vector<std::pair<std::string, Figures>>;

Figures measure(Consumer& consumer, int fps, double seconds)
{
    std::int64_t const processBefore = processCpuMicroseconds();
    consumer.record(true);
    pump(int(seconds * 1000));
    consumer.record(false);
    std::int64_t const processSpent = processCpuMicroseconds() - processBefore;
    std::vector<Arrival> const arrivals = consumer.arrivals();
    Figures figures;
    figures.frames = arrivals.size();
    figures.expected = seconds * fps;
    if (arrivals.size() < 2)
        return figures;
    std::vector<double> compose;
    std::vector<double> threadCpu;
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        compose.push_back(double(arrivals[i].arrivalUs - arrivals[i].startMs * 1000) / 1000.0);
        if (i > 0)
            threadCpu.push_back(double(arrivals[i].threadCpuUs - arrivals[i - 1].threadCpuUs) / 1000.0);
    }
    figures.composeP50 = bench::percentile(compose, 0.5);
    figures.composeP99 = bench::percentile(compose, 0.99);
    figures.threadCpuP50 = bench::percentile(threadCpu, 0.5);
    figures.processCpu = double(processSpent) / 1000.0 / double(arrivals.size());
    return figures;
}

char const* name(RenderType type)
{
    switch (type) {
    case RenderType::OpenGL:
        return "OpenGL";
    case RenderType::Metal:
        return "Vulkan";
    default:
        return "software";
    }
}

// One engine on the back-end, each scene built and measured at each size in turn, keyed "scene size". Empty when
// the engine would not run on that back-end (it fell back to software).
Results run(RenderType type, std::vector<std::string> const& scenes, QStringList const& pictures, int fps,
            double seconds)
{
    Results results;
    core::settings::Settings settings;
    settings.general()->setVideoRenderType(type);
    settings.video()->setFps(std::uint8_t(fps));
    core::SampleSender sender;
    Consumer consumer;
    sender.registerStealer(&consumer);
    {
        core::video::Core engine(&sender, nullptr, &settings);
        engine.init();
        if (engine.renderType() != type) {
            std::printf("%s: the engine runs on another back-end, left out\n", name(type));
        } else {
            for (std::string const& scene : scenes) {
                bool const built = scene == "camera"       ? buildCameraScene(engine)
                                   : scene == "4 pictures" ? buildPictureScene(engine, pictures)
                                                           : buildEffectsScene(engine, pictures);
                if (!built)
                    std::fprintf(stderr, "warning: the %s scene did not become ready\n", scene.c_str());
                for (auto const size : {core::video::resolution::Type::P720, core::video::resolution::Type::P1080}) {
                    if (!engine.setResolutionType(size)) {
                        std::fprintf(stderr, "the engine refused a size\n");
                        continue;
                    }
                    pump(1500);
                    QSize const frame = engine.frameSize();
                    std::string const key =
                        scene + " " + std::to_string(frame.width()) + "x" + std::to_string(frame.height());
                    results.emplace_back(key, measure(consumer, fps, seconds));
                }
            }
        }
    }
    sender.unregisterStealer(&consumer);
    return results;
}

// The names of a comma-separated list, each checked against the known ones; false at an unknown or empty name.
bool parseList(std::string const& text, std::vector<std::string> const& known, std::vector<std::string>* chosen)
{
    chosen->clear();
    std::size_t start = 0;
    for (;;) {
        std::size_t const comma = text.find(',', start);
        std::string const item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (std::find(known.begin(), known.end(), item) == known.end())
            return false;
        if (std::find(chosen->begin(), chosen->end(), item) == chosen->end())
            chosen->push_back(item);
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

struct Options
{
    std::vector<std::string> backEnds{"software", "opengl", "vulkan"};
    // As named on the command line; the scenes' own names are those of sceneName().
    std::vector<std::string> scenes{"camera", "pictures", "effects"};
    double seconds = 5.0;
};

std::string sceneName(std::string const& option)
{
    return option == "camera" ? "camera" : option == "pictures" ? "4 pictures" : "8 effects";
}

bool parseOptions(int argc, char** argv, Options* options)
{
    bool secondsGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string const argument = argv[i];
        std::string const backEnds = "--back-ends=";
        std::string const scenes = "--scenes=";
        if (argument.compare(0, backEnds.size(), backEnds) == 0) {
            if (!parseList(argument.substr(backEnds.size()), {"software", "opengl", "vulkan"}, &options->backEnds))
                return false;
        } else if (argument.compare(0, scenes.size(), scenes) == 0) {
            if (!parseList(argument.substr(scenes.size()), {"camera", "pictures", "effects"}, &options->scenes))
                return false;
        } else if (!secondsGiven && !argument.empty() && argument[0] != '-') {
            options->seconds = std::atof(argument.c_str());
            secondsGiven = true;
            if (options->seconds <= 0)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

bool wanted(Options const& options, char const* backEnd)
{
    return std::find(options.backEnds.begin(), options.backEnds.end(), backEnd) != options.backEnds.end();
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: %s [--back-ends=software,opengl,vulkan] [--scenes=camera,pictures,effects] "
                     "[seconds per case > 0, default 5]\n",
                     argv[0]);
        return 2;
    }
    double const seconds = options.seconds;
    std::vector<std::string> scenes;
    for (auto const& scene : options.scenes)
        scenes.push_back(sceneName(scene));
    QTemporaryDir home;
    if (!bench::useTemporaryHome(home))
        return 1;
    core::gl::setApplicationDefaults();
    QGuiApplication application(argc, argv);
    core::gl::initialize();
    platform::capture::synthetic::setEnabled(true);
    core::media::camera::Explorer::initialize();

    core::gl::RendererProbe const probe = core::gl::probeRenderer(QOpenGLContext::globalShareContext());
    core::video::BackEndOffer offer;
    platform::metal::DeviceListing const vulkan = platform::metal::listDevices();
    int const vulkanDevice = platform::metal::defaultDeviceIndex(vulkan.devices);
    if (vulkanDevice >= 0) {
        offer.metal = true;
        offer.metalDevice = vulkan.devices[std::size_t(vulkanDevice)].name;
        offer.metalOnHardware = platform::metal::isHardware(vulkan.devices[std::size_t(vulkanDevice)].type);
    } else {
        offer.metalFailure = vulkan.failure;
    }
    offer.openGL = probe.usable;
    offer.openGLRenderer = probe.renderer;
    offer.softwareRasterizer = core::gl::isSoftwareRasterizer(probe.renderer);
    offer.openGLFailure = probe.failure;
    core::video::RenderTypeChoice const automatic = core::video::chooseRenderType(RenderType::Automatic, offer);
    std::printf("OpenGL renderer: %s\n", probe.renderer.isEmpty() ? "none" : qPrintable(probe.renderer));
    std::printf("Vulkan device: %s\n", offer.metal ? qPrintable(offer.metalDevice) : qPrintable(offer.metalFailure));
    std::printf("automatic render type: %s (%s)\n", name(automatic.type), qPrintable(automatic.reason));

    constexpr int fps = 30;
    QStringList const pictures = makePictures(home.path());
    std::printf("live box: the synthetic camera, then 4 full-size image layers, then 8 with palette, corners and HSL "
                "key; %d fps, %.1f s per case, every frame taken as ARGB32\n\n",
                fps, seconds);
    Results const software =
        wanted(options, "software") ? run(RenderType::Software, scenes, pictures, fps, seconds) : Results();
    Results const opengl =
        probe.usable && wanted(options, "opengl") ? run(RenderType::OpenGL, scenes, pictures, fps, seconds) : Results();
    Results const metal =
        offer.metal && wanted(options, "vulkan") ? run(RenderType::Metal, scenes, pictures, fps, seconds) : Results();

    // Every case measured, in the order of the first back-end that measured it.
    std::vector<std::string> cases;
    for (Results const* results : {&software, &opengl, &metal}) {
        for (auto const& entry : *results) {
            if (std::find(cases.begin(), cases.end(), entry.first) == cases.end())
                cases.push_back(entry.first);
        }
    }

    std::printf("\n%-20s %-9s %-15s %-22s %-16s %-16s\n", "scene", "back-end", "frames", "composition p50/p99 ms",
                "thread CPU ms", "process CPU ms");
    for (std::string const& size : cases) {
        auto const print = [&](char const* backEnd, Figures const& f) {
            std::printf("%-20s %-9s %5zu of %-6.0f %9.2f / %-10.2f %-16.2f %-16.2f\n", size.c_str(), backEnd, f.frames,
                        f.expected, f.composeP50, f.composeP99, f.threadCpuP50, f.processCpu);
        };
        auto const find = [&](Results const& results) -> Figures const* {
            auto const found =
                std::find_if(results.begin(), results.end(), [&](auto const& entry) { return entry.first == size; });
            return found == results.end() ? nullptr : &found->second;
        };
        Figures const* const soft = find(software);
        Figures const* const gl = find(opengl);
        Figures const* const vk = find(metal);
        if (soft)
            print("software", *soft);
        auto const ratio = [&](char const* what, Figures const& a, Figures const& b) {
            if (b.composeP50 > 0 && b.composeP99 > 0 && b.processCpu > 0)
                std::printf("%-20s %s: composition p50 %.2f, p99 %.2f, process CPU per frame %.2f\n", size.c_str(),
                            what, a.composeP50 / b.composeP50, a.composeP99 / b.composeP99,
                            a.processCpu / b.processCpu);
        };
        if (gl)
            print("OpenGL", *gl);
        if (vk)
            print("Vulkan", *vk);
        if (gl && soft)
            ratio("OpenGL / software", *gl, *soft);
        if (vk && soft)
            ratio("Vulkan / software", *vk, *soft);
        if (gl && vk)
            ratio("Vulkan / OpenGL", *vk, *gl);
    }
    core::media::camera::Explorer::deinitialize();
    platform::capture::synthetic::setEnabled(false);
    core::gl::deinitialize();
    return 0;
}
