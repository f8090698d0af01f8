/*
 * Runs the call line of one contact over a fresh hub for each call. begin ends the previous call,
 * registers Impl as the new hub's sink and dials; the hub then reports through the ISink setters,
 * which store the news, pass it to the clients under the lock and emit the handler's signals after
 * releasing it. Disconnected starts a timer that brings the line back to Idle. One mutex guards
 * the hub pointer, the other the call's data, and the hub is torn down with neither held, because
 * its last reports come back into setState.
 */
#include "libcore/media/video_call/handler.h"

#include "libcore/im/contact.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/video_call/factory.h"
#include "libcore/media/video_call/hub.h"
#include "libcore/media/video_call/sink.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

namespace core::media::video_call {

namespace {

constexpr vz::log::Channel kCallChannel = vz::log::Channel::WebApi;

// Queued connections can carry State and Status only once they are registered by name. Each
// handler asks for it; call_once does the work for the first one.
void registerCallMetaTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<State>("core::media::video_call::State");
        qRegisterMetaType<Status>("core::media::video_call::Status");
    });
}

} // namespace

// Codes without a case read as NoError, 0 and 5 among them, so error() alone does not tell whether
// a nonzero code came in.
Status statusOfCode(int code)
{
    switch (code) {
    case 1:
    case 2:
    case 3:
    case 4:
        return Failed;
    case 6:
        return NoAnswer;
    case 7:
        return Declined;
    default:
        return NoError;
    }
}

class Handler::Impl : public QObject, public ISink
{
public:
    using Clock = std::chrono::steady_clock;

    Impl(Handler* owner, int contactId, Factory* factory) : owner(owner), contactId(contactId), factory(factory)
    {
        // Without a factory the handler still gets a clock and a timer from the fallbacks below,
        // so the rest of Impl uses both unchecked.
        if (factory) {
            clock = factory->timing().now;
            resetTimer = factory->timing().timers();
        }
        if (!clock)
            clock = [] { return Clock::now(); };
        if (!resetTimer)
            resetTimer = makeQtReplyTimer();
        startTime = endTime = clock();
    }

    ~Impl() override
    {
        resetTimer->stop();
        // The hub has to go here in the body: it is declared before the mutex and the client list,
        // so as a plain member it would be destroyed after the data its last reports use.
        stop();
    }

    // ---- the hub's reports

    void setState(State newState) override
    {
        {
            std::lock_guard<std::recursive_mutex> lock(mutex);
            // A repeated state changes nothing; a second Disconnected neither moves endTime nor
            // restarts the reset timer.
            if (newState == state)
                return;
            state = newState;
            // Clients are called with the lock held, so removeClient on another thread waits for
            // this loop. A client must not add or remove clients from inside such a call: the
            // recursive lock would let it change the vector being walked.
            for (IHandleClient* const client : clients)
                client->setState(newState);
            // Only a call that was connected gets a new endTime. One that never connected keeps
            // endTime equal to startTime, hence duration 0.
            if (newState == Disconnected && running) {
                endTime = clock();
                running = false;
            } else if (newState == Connected) {
                startTime = endTime = clock();
                running = true;
            }
        }
        // Also a call that never connected shows its outcome for a while before the line is idle again.
        if (newState == Disconnected)
            resetTimer->start(kResetDelayMs, [this] { onResetTimer(); });
        emit owner->stateChanged(newState);
    }

    void setStatusCode(int code) override
    {
        bool changed = false;
        {
            std::lock_guard<std::recursive_mutex> lock(mutex);
            changed = code != statusCode;
            if (changed) {
                statusCode = code;
                for (IHandleClient* const client : clients)
                    client->setStatus(statusOfCode(code));
            }
        }
        // Code 0 only clears the line for the next call. A repeated code is reported once, until a
        // 0 in between makes it new again.
        if (code == 0 || !changed)
            return;
        // The hang-up runs one turn of the event loop later, never inside the session's own report.
        QMetaObject::invokeMethod(owner, "stopCall", Qt::QueuedConnection);
        // Code 5 hangs up like the other nonzero codes but is not announced as a failure.
        if (code != 5)
            emit owner->failed(statusOfCode(code));
    }

    void setVideoSample(std::shared_ptr<IVideoSample> const& sample) override
    {
        {
            std::lock_guard<std::recursive_mutex> lock(mutex);
            videoSample = sample;
            for (IHandleClient* const client : clients)
                client->setVideoSample(sample);
        }
        // The signal carries no picture; receivers fetch the newest one with currentVideoSample(),
        // which may already be a later one.
        emit owner->onNewVideoSample();
    }

    bool needImageSample() override
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        return std::any_of(clients.begin(), clients.end(),
                           [](IHandleClient* client) { return client->needImageSample(); });
    }

    void setImageSample(std::shared_ptr<ImageSample> const& sample) override
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        // Each client is asked again, since needImageSample() is true as soon as one of them wants
        // an image.
        for (IHandleClient* const client : clients)
            if (client->needImageSample())
                client->setImageSample(sample);
    }

    // ---- the call

    // Ends the current call and starts the next one on a new hub; dial places or answers it with the contact's
    // user id. Nothing is touched when the contact is gone.
    bool begin(Factory* over, bool incoming, std::function<bool(Hub&, QString const&)> const& dial)
    {
        if (!over) {
            VZ_LOG(P7::Error, kCallChannel) << "No call can start without the call factory";
            return false;
        }
        std::shared_ptr<im::Contact> const contact = over->contactForCall(owner);
        if (!contact) {
            VZ_LOG(P7::Error, kCallChannel) << "No call: contact " << contactId << " is not in the contact list";
            return false;
        }
        // Both refusals come before this line, so a failed start leaves a running call alone. The
        // timer is stopped after the hang-up and not before, because the hang-up can report
        // Disconnected, which starts it.
        stop();
        resetTimer->stop();
        {
            std::lock_guard<std::recursive_mutex> lock(mutex);
            isIncoming = incoming;
            startTime = endTime = clock();
            running = false;
        }
        // The line passes through Idle and code 0 so that the first state and code of the new call
        // count as changes, even when they equal the last ones of the old call.
        setState(Idle);
        setStatusCode(0);

        std::unique_ptr<Hub> next = over->createHub();
        // Sink and mute setting are in place before dialling, so no early report is lost and a
        // mute chosen before the call holds from its start.
        next->addSink(this);
        next->mutePlayout(playoutMuted);
        Hub* const placed = next.get();
        {
            std::lock_guard<std::mutex> lock(hubMutex);
            hub = std::move(next);
        }
        return dial(*placed, contact->userId());
    }

    void stop()
    {
        std::unique_ptr<Hub> old;
        {
            // The pointer is moved out under the lock and the hub ended outside it. Meanwhile
            // croppedRect() sees no hub and gives the default, and a nested or second stop() finds
            // nothing to end.
            std::lock_guard<std::mutex> lock(hubMutex);
            old = std::move(hub);
        }
        if (old) {
            // The session's last states come back through setState.
            old->disconnect();
            old.reset();
        }
        // Taken only after the hub is gone, so the hub cannot store another picture behind it, and
        // released outside the lock, so the sample's destructor does not run under it.
        std::shared_ptr<IVideoSample> released;
        {
            std::lock_guard<std::recursive_mutex> lock(mutex);
            released = std::move(videoSample);
        }
        released.reset();
    }

    void onResetTimer()
    {
        resetTimer->stop();
        // Any other state means the line has moved on since the wait began and is left as it is.
        if (currentState() != Disconnected)
            return;
        stop();
        {
            // Times are reset before Idle is announced, so receivers of that change already read
            // duration 0.
            std::lock_guard<std::recursive_mutex> lock(mutex);
            isIncoming = false;
            startTime = endTime = clock();
            running = false;
        }
        setState(Idle);
        setStatusCode(0);
    }

    State currentState() const
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        return state;
    }

    Handler* const owner;
    int const contactId;
    // Becomes null when the factory is deleted, so a handler kept by a viewer then fails in begin
    // instead of using a dead factory.
    QPointer<Factory> const factory;
    std::function<Clock::time_point()> clock;
    std::unique_ptr<IReplyTimer> resetTimer;
    // Guards hub against the readers of the crop on the video thread; never held while the hub is called into
    // for anything but the crop.
    mutable std::mutex hubMutex;
    std::unique_ptr<Hub> hub;
    // Guards what follows; held while the clients are called. A standard lock, which ThreadSanitizer sees;
    // recursive, so that a client's direct receiver may read the handler.
    mutable std::recursive_mutex mutex;
    State state = Idle;
    // The raw code as reported; readers get it through statusOfCode.
    int statusCode = 0;
    std::shared_ptr<IVideoSample> videoSample;
    Clock::time_point startTime;
    Clock::time_point endTime;
    bool running = false;
    bool isIncoming = false;
    // Not owned: a client must be removed before it is deleted.
    std::vector<IHandleClient*> clients;
    // Belongs to the line and not to a hub, so it carries over from call to call.
    std::atomic<bool> playoutMuted{false};
};

Handler::Handler(int contactId, Factory* factory) : d(std::make_unique<Impl>(this, contactId, factory))
{
    registerCallMetaTypes();
}

Handler::~Handler()
{
    // A call torn down with its line is not reported: nobody listens any more.
    blockSignals(true);
    d.reset();
}

int Handler::contactId() const
{
    return d->contactId;
}

bool Handler::isIncoming() const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    return d->isIncoming;
}

bool Handler::isPlayoutMuted() const
{
    return d->playoutMuted;
}

State Handler::state() const
{
    return d->currentState();
}

Status Handler::error() const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    return statusOfCode(d->statusCode);
}

// Goes by the state, not by Impl's running flag, which is set only once connected; a call still
// Connecting counts here.
bool Handler::isRunning() const
{
    State const now = state();
    return now == Connecting || now == Connected;
}

// Counts up to now while connected, and up to the stored end afterwards. Fractions are cut:
// connected at 10.0 s and ended at 75.9 s gives 65. A negative span is turned into 0 before the
// unsigned conversion.
unsigned Handler::duration() const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    auto const end = d->running ? d->clock() : d->endTime;
    auto const seconds = std::chrono::duration_cast<std::chrono::seconds>(end - d->startTime).count();
    return seconds > 0 ? unsigned(seconds) : 0u;
}

// The stored picture outlasts the connected state until stop(), so it is withheld here once the
// call has left Connected or has an error status.
std::shared_ptr<IVideoSample> Handler::currentVideoSample() const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    if (d->state == Connected && statusOfCode(d->statusCode) == NoError)
        return d->videoSample;
    return nullptr;
}

bool Handler::startNewCall()
{
    return d->begin(d->factory, false, [](Hub& hub, QString const& userId) { return hub.callUser(userId); });
}

bool Handler::acceptIncomingCall(IncomingCallInfo const& info)
{
    QString const channelId = info.channelId;
    // Uses the current instance; after deinitialize() that is null and begin refuses.
    return d->begin(Factory::getInstance(), true, [channelId](Hub& hub, QString const& userId) {
        return hub.acceptIncomingCallFromUser(userId, channelId);
    });
}

void Handler::stopCall()
{
    d->stop();
}

void Handler::setIsPlayoutMuted(bool muted)
{
    if (d->hub)
        d->hub->mutePlayout(muted);
    // exchange returns the former value, so the signal goes out only on a real change.
    if (d->playoutMuted.exchange(muted) != muted)
        emit onPlayoutMuteChange(muted);
}

QRectF Handler::croppedRect() const
{
    std::lock_guard<std::mutex> lock(d->hubMutex);
    return d->hub ? d->hub->croppedRect() : Hub::defaultCroppedRect();
}

// Without a hub the rectangle is dropped, not kept for the next call.
void Handler::setCroppedRect(QRectF const& rect)
{
    std::lock_guard<std::mutex> lock(d->hubMutex);
    if (d->hub)
        d->hub->setCroppedRect(rect);
}

// Null and repeated clients are ignored. A new client is not told the present state or picture,
// only what is reported from now on.
void Handler::addClient(IHandleClient* client)
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    if (client && std::find(d->clients.begin(), d->clients.end(), client) == d->clients.end())
        d->clients.push_back(client);
}

// Once this returns, no other thread is inside a call to the client, as those calls hold the same
// lock.
void Handler::removeClient(IHandleClient* client)
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    auto const found = std::find(d->clients.begin(), d->clients.end(), client);
    if (found != d->clients.end())
        d->clients.erase(found);
}

} // namespace core::media::video_call

#include "moc_handler.cpp"
