#include "core/facade/calls.h"

#include "core/core/core.h"
#include "core/facade/call_painter_p.h"
#include "libcore/im/core.h"
#include "libcore/media/i_video_sample_callback.h"
#include "libcore/media/video_call/factory.h"
#include "libcore/media/video_call/handler.h"
#include "libcore/media/video_call/handler_client.h"
#include "libcore/media/video_sample_pool.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/i_custom_video_render.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/interfaces/render/i_task_manager.h"

#include <QMetaObject>

#include <atomic>

namespace core::facade {

namespace calls = core::media::video_call;

namespace {

// The engine's five line states as a viewer tells them: the hang-up in progress already counts as the end.
int viewState(calls::State state)
{
    switch (state) {
    case calls::Idle:
        return CallView::NoCall;
    case calls::Connecting:
        return CallView::Connecting;
    case calls::Connected:
        return CallView::Connected;
    case calls::Disconnecting:
    case calls::Disconnected:
        return CallView::Ended;
    }
    return CallView::NoCall;
}

int viewStatus(calls::Status status)
{
    switch (status) {
    case calls::NoError:
        return CallView::NoError;
    case calls::NoAnswer:
        return CallView::NoAnswer;
    case calls::Failed:
        return CallView::Failed;
    case calls::Declined:
        return CallView::Declined;
    }
    return CallView::Failed;
}

} // namespace

// ---- one viewer of a line

class CallView::Impl
{
public:
    Impl(int contactId, QSharedPointer<calls::Handler> const& handler) : contactId(contactId), client(handler) {}

    int const contactId;
    calls::HandlerClient client;
    // What the view last told its receivers, so that a report that changes nothing a viewer sees (the hang-up
    // going from in progress to done) is not told twice.
    int toldState = NoCall;
    int toldStatus = NoError;
};

CallView::CallView(std::unique_ptr<Impl> impl) : d(std::move(impl))
{
    d->toldState = state();
    d->toldStatus = status();

    // The engine reports under its line's lock (and may report from another thread): each report is told one turn
    // of the event loop later, with the state it reported and the outcome as it is then, so that a receiver may
    // act on the line (hang up, call again) without re-entering the report.
    auto const tell = [this](int reported) {
        int const now = status();
        if (reported == d->toldState && now == d->toldStatus)
            return;
        d->toldState = reported;
        d->toldStatus = now;
        emit stateChanged(reported, now);
    };
    connect(
        &d->client, &calls::HandlerClient::connectionStateChanged, this,
        [this, tell](calls::State state) {
            int const reported = viewState(state);
            QMetaObject::invokeMethod(
                this, [tell, reported] { tell(reported); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);

    QSharedPointer<calls::Handler> const handler = d->client.handler();
    // A failure is reported as an outcome before the line's states follow it.
    connect(
        handler.data(), &calls::Handler::failed, this,
        [this, tell](calls::Status) {
            int const reported = state();
            QMetaObject::invokeMethod(
                this, [tell, reported] { tell(reported); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    connect(handler.data(), &calls::Handler::onPlayoutMuteChange, this, &CallView::mutedChanged, Qt::QueuedConnection);
}

CallView::~CallView() = default;

int CallView::contactId() const
{
    return d->contactId;
}

int CallView::state() const
{
    return viewState(d->client.connectionState());
}

int CallView::status() const
{
    return viewStatus(d->client.status());
}

bool CallView::isRunning() const
{
    int const now = state();
    return now == Connecting || now == Connected;
}

bool CallView::startCall()
{
    return d->client.handler()->startNewCall();
}

void CallView::stopCall()
{
    d->client.handler()->stopCall();
}

bool CallView::isMuted() const
{
    return d->client.handler()->isPlayoutMuted();
}

void CallView::setMuted(bool muted)
{
    d->client.handler()->setIsPlayoutMuted(muted);
}

void CallView::setNeedImage(bool need)
{
    d->client.setNeedImageSample(need);
}

std::shared_ptr<core::media::ImageSample> CallView::currentImage() const
{
    if (std::shared_ptr<core::media::ImageSample> image = d->client.currentImageSample())
        return image;
    // On the software back-end the frame is the CPU picture itself.
    return std::dynamic_pointer_cast<core::media::ImageSample>(d->client.currentVideoSample());
}

std::shared_ptr<core::media::IVideoSample> CallView::currentFrame() const
{
    return d->client.currentVideoSample();
}

// ---- the program's own picture

namespace {

// Composed frames converted for a GPU interface: a pool of this many textures of the interface's context.
constexpr unsigned long kProgramPictureTextures = 4;

class ProgramPictureRenderer final : public ProgramPicture,
                                     public core::video::ICustomVideoRender,
                                     public core::media::IVideoSampleCallback
{
public:
    explicit ProgramPictureRenderer(core::video::ICore& videoCore) : videoCore(videoCore)
    {
        // The Vulkan renderers draw only textures of the back-end: there each composed frame is converted into one
        // of a few pooled textures of the interface's context, on the render task thread (which runs the
        // back-end's converter for the frame's format) as the peers' pictures are. The other back-ends' call
        // renderers draw the CPU frame itself.
        core::video::render::IContext* const context = videoCore.uiContext();
        std::shared_ptr<core::video::render::IFactory> const factory = context ? context->factory() : nullptr;
        core::video::render::ITaskManager* const taskManager = videoCore.taskManager();
        if (context && context->type() == core::video::render::Type::Metal && factory && taskManager) {
            tasks = taskManager;
            textures = factory->createSamplePool(core::media::VideoSampleType::Texture, kProgramPictureTextures);
            queueId = static_cast<long>(tasks->prepareQueue(this, kProgramPictureTextures));
        }
        videoCore.registerRenderer(this);
    }

    // The video core calls its renderers under its renderer lock, which deleteRenderer takes: once it returns no
    // render() runs or follows. Then the pool goes on the render task thread behind the conversions queued, and
    // once the queue is removed no converted texture reaches this object (the removal waits for a delivery in
    // progress; nothing here holds a lock that the delivery takes).
    ~ProgramPictureRenderer() override
    {
        videoCore.deleteRenderer(this);
        if (queueId >= 0) {
            auto const id = static_cast<unsigned long>(queueId);
            std::shared_ptr<core::video::render::IResource> pool = std::move(textures);
            tasks->releaseResourceAsync(std::move(pool), id);
            tasks->removeQueueAsync(id);
        }
    }

    std::shared_ptr<core::media::IVideoSample> latest() const override { return std::atomic_load(&frame); }

    bool render(std::shared_ptr<core::media::ImageSample> const& composed) override
    {
        if (queueId < 0) {
            std::atomic_store(&frame, std::shared_ptr<core::media::IVideoSample>(composed));
            return true;
        }
        if (!composed)
            return true;
        // With no texture free (all four shown, held or converting) the frame is dropped rather than waited for.
        std::shared_ptr<core::media::IVideoSample> const texture =
            textures->getSampleOfSize(composed->size(), core::media::PixelFormat::Unknown);
        if (texture)
            tasks->uploadFrame(composed, texture, static_cast<unsigned long>(queueId));
        return true;
    }

    bool isActive() const override { return true; }

    // The render task thread's converted texture (delivered from the GPU's completion thread).
    void onSampleConverted(std::shared_ptr<core::media::IVideoSample> const& sample) override
    {
        if (sample)
            std::atomic_store(&frame, sample);
    }

private:
    core::video::ICore& videoCore;
    // Only on a GPU interface that draws textures; queueId is -1 otherwise.
    core::video::render::ITaskManager* tasks = nullptr;
    std::shared_ptr<core::media::VideoSamplePool> textures;
    long queueId = -1;
    std::shared_ptr<core::media::IVideoSample> frame;
};

} // namespace

// ---- the calls

class Calls::Impl
{
public:
    explicit Impl(core::Core& engineRoot) : root(engineRoot) {}

    std::shared_ptr<core::im::Contact> contact(int contactId) const
    {
        core::im::Core* const im = root.imCore();
        return im ? im->getContact(contactId) : nullptr;
    }

    QSharedPointer<calls::Handler> line(int contactId) const
    {
        calls::Factory* const factory = calls::Factory::getInstance();
        std::shared_ptr<core::im::Contact> const known = contact(contactId);
        if (!factory || !known)
            return {};
        return factory->getCallForContact(known);
    }

    core::Core& root;
};

Calls::Calls(core::Core& root, QObject* parent) : QObject(parent), d(std::make_unique<Impl>(root))
{
    qRegisterMetaType<core::facade::CallPictureItem>();
    // The call manager lives from the engine root's construction to the start of its teardown; the facade is made
    // in between and its connections go with the manager.
    calls::Factory* const factory = calls::Factory::getInstance();
    if (!factory)
        return;
    connect(factory, &calls::Factory::incomingCallRequested, this, &Calls::incomingCallRequested);
    connect(factory, &calls::Factory::incomingCallCancelled, this, &Calls::incomingCallCancelled);
    connect(factory, &calls::Factory::incommingCallAccepted, this, &Calls::incomingCallAccepted);
    connect(factory, &calls::Factory::callConnected, this, &Calls::callConnected);
}

Calls::~Calls() = default;

int Calls::renderType() const
{
    core::video::ICore* const video = d->root.videoCore();
    if (!video)
        return Software;
    switch (video->renderType()) {
    case core::video::RenderType::OpenGL:
        return OpenGL;
    case core::video::RenderType::Metal:
        return Vulkan;
    default:
        return Software;
    }
}

std::unique_ptr<CallView> Calls::attach(int contactId)
{
    QSharedPointer<calls::Handler> const handler = d->line(contactId);
    if (!handler)
        return nullptr;
    return std::unique_ptr<CallView>(new CallView(std::make_unique<CallView::Impl>(contactId, handler)));
}

bool Calls::isRunning(int contactId) const
{
    QSharedPointer<calls::Handler> const handler = d->line(contactId);
    return handler && handler->isRunning();
}

bool Calls::toggleCall(int contactId)
{
    QSharedPointer<calls::Handler> const handler = d->line(contactId);
    if (!handler)
        return false;
    if (handler->isRunning()) {
        handler->stopCall();
        return true;
    }
    return handler->startNewCall();
}

void Calls::acceptIncomingCall(int contactId)
{
    if (calls::Factory* const factory = calls::Factory::getInstance())
        factory->acceptIncomingCall(contactId);
}

void Calls::rejectIncomingCall(int contactId)
{
    if (calls::Factory* const factory = calls::Factory::getInstance())
        factory->rejectIncomingCall(contactId);
}

std::unique_ptr<ProgramPicture> Calls::programPicture()
{
    core::video::ICore* const video = d->root.videoCore();
    if (!video)
        return nullptr;
    return std::make_unique<ProgramPictureRenderer>(*video);
}

std::unique_ptr<CallPainter> Calls::createPainter(QString const& logName)
{
    // The painter itself is made in call_painter.cpp, over the video core's context for the interface.
    return CallPainterAccess::createFor(d->root.videoCore(), logName);
}

} // namespace core::facade

#include "moc_calls.cpp"
