#include "libcore/video/core.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/log/logger.h"
#include "libcore/media/camera/explorer.h"
#include "libcore/media/desktop/capture_manager.h"
#include "libcore/media/i_full_screen_broadcast.h"
#include "libcore/media/i_output_consumers.h"
#include "libcore/media/image_sample.h"
#include "libcore/misc/accurate_timers/blocking_timer.h"
#include "libcore/misc/storage_location.h"
#include "libcore/misc/thread_context.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/settings/video.h"
#include "libcore/video/box/collection.h"
#include "libcore/video/fps_timestamp_generator.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/factory.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/gl/render_engine.h"
#include "libcore/video/gl/renderer_probe.h"
#include "libcore/video/gl/video_thread_gl_context.h"
#include "libcore/video/helpers/camera_resolution_adviser.h"
#include "libcore/video/interfaces/i_custom_video_render.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/layer/tool_selection.h"
#include "libcore/video/metal/render_engine.h"
#include "libcore/video/pdf/factory.h"
#include "libcore/video/portrait_matting/async_engine_creator.h"
#include "libcore/video/portrait_matting/settings.h"
#include "libcore/video/portrait_matting/shared_engine_provider.h"
#include "libcore/video/portrait_matting/shared_engine_provider_initializer.h"
#include "libcore/video/presentation/presentation_explorer.h"
#include "libcore/video/render/cpu_engine.h"
#include "libcore/video/render/task_manager.h"
#include "libcore/video/titles/title_files_manager.h"
#include "libcore/video/virtual_background/instance_register.h"
#include "platform/metal/device_list.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QPainter>
#include <QRectF>
#include <QSet>
#include <QSettings>
#include <QSurfaceFormat>
#include <QThread>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <set>
#include <stdexcept>

// The OpenGL back-end's GLSL sources are compiled-in resources. The engine registers them itself when it takes that
// back-end, so that every program built on it has them, whether or not it links the resource objects directly.
static void registerShaderResources()
{
    Q_INIT_RESOURCE(vezmora_shaders);
}

static void registerVulkanShaderResources()
{
    Q_INIT_RESOURCE(vezmora_vulkan_shaders);
}

namespace core::video {

namespace {

QStringList const kSettingsPath{QStringLiteral("application"), QStringLiteral("core"), QStringLiteral("video_core")};
QString const kResolutionTypeKey = QStringLiteral("resolution_type");
QString const kRenderWhileHiddenKey = QStringLiteral("render_while_hidden");
QString const kBoxCollectionField = QStringLiteral("box_collection");
QString const kRenderWhileHiddenCopy = QStringLiteral("vz/video/render_while_hidden");
QString const kPortraitMattingNode = QStringLiteral("portrait_matting");
constexpr int kCollectionTickMs = 100;

} // namespace

class Core::Impl : public QThread
{
public:
    ICore* const owner;
    QTimer tickTimer;
    // Standard primitives rather than Qt's, so that ThreadSanitizer sees every hand-over between the threads.
    mutable std::mutex frameMutex;
    std::condition_variable stopCondition;
    std::shared_ptr<render::IContext> uiContext;
    mutable std::mutex rendererMutex;
    QSize frameSize;
    std::uint32_t fps = 25;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> renderingOn{true};
    resolution::Type resolutionType = resolution::Type::P720;
    std::unique_ptr<layer::ToolSelection> toolSelection;
    std::shared_ptr<virtual_background::InstanceRegister> instanceRegister;
    std::shared_ptr<lower_third::ITitleFilesManager> titleFilesManager;
    std::unique_ptr<box::Collection> collection;
    std::unique_ptr<media::desktop::CaptureManager> captureManager;
    // Outlives the scenes: the presentation sources in them give their presentations back to it as they go.
    std::unique_ptr<presentation::PresentationExplorer> presentationExplorer;
    std::shared_ptr<helpers::CameraResolutionAdviser> resolutionAdviser;
    std::unique_ptr<render::TaskManager> taskManager;
    std::unique_ptr<pdf::Factory> pdfFactory;
    // The one matting engine of every layer: its stored choice and its provider exist before the scenes (whose
    // layers are handed the provider), the creator and the initializer from when the video thread's render
    // context does.
    std::unique_ptr<portrait_matting::Settings> mattingSettings;
    std::unique_ptr<portrait_matting::SharedEngineProvider> mattingProvider;
    std::unique_ptr<portrait_matting::AsyncEngineCreator> mattingCreator;
    std::unique_ptr<portrait_matting::SharedEngineProviderInitializer> mattingInitializer;
    // Each engine failure's text is logged once.
    QSet<QString> loggedMattingFailures;
    std::set<ICustomVideoRender*> renderers;
    IOutputConsumers* const sender;
    IFullScreenBroadcast* const virtualDevice;
    settings::Settings* const settings;
    // The fps meter belongs to the video thread; the UI thread only asks for a fresh start when rendering resumes.
    QElapsedTimer meterTimer;
    std::atomic<double> actualFps{0.0};
    std::uint32_t meterCount = 0;
    std::atomic<bool> meterRestart{false};
    RenderType renderType = RenderType::Automatic;
    std::unique_ptr<FPSTimestampGenerator> timestamps = std::make_unique<FPSTimestampGenerator>(true);
    std::shared_ptr<misc::accurate_timers::BlockingTimer> frameClock =
        std::make_shared<misc::accurate_timers::BlockingTimer>();
    std::atomic<bool> forceDriverOutputResolution{false};
    std::atomic<bool> rotateVerticalInDriver{false};
    std::unique_ptr<render::IEngine> engine;
    std::shared_ptr<render::IContext> renderContext;
    std::shared_ptr<gl::OffscreenContext> threadGLContext;
    std::atomic<bool> renderWhileHidden{false};
    bool videoOverlayVisible = false;
    // The OpenGL back-end set up the process's OpenGL registry itself and takes it down last.
    bool ownsGLRegistry = false;

    // The two marks of the stop protocol, under the frame mutex.
    bool loopLeft = false;
    bool mayEnd = false;
    // The thread's very last write; QThread::wait() hides the end of the thread from ThreadSanitizer, this does not.
    std::atomic<bool> runEnded{false};
    Composer composer;
    // The failures logged since the last frame that went out cleanly, so that a consumer failing on every frame
    // writes one line, not thirty a second.
    QSet<QString> loggedFailures;
    bool failedThisFrame = false;

    Impl(Core* core, IOutputConsumers* sampleSender, IFullScreenBroadcast* device, settings::Settings* videoSettings)
        : owner(core), sender(sampleSender), virtualDevice(device), settings(videoSettings)
    {
        setObjectName(QStringLiteral("Video Core"));
        instanceRegister = std::make_shared<virtual_background::InstanceRegister>();
    }

    ~Impl() override
    {
        tickTimer.stop();
        stopRequested = true;
        frameClock->wake();
        bool const running = isRunning();
        if (running) {
            std::unique_lock<std::mutex> lock(frameMutex);
            stopCondition.wait(lock, [this] { return loopLeft; });
        }

        // The scene services may hold back-end objects: they go while the video thread is parked with its
        // contexts still alive, and with the UI context current here.
        if (uiContext)
            uiContext->makeCurrent();
        toolSelection.reset();
        collection.reset();
        // The sources, and with them the capture clients and their capturers, went with the scenes.
        captureManager.reset();
        presentationExplorer.reset();
        pdfFactory.reset();
        taskManager.reset();
        destroyMattingProvision();

        if (running) {
            {
                std::lock_guard<std::mutex> lock(frameMutex);
                mayEnd = true;
                stopCondition.notify_all();
            }
            qDebug("Video thread stopped");
            wait();
            (void)runEnded.load(std::memory_order_acquire);
        }

        if (uiContext)
            uiContext->doneCurrent();
        threadGLContext.reset();
        renderContext.reset();
        engine.reset();
        frameClock.reset();
        timestamps.reset();
        renderers.clear();
        resolutionAdviser.reset();
        titleFilesManager.reset();
        instanceRegister.reset();
        // The OpenGL back-end registered the UI context for this thread; the record must not outlive it.
        if (uiContext && gl::currentContext(QThread::currentThread()) == uiContext.get())
            gl::unregisterContext(QThread::currentThread());
        uiContext.reset();
        if (ownsGLRegistry)
            gl::deinitialize();
    }

    // Portrait matting

    void createMattingProvider()
    {
        mattingSettings = std::make_unique<portrait_matting::Settings>();
        QStringList path = kSettingsPath;
        path << kPortraitMattingNode;
        mattingSettings->initFromRootTree(path);
        mattingProvider = std::make_unique<portrait_matting::SharedEngineProvider>();
    }

    // Engines are used on the video thread, so they are built for its render context. A layer that asked for one
    // before (a scene loaded with its virtual background on) has the provider waiting: the initializer answers it.
    void createMattingInitializer()
    {
        mattingCreator = std::make_unique<portrait_matting::AsyncEngineCreator>(renderContext.get());
        mattingInitializer = std::make_unique<portrait_matting::SharedEngineProviderInitializer>(
            mattingCreator.get(), mattingProvider.get(),
            portrait_matting::EngineParams{mattingSettings->engineType(), mattingSettings->modelType()});
        portrait_matting::SharedEngineProviderInitializer* const initializer = mattingInitializer.get();
        // The next start asks for what was last built, or last chosen while no engine was needed.
        QObject::connect(
            initializer, &portrait_matting::SharedEngineProviderInitializer::currentChanged, initializer,
            [this, initializer] {
                portrait_matting::EngineParams const current = initializer->currentParams();
                mattingSettings->setEngineType(current.engineType);
                mattingSettings->setModelType(current.modelType);
            },
            Qt::QueuedConnection);
        QObject::connect(
            initializer, &portrait_matting::SharedEngineProviderInitializer::initializationFinished, initializer,
            [this, initializer](portrait_matting::EngineParams const& params, portrait_matting::Error error) {
                logMattingFailure(params, error, initializer->lastErrorText());
            });
    }

    void logMattingFailure(portrait_matting::EngineParams const& params, portrait_matting::Error error,
                           QString const& text)
    {
        if (error != portrait_matting::Error::UnsupportedDevice && error != portrait_matting::Error::CreationFailed)
            return;
        if (loggedMattingFailures.contains(text))
            return;
        loggedMattingFailures.insert(text);
        VZ_LOG(P7::Warning, vz::log::Channel::Effects)
            << "Portrait matting: no engine \"" << portrait_matting::nameOfEngineType(params.engineType)
            << "\" of the model \"" << portrait_matting::nameOfModelType(params.modelType) << "\" (error " << int(error)
            << "): " << text;
    }

    // The creator waits for the creations under way, which use the video thread's render context.
    void destroyMattingProvision()
    {
        mattingInitializer.reset();
        mattingCreator.reset();
        mattingProvider.reset();
        mattingSettings.reset();
    }

    // Back-end choice

    void chooseBackEnd()
    {
        engine = std::make_unique<render::CpuEngine>();
        uiContext = engine->createContext(0);
        RenderType const stored = settings->general()->videoRenderType();
        QString const device = settings->general()->videoRenderingDevice();
        bool const mayTakeMetal = stored == RenderType::Automatic || stored == RenderType::Metal;
        bool const mayTakeOpenGL = mayTakeMetal || stored == RenderType::OpenGL;

        BackEndOffer offer;
        std::unique_ptr<render::IEngine> metalEngine;
        if (mayTakeMetal) {
            offerMetal(device, offer);
            // Automatic never renders on a CPU rasteriser, so its engine is made only on a graphics processor.
            if (offer.metal && (stored == RenderType::Metal || offer.metalOnHardware)) {
                metalEngine = metal::createRenderEngine(device);
                if (!metalEngine) {
                    offer.metal = false;
                    offer.metalFailure =
                        QStringLiteral("the Vulkan back-end could not be made on '%1'").arg(offer.metalDevice);
                }
            }
        }
        // The question costs a context of its own, made and dropped: only asked when the answer counts.
        if (mayTakeOpenGL && !metalEngine) {
            gl::RendererProbe const probe = gl::probeRenderer(QOpenGLContext::globalShareContext());
            offer.openGL = probe.usable;
            offer.openGLRenderer = probe.renderer;
            offer.softwareRasterizer = gl::isSoftwareRasterizer(probe.renderer);
            offer.openGLFailure = probe.failure;
        }

        RenderTypeChoice const choice = chooseRenderType(stored, offer);
        renderType = choice.type;
        switch (choice.type) {
        case RenderType::Metal:
            VZ_LOG(P7::Info, vz::log::Channel::Video)
                << "Video core: render type: Metal, device = '" << device << "' (" << choice.reason << ")";
            useMetalEngine(std::move(metalEngine));
            break;
        case RenderType::OpenGL:
            VZ_LOG(P7::Info, vz::log::Channel::Video) << "Video core: render type: OpenGL (" << choice.reason << ")";
            createOpenGLEngine();
            break;
        default:
            VZ_LOG(P7::Info, vz::log::Channel::Video) << "Video core: render type: Software (" << choice.reason << ")";
            break;
        }
    }

    // The device the Vulkan back-end would take for the stored name, as it takes it: that name exactly, else the
    // default one, a graphics processor before a CPU rasteriser.
    static void offerMetal(QString const& deviceName, BackEndOffer& offer)
    {
        platform::metal::DeviceListing const listing = platform::metal::listDevices();
        int index = platform::metal::deviceIndexByName(listing.devices, deviceName);
        if (index < 0)
            index = platform::metal::defaultDeviceIndex(listing.devices);
        if (index < 0) {
            offer.metalFailure = listing.failure.isEmpty() ? QStringLiteral("no Vulkan 1.3 device") : listing.failure;
            return;
        }
        platform::metal::DeviceDescription const& chosen = listing.devices[static_cast<std::size_t>(index)];
        offer.metal = true;
        offer.metalDevice = chosen.name;
        offer.metalOnHardware = platform::metal::isHardware(chosen.type);
    }

    void useMetalEngine(std::unique_ptr<render::IEngine> metal)
    {
        registerVulkanShaderResources();
        engine = std::move(metal);
        uiContext = engine->createContext(engine->mainAdapterId());
        taskManager = std::make_unique<render::TaskManager>(engine.get());
    }

    void createOpenGLEngine()
    {
        // The function tables live in the process's registry; a program that has not set it up (no UI application
        // object) gets one for the engine's life.
        if (!gl::isInitialized()) {
            gl::initialize();
            ownsGLRegistry = true;
        }
        registerShaderResources();
        // The UI context takes its factory when it is made, so the back-end's factory is there first.
        gl::Factory::install();
        auto shared = std::make_shared<gl::OffscreenContext>(QStringLiteral("UI Shared"));
        gl::registerContext(shared.get(), QThread::currentThread());
        if (shared->create(QOpenGLContext::globalShareContext()))
            shared->makeCurrent();
        uiContext = shared;
        if (!isDesktopOpenGLInitialized()) {
            fallbackToSoftwarePipeline();
            return;
        }
        engine = std::make_unique<gl::RenderEngine>(uiContext.get());
        taskManager = std::make_unique<render::TaskManager>(engine.get());
    }

    bool isDesktopOpenGLInitialized() const
    {
        if (renderType != RenderType::OpenGL)
            return false;
        QOpenGLContext* const current = QOpenGLContext::currentContext();
        if (!current) {
            VZ_LOG(P7::Warning, vz::log::Channel::Video) << "Empty current GL context";
            return false;
        }
        if (!QOpenGLContext::supportsThreadedOpenGL()) {
            VZ_LOG(P7::Warning, vz::log::Channel::Video) << "supportsThreadedOpenGL: false";
            return false;
        }
        gl::Functions* const functions = gl::getFunctions(current);
        int const version = functions ? functions->version() : 0;
        if (version < 4) {
            VZ_LOG(P7::Warning, vz::log::Channel::Video) << "OpenGL function level " << version << " is below 4";
            return false;
        }
        return true;
    }

    // Only where the probe's context worked and the engine's own then did not.
    void fallbackToSoftwarePipeline()
    {
        VZ_LOG(P7::Warning, vz::log::Channel::Video) << "Video core: fallback to Software pipeline";
        gl::unregisterContext(QThread::currentThread());
        taskManager.reset();
        engine = std::make_unique<render::CpuEngine>();
        uiContext = engine->createContext(0);
        renderType = RenderType::Software;
    }

    // Scene services and settings

    void buildSceneServices()
    {
        presentationExplorer = std::make_unique<presentation::PresentationExplorer>(owner);
        // Read once here, before any box makes its title model: every box shares the packages it holds. The folder
        // is the program's own: a data folder that holds no built-in packages yet (a first start without shared
        // data) still gets one, and with it the user folder that saved titles go to.
        if (!QDir().mkpath(misc::lowerThirdStorage()))
            VZ_LOG(P7::Error, vz::log::Channel::Titles) << "Can not create folder. " << misc::lowerThirdStorage();
        titleFilesManager = std::make_shared<lower_third::TitleFilesManager>(nullptr);
        QSize const size = resolution::size(resolutionType);
        {
            std::lock_guard<std::mutex> lock(frameMutex);
            frameSize = size;
        }
        resolutionAdviser = std::make_shared<helpers::CameraResolutionAdviser>(size);
        // Before any layer can ask for a camera: every hub reads the engine's pipeline when it is made.
        if (media::camera::Explorer::isInitialized()) {
            media::camera::Explorer* const explorer = media::camera::Explorer::instance();
            explorer->setResolutionAdviser(resolutionAdviser);
            explorer->setVideoCore(owner);
        }
        collection = std::make_unique<box::Collection>(owner);
        toolSelection = std::make_unique<layer::ToolSelection>(collection->objectController());
        updateFps();
        forceDriverOutputResolution = settings->general()->isForceDriverOutputResolution();
        rotateVerticalInDriver = settings->video()->rotateVerticalVideoWhenDriverIsHorizontal();
    }

    void connectSettings()
    {
        QObject::connect(settings->video(), &settings::Video::fpsChanged, this, [this] { updateFps(); });
        QObject::connect(settings->video(), &settings::Video::rotateVerticalVideoWhenDriverIsHorizontalChanged, this,
                         [this](bool rotate) { rotateVerticalInDriver = rotate; });
        QObject::connect(settings->general(), &settings::General::forceDriverOutputResolutionChanged, this,
                         [this](bool force) { forceDriverOutputResolution = force; });
        QObject::connect(&tickTimer, &QTimer::timeout, collection.get(),
                         [this] { collection->onTimerTick(kCollectionTickMs); });
    }

    void updateFps()
    {
        std::uint32_t const rate = settings->video()->fps();
        {
            std::lock_guard<std::mutex> lock(frameMutex);
            fps = rate;
        }
        frameClock->startWithFPS(int(rate));
        emit owner->fpsUpdated(rate);
        // The cameras open at the rate the engine wants, so they open again at the new one.
        if (media::camera::Explorer::isInitialized())
            media::camera::Explorer::instance()->reconnectAllCameras();
    }

    // The video thread

    void startVideoThread()
    {
        renderContext = engine->createContext(0);
        renderContext->moveToThread(this);
        if (engine->type() != render::Type::OpenGL) {
            // OpenGL utilities work on the video thread whatever the back-end.
            threadGLContext = std::make_shared<gl::OffscreenContext>(QString());
            createThreadGLContext();
            threadGLContext->moveToThread(this);
        } else {
            threadGLContext = std::dynamic_pointer_cast<gl::OffscreenContext>(renderContext);
        }
        start();
    }

    // Without OpenGL (no display, or a display without it) the software back-end runs all the same and only the
    // OpenGL utilities are missing: a note, not the error a failed context is where OpenGL is needed.
    void createThreadGLContext()
    {
        gl::OpenGLInfo const info = gl::openglInfo();
        bool const firstIsEs = info.renderableType == QSurfaceFormat::OpenGLES;
        if (threadGLContext->createVersion(nullptr, info.major, info.minor, firstIsEs))
            return;
        if (!(firstIsEs && info.major == 3 && info.minor == 0) && threadGLContext->createVersion(nullptr, 3, 0, true))
            return;
        VZ_LOG(P7::Info, vz::log::Channel::Video)
            << "Video core: no OpenGL context on the video thread; its OpenGL utilities are off";
    }

    void run() override
    {
        P7::Logger::registerThread(QStringLiteral("Video Core"));
        {
            // A job posted while the thread sleeps between idle periods is run at once, not a period later. The
            // hook holds the clock itself: objects the scenes release while the thread is parked still post here.
            misc::ThreadContext threadContext([clock = frameClock] { clock->wake(); });
            opengl::VideoThreadGlContext openglContext;
            if (renderContext)
                renderContext->makeCurrent();
            bool const glCurrent = threadGLContext && threadGLContext->makeCurrent();
            if (glCurrent) {
                if (engine->type() == render::Type::OpenGL && threadGLContext->functions())
                    threadGLContext->functions()->glEnable(GL_CULL_FACE);
                opengl::VideoThreadGlContext::initializeInstance(threadGLContext->context());
            }

            std::uint32_t rate = 0;
            {
                std::lock_guard<std::mutex> lock(frameMutex);
                rate = fps;
            }
            frameClock->startWithFPS(int(rate));
            timestamps->restart();

            while (!stopRequested) {
                frameClock->tick();
                bool const rendering = renderingOn;
                bool consumed = false;
                if (rendering)
                    guarded("composition", [&] { consumed = renderFrame(&threadContext); });
                guarded("posted job", [&] { threadContext.processEvents(); });
                // The sliced wait holds the frame period to a tenth of a millisecond, at the cost of a wake-up
                // every half millisecond: only while a consumer takes the frames. For the views alone one sleep
                // a period does. With no frame to make the thread has nothing to do until startRendering(), a
                // posted job or the stop request wakes it, so it sleeps for about a second at a time (a whole
                // number of periods, so that the frames start on time again once it renders).
                if (consumed) {
                    frameClock->waitTick();
                } else if (rendering) {
                    frameClock->waitTickOrWake(1);
                } else {
                    std::uint32_t periods = 1;
                    {
                        std::lock_guard<std::mutex> lock(frameMutex);
                        periods = std::max<std::uint32_t>(1, fps);
                    }
                    frameClock->waitTickOrWake(periods);
                }
            }

            if (glCurrent) {
                // The utilities free their buffers with the context still current.
                opengl::VideoThreadGlContext::deinitializeInstance();
                threadGLContext->doneCurrent();
            }
            if (renderContext)
                renderContext->doneCurrent();
            gl::unregisterContext(this);

            qDebug("Video thread stopped");
            std::unique_lock<std::mutex> lock(frameMutex);
            loopLeft = true;
            stopCondition.notify_all();
            stopCondition.wait(lock, [this] { return mayEnd; });
        }
        P7::Logger::unregisterThread();
        runEnded.store(true, std::memory_order_release);
    }

    // Nothing may leave the video thread: a failing consumer, renderer or job costs its own part of one frame.
    template <typename Step> void guarded(char const* what, Step&& step)
    {
        try {
            step();
        } catch (std::exception const& error) {
            reportFailure(what, QString::fromUtf8(error.what()));
        } catch (...) {
            reportFailure(what, QStringLiteral("unknown exception"));
        }
    }

    void reportFailure(char const* what, QString const& message)
    {
        failedThisFrame = true;
        QString const text = QStringLiteral("Video core: %1 failed: %2").arg(QLatin1String(what), message);
        if (loggedFailures.contains(text))
            return;
        loggedFailures.insert(text);
        VZ_LOG(P7::Error, vz::log::Channel::Video) << text;
    }

    // One tick's frame, to the consumers that take one now. An unchanged still picture is copied only for a
    // consumer that takes it: with none, the tick costs the check that the picture is unchanged. True when a
    // consumer was given the frame.
    bool renderFrame(misc::ThreadContext* threadContext)
    {
        std::int64_t const start = timestamps->currentTimestamp();
        QSize size;
        {
            std::lock_guard<std::mutex> lock(frameMutex);
            size = frameSize;
        }
        std::shared_ptr<media::ImageSample> frame;
        bool repeat = false;
        if (composer) {
            frame = composer(threadContext, size, renderContext.get());
        } else {
            box::Collection::Tick const tick = collection->renderTick(threadContext, size, renderContext.get());
            frame = tick.published;
            repeat = tick.unchanged;
        }
        if (!frame && !repeat)
            return false;

        std::uint32_t rate = 0;
        {
            std::lock_guard<std::mutex> lock(frameMutex);
            rate = fps;
        }
        auto const stamp = [&](media::ImageSample& sample) {
            sample.m_startTime = std::chrono::milliseconds(start);
            sample.setEndTime(std::chrono::milliseconds(start + std::int64_t(1000 / std::max<std::uint32_t>(rate, 1))));
        };
        if (frame)
            stamp(*frame);
        // The copy of an unchanged picture, made once, for the first consumer that takes it.
        bool copied = false;
        auto const take = [&]() -> std::shared_ptr<media::ImageSample> {
            if (!frame && !copied) {
                copied = true;
                frame = collection->repeatLiveFrame(size, renderContext.get());
                if (frame)
                    stamp(*frame);
            }
            return frame;
        };

        failedThisFrame = false;
        bool given = false;
        if (sender)
            guarded("frame consumer", [&] { given = sender->offerVideoFrame(take) || given; });
        {
            std::lock_guard<std::mutex> lock(rendererMutex);
            for (ICustomVideoRender* renderer : renderers)
                guarded("custom renderer", [&] {
                    if (!renderer->isActive())
                        return;
                    if (std::shared_ptr<media::ImageSample> const taken = take()) {
                        given = true;
                        renderer->render(taken);
                    }
                });
        }
        if (!failedThisFrame)
            loggedFailures.clear();
        measureFps();
        return given;
    }

    void measureFps()
    {
        if (meterRestart.exchange(false)) {
            meterTimer.invalidate();
            meterCount = 0;
        }
        if (!meterTimer.isValid()) {
            meterTimer.start();
            return;
        }
        ++meterCount;
        qint64 const elapsed = meterTimer.elapsed();
        if (elapsed < 1000)
            return;
        meterTimer.restart();
        double const measured = std::round(meterCount * 1000.0 / double(elapsed));
        actualFps = measured;
        meterCount = 0;
        emit owner->actualFpsUpdated(unsigned(measured));
    }
};

namespace {

// Automatic's choice between OpenGL and software; the caller has found no Metal.
RenderTypeChoice chooseWithoutMetal(BackEndOffer const& offer, QString const& prefix)
{
    if (!offer.openGL)
        return {RenderType::Software, prefix + offer.openGLFailure};
    if (offer.softwareRasterizer)
        return {RenderType::Software,
                prefix + QStringLiteral("OpenGL renderer '%1' is a software rasteriser").arg(offer.openGLRenderer)};
    return {RenderType::OpenGL,
            prefix + QStringLiteral("OpenGL renderer '%1' is a hardware one").arg(offer.openGLRenderer)};
}

// Why there is no Metal, as the start of the reason; nothing when no one asked.
QString withoutMetal(BackEndOffer const& offer)
{
    return offer.metalFailure.isEmpty() ? QString() : offer.metalFailure + QStringLiteral("; ");
}

} // namespace

RenderTypeChoice chooseRenderType(RenderType stored, BackEndOffer const& offer)
{
    QString const automatic = QStringLiteral("automatic: ");
    switch (stored) {
    case RenderType::Software:
        return {RenderType::Software, QStringLiteral("set in the settings")};
    case RenderType::Automatic:
        if (offer.metal && offer.metalOnHardware)
            return {RenderType::Metal,
                    automatic + QStringLiteral("Vulkan device '%1' is a graphics processor").arg(offer.metalDevice)};
        if (offer.metal)
            return chooseWithoutMetal(
                offer, automatic + QStringLiteral("Vulkan device '%1' is a CPU rasteriser; ").arg(offer.metalDevice));
        return chooseWithoutMetal(offer, automatic + withoutMetal(offer));
    case RenderType::Metal:
        if (offer.metal && offer.metalOnHardware)
            return {RenderType::Metal,
                    QStringLiteral("set in the settings; Vulkan device '%1'").arg(offer.metalDevice)};
        if (offer.metal)
            return {
                RenderType::Metal,
                QStringLiteral("set in the settings; Vulkan device '%1' is a CPU rasteriser").arg(offer.metalDevice)};
        return chooseWithoutMetal(offer, QStringLiteral("Metal set in the settings is not available; ") + automatic +
                                             withoutMetal(offer));
    case RenderType::OpenGL:
        if (!offer.openGL)
            return {RenderType::Software, QStringLiteral("OpenGL set in the settings, but ") + offer.openGLFailure};
        if (offer.softwareRasterizer)
            return {RenderType::OpenGL,
                    QStringLiteral("set in the settings; OpenGL renderer '%1' is a software rasteriser")
                        .arg(offer.openGLRenderer)};
        return {RenderType::OpenGL,
                QStringLiteral("set in the settings; OpenGL renderer '%1'").arg(offer.openGLRenderer)};
    }
    return {RenderType::Software, QStringLiteral("render type %1 in the settings is not known").arg(int(stored))};
}

Core::Core(IOutputConsumers* sender, IFullScreenBroadcast* virtualDevice, settings::Settings* settings)
    : d(std::make_unique<Impl>(this, sender, virtualDevice, settings))
{
    qRegisterMetaType<misc::PowerManagement>("core::misc::PowerManagement");
}

Core::~Core()
{
    // Hubs made after this engine is gone must not be handed a pointer to it.
    if (media::camera::Explorer::isInitialized() && media::camera::Explorer::instance()->videoCore() == this)
        media::camera::Explorer::instance()->setVideoCore(nullptr);
    // The thread stops before the interface's signals go. The scene services still ask the engine for its contexts
    // while the Impl takes them down, so the pointer to it stays valid until its destructor has run.
    delete d.get();
    (void)d.release();
}

void Core::init()
{
    d->chooseBackEnd();
    // The capture manager asks the engine for its render context and task manager, which exist from here on.
    d->captureManager = std::make_unique<media::desktop::CaptureManager>(this);
    d->createMattingProvider();
    d->buildSceneServices();
    d->pdfFactory = std::make_unique<pdf::Factory>(this);
    d->connectSettings();
    initFromRootTree(kSettingsPath);
    save(false);
    d->tickTimer.start(kCollectionTickMs);
    d->startVideoThread();
    d->createMattingInitializer();
}

void Core::startRendering()
{
    // The meter starts afresh, so that the first measurement does not span the pause.
    bool const wasOn = d->renderingOn.exchange(true);
    if (!wasOn)
        d->meterRestart = true;
    // A new reader's first frame is due now, not at the end of an idle period.
    d->frameClock->wake();
    if (media::camera::Explorer::isInitialized())
        media::camera::Explorer::instance()->enableAllCameras();
    if (!wasOn)
        emit renderingChanged(true);
}

void Core::stopRendering()
{
    bool const wasOn = d->renderingOn.exchange(false);
    // Nothing is shown, so no camera needs to capture, nor the desktop.
    if (media::camera::Explorer::isInitialized())
        media::camera::Explorer::instance()->disableAllCameras();
    if (wasOn)
        emit renderingChanged(false);
}

bool Core::isRendering() const
{
    return d->renderingOn;
}

double Core::actualFPS() const
{
    return d->actualFps;
}

void Core::setComposer(Composer composer)
{
    d->composer = std::move(composer);
}

bool Core::setResolutionType(resolution::Type type)
{
    if (type == d->resolutionType)
        return true;
    if ((d->sender && !d->sender->canChangeVideoFrameSize()) || !d->settings->video()->isResolutionEnabled(type))
        return false;
    d->resolutionType = type;
    QSize const size = resolution::size(type);
    {
        std::lock_guard<std::mutex> lock(d->frameMutex);
        d->frameSize = size;
    }
    if (d->resolutionAdviser)
        d->resolutionAdviser->setResolution(size);
    // The cameras choose their size by the output's, so they open again with the new one.
    if (media::camera::Explorer::isInitialized())
        media::camera::Explorer::instance()->reconnectAllCameras();
    setValue(kResolutionTypeKey, resolution::typeToInt(type));
    emit resolutionTypeChanged();
    emit frameSizeChanged(size);
    return true;
}

resolution::Type Core::resolutionType() const
{
    return d->resolutionType;
}

std::uint32_t Core::fps() const
{
    std::lock_guard<std::mutex> lock(d->frameMutex);
    return d->fps;
}

QSize Core::frameSize() const
{
    std::lock_guard<std::mutex> lock(d->frameMutex);
    return d->frameSize;
}

box::ICollection* Core::boxCollection()
{
    return d->collection.get();
}

media::desktop::CaptureManager* Core::desktopCaptureManager()
{
    return d->captureManager.get();
}

pdf::Factory* Core::pdfFactory()
{
    return d->pdfFactory.get();
}

presentation::PresentationExplorer* Core::presentationExplorer()
{
    return d->presentationExplorer.get();
}

layer::IToolSelection* Core::layerToolSelection()
{
    return d->toolSelection.get();
}

void Core::drawLiveFrame(QPainter* painter, QRect const& rect)
{
    if (d->collection)
        d->collection->drawLiveFrame(
            painter, QRectF(rect.x(), rect.y(), rect.right() - rect.left() + 1, rect.bottom() - rect.top() + 1));
}

std::shared_ptr<media::ImageSample> Core::currentLiveFrame() const
{
    return d->collection ? d->collection->currentLiveFrame() : nullptr;
}

bool Core::hasCustomRenders() const
{
    std::lock_guard<std::mutex> lock(d->rendererMutex);
    return !d->renderers.empty();
}

QImage Core::takeSnapshot()
{
    QImage picture(frameSize(), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return picture;
    // Where the live frame leaves parts uncovered (or before the first frame) the picture is black, never the
    // memory's old contents.
    picture.fill(Qt::black);
    if (d->collection) {
        QPainter painter(&picture);
        d->collection->drawLiveFrame(&painter, QRectF(0, 0, picture.width(), picture.height()));
    }
    return picture;
}

bool Core::isAtLeastOneCustomRenderActive() const
{
    std::lock_guard<std::mutex> lock(d->rendererMutex);
    return std::any_of(d->renderers.begin(), d->renderers.end(),
                       [](ICustomVideoRender* renderer) { return renderer->isActive(); });
}

RenderType Core::renderType() const
{
    return d->renderType;
}

render::IEngine* Core::renderEngine() const
{
    return d->engine.get();
}

render::IContext* Core::uiContext() const
{
    return d->uiContext.get();
}

render::ITaskManager* Core::taskManager()
{
    return d->taskManager.get();
}

portrait_matting::Settings* Core::portraitMattingSettings() const
{
    return d->mattingSettings.get();
}

portrait_matting::IEngineProvider* Core::portraitMattingEngineProvider() const
{
    return d->mattingProvider.get();
}

portrait_matting::SharedEngineProviderInitializer* Core::portraitMattingProviderInitializer() const
{
    return d->mattingInitializer.get();
}

std::shared_ptr<virtual_background::InstanceRegister> Core::virtualBackgroundInstanceRegister() const
{
    return d->instanceRegister;
}

bool Core::isForceDriverOutputResolution() const
{
    return d->forceDriverOutputResolution;
}

bool Core::isRotateVerticalInDriver() const
{
    return d->rotateVerticalInDriver;
}

std::shared_ptr<lower_third::ITitleFilesManager> Core::getTitleFilesManager() const
{
    return d->titleFilesManager;
}

void Core::registerRenderer(ICustomVideoRender* renderer)
{
    // A null renderer would be called on the video thread.
    if (!renderer)
        return;
    {
        std::lock_guard<std::mutex> lock(d->rendererMutex);
        d->renderers.insert(renderer);
    }
    emit customRendersChanged();
}

void Core::deleteRenderer(ICustomVideoRender* renderer)
{
    {
        std::lock_guard<std::mutex> lock(d->rendererMutex);
        d->renderers.erase(renderer);
    }
    emit customRendersChanged();
}

void Core::setIsFullScreenBroadcast(bool enabled)
{
    if (d->virtualDevice)
        d->virtualDevice->setIsFullScreenBroadcast(enabled);
}

void Core::setRenderWhileHidden(bool enabled)
{
    bool const changed = d->renderWhileHidden.exchange(enabled) != enabled;
    QSettings().setValue(kRenderWhileHiddenCopy, enabled);
    // Stored at once: the store's full save of this object does not come at every exit, and a choice kept only
    // there would be lost.
    if (changed)
        setValue(kRenderWhileHiddenKey, enabled);
}

bool Core::isRenderWhileHidden() const
{
    return d->renderWhileHidden;
}

bool Core::isVideoOverlayVisible() const
{
    return d->videoOverlayVisible;
}

void Core::setVideoOverlayVisible(bool visible)
{
    if (visible == d->videoOverlayVisible)
        return;
    d->videoOverlayVisible = visible;
    emit videoOverlayVisibilityChanged();
}

void Core::readAudio(float* live, float* preview, unsigned int frames)
{
    if (d->collection)
        d->collection->readAudio(live, preview, frames);
}

void Core::loadFromSettings()
{
    setResolutionType(resolution::intToType(getValue(kResolutionTypeKey, 0).toInt()));
    setRenderWhileHidden(getValue(kRenderWhileHiddenKey, false).toBool());
    if (d->collection)
        d->collection->load(getObjectID(kBoxCollectionField));
}

bool Core::saveToSettings(bool full)
{
    bool ok = d->collection && d->collection->save(full);
    if (ok)
        ok = setObjectID(kBoxCollectionField, d->collection->ID(), false);
    if (!full)
        return ok;
    ok = setValue(kResolutionTypeKey, resolution::typeToInt(d->resolutionType)) && ok;
    ok = setValue(kRenderWhileHiddenKey, bool(d->renderWhileHidden)) && ok;
    return ok;
}

} // namespace core::video

#include "moc_core.cpp"
