/*
 * Shows a phone's camera stream in a layer through a p2p client and reconnects by itself when the
 * link fails. The constructor creates and connects the client; a failure arrives in onDidFail,
 * which disconnects, marks the descriptor as failed and starts a one-shot timer; the timer calls
 * restart, which resets the client and connects it again. After kMaxReconnects automatic tries it
 * stays failed until restart(false) renews the count. Meanwhile userMessage builds the error text
 * and the countdown from the client's error code and the timer.
 */
#include "libcore/video/source/pocket_stage_source.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/p2p/phone/client.h"
#include "libcore/media/p2p/phone/factory.h"
#include "libcore/video/helpers/loading_animation.h"
#include "libcore/video/source/info/pocket_stage_info.h"

#include <QCoreApplication>
#include <QFont>
#include <QPainter>
#include <QTimer>

#include <exception>

namespace core::video::source {

namespace {

using ClientState = media::p2p::channel::IClient::State;
using ErrorCode = media::p2p::channel::IClient::ErrorCode;

// The timer used when the constructor is given none. It fires once per start, and onTimeout is
// looked up at that moment, so it can be set or cleared after construction.
class QtTimer : public PocketStage::Timer
{
public:
    QtTimer()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (onTimeout)
                onTimeout();
        });
    }
    void start(int ms) override { m_timer.start(ms); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    // QTimer reports -1 when it is not running; the countdown gets 0 instead.
    int remainingMs() const override { return std::max(0, m_timer.remainingTime()); }

private:
    QTimer m_timer;
};

} // namespace

struct PocketStage::Impl
{
    // Not owned here, and null when the source was made without a descriptor.
    info::PocketStageInfo* info = nullptr;
    QSharedPointer<media::p2p::Client> client;
    // Set by restart and left set, so the loading animation appears for reconnections but not for
    // the first connection.
    bool reconnecting = false;
    // Automatic tries since construction or the last restart(false). A connection that succeeds
    // does not set it back.
    int attempts = 0;
    std::unique_ptr<Timer> timer;
    // The phone link could not make a client: shown as a system failure.
    bool noClient = false;

    int clientState() const { return client ? client->state() : ClientState::Disconnected; }
    int errorCode() const
    {
        // Checked before the client, so that the system error shows even though there is no client
        // to report one.
        if (noClient)
            return ErrorCode::SystemError;
        return client ? client->errorCode() : ErrorCode::NoError;
    }
    void setError(bool error)
    {
        if (info)
            info->setError(error);
    }
};

PocketStage::PocketStage(ICore* core, QSharedPointer<info::PocketStageInfo> const& info, int id)
    : PocketStage(core, info, id, nullptr)
{}

PocketStage::PocketStage(ICore* core, QSharedPointer<info::PocketStageInfo> const& info, int id,
                         std::unique_ptr<Timer> timer)
    : DurationSource(core, info, id), d(std::make_unique<Impl>())
{
    d->info = info.data();
    // The caller may supply its own timer, which then drives the reconnects in place of the Qt
    // one.
    d->timer = timer ? std::move(timer) : std::make_unique<QtTimer>();
    d->timer->onTimeout = [this] { restart(true); };
    connect(this, &Source::activeChanged, this, &PocketStage::onSourceActiveChanged);
    d->setError(false);
    try {
        d->client =
            media::p2p::factory::createClient(info ? info->guid() : QString(), false, info ? info->apiVersion() : 0);
        // Connected before connectClient, so that a failure during the connection attempt already
        // reaches onDidFail.
        connect(d->client.data(), &media::p2p::Client::didFail, this, &PocketStage::onDidFail);
        media::p2p::factory::connectClient(d->client.data());
        // Preview mode is the opposite of active. It is set once here because
        // onSourceActiveChanged only follows later changes.
        d->client->setPreviewMode(!isActive());
    } catch (std::exception const& error) {
        // Without the phone link the layer says so instead of waiting for ever.
        VZ_LOG(P7::Error, vz::log::Channel::Media) << "Phone source without a client: " << error.what();
        // The exception may also come after createClient has returned, with the client already
        // set. State and errorCode test this flag first, so the source reads as failed in both
        // cases.
        d->noClient = true;
        d->setError(true);
    }
}

PocketStage::~PocketStage()
{
    // The timeout handler captures this source, so the timer is stopped and the handler cleared
    // before the client goes.
    d->timer->stop();
    d->timer->onTimeout = nullptr;
    d->client.reset();
}

int PocketStage::state() const
{
    if (d->noClient)
        return Failed;
    switch (d->clientState()) {
    case ClientState::Connected:
        return Ready;
    case ClientState::Connecting:
        return Loading;
    default:
        return Failed;
    }
}

void PocketStage::play()
{
    if (d->client)
        d->client->play();
    DurationSource::play();
}

void PocketStage::pause()
{
    if (d->client)
        d->client->pause();
    DurationSource::pause();
}

bool PocketStage::canDraw() const
{
    // Being connected is not enough: a client that also reports an error gives no picture.
    return d->client && d->clientState() == ClientState::Connected && d->errorCode() == ErrorCode::NoError;
}

std::shared_ptr<media::IVideoSample> PocketStage::currentFrame() const
{
    if (!canDraw())
        return nullptr;
    // The lock covers only the copying of the pointer; the shared pointer keeps the frame alive
    // for the caller after the unlock.
    d->client->lockVideoFrame();
    std::shared_ptr<media::IVideoSample> frame = d->client->currentVideoFrame();
    d->client->unlockVideoFrame();
    return frame;
}

void PocketStage::draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect)
{
    drawFrameOrNoise(painter, target, currentFrame(), sourceSize, paintedRect);
}

QString PocketStage::errorText(int errorCode)
{
    // QT_TRANSLATE_NOOP only marks the literals for the translation tools. The lookup happens once
    // at the end, and its context must stay "Mix", as in the marks, or the translations are not
    // found.
    char const* text = nullptr;
    switch (errorCode) {
    case ErrorCode::SystemError:
        text = QT_TRANSLATE_NOOP("Mix", "Connection failed. System error.");
        break;
    case ErrorCode::InvalidFormat:
        text = QT_TRANSLATE_NOOP("Mix", "Connection failed. Invalid format.");
        break;
    case ErrorCode::NetworkError:
    case ErrorCode::SocketFailed:
        text = QT_TRANSLATE_NOOP("Mix", "Connection failed. Network error.");
        break;
    case ErrorCode::AccessDenied:
        text = QT_TRANSLATE_NOOP("Mix", "Connection failed. Access denied.");
        break;
    case ErrorCode::CyclicConnection:
        text = QT_TRANSLATE_NOOP("Mix", "Connection failed. Back/cyclic connection is not allowed");
        break;
    case ErrorCode::ChannelExpired:
    case ErrorCode::NoSecondDevice:
        text = QT_TRANSLATE_NOOP("Mix", "Connection failed. No remote device or expired channel.");
        break;
    case ErrorCode::ClosedByRemote:
    case ErrorCode::RemoteLost:
        text = QT_TRANSLATE_NOOP("Mix", "Connection closed by remote device.");
        break;
    case ErrorCode::DeviceLimitExceeded:
        text = QT_TRANSLATE_NOOP("Mix", "Connection failed. Device limit exceeded.");
        break;
    default:
        // NoError ends up here too; an empty text tells userMessage that there is nothing to
        // explain.
        return QString();
    }
    return QCoreApplication::translate("Mix", text);
}

QString PocketStage::userMessage() const
{
    QString message = errorText(d->errorCode());
    if (d->timer->isActive()) {
        if (!message.isEmpty())
            message += QLatin1Char('\n');
        // Whole seconds, rounded down: with 4200 ms left the line reads "Reconnect in 4...", and
        // during the last second it reads 0. An error text, if there is one, stands on the line
        // above.
        message += QCoreApplication::translate("Mix", "Reconnect in %1...").arg(d->timer->remainingMs() / 1000);
    }
    return message;
}

void PocketStage::drawForUser(QPainter* painter, QRectF const& rect)
{
    if (!painter)
        return;
    QString const message = userMessage();
    if (!message.isEmpty()) {
        painter->save();
        painter->setPen(Qt::white);
        QFont font(QStringLiteral("Segoe UI"));
        font.setPointSize(10);
        painter->setFont(font);
        painter->drawText(rect, Qt::AlignCenter, message);
        painter->restore();
        return;
    }
    // Reached only without a message, so an error or a running countdown hides the animation.
    if (d->reconnecting && d->clientState() == ClientState::Connecting)
        helpers::draw_loading_animation(painter, rect);
}

void PocketStage::readAudio(float* buffer, unsigned int frames)
{
    if (d->client)
        d->client->readAudioFrame(buffer, frames);
}

bool PocketStage::hasAudio() const
{
    return true;
}

QRectF PocketStage::croppedRect() const
{
    return d->client ? d->client->croppedRect() : defaultCroppedRect();
}

void PocketStage::setCroppedRect(QRectF const& rect)
{
    if (d->client)
        d->client->setCroppedRect(rect);
}

bool PocketStage::isCroppedAtHubLevel() const
{
    // The crop is stored in the client, not in this source, and draw passes no crop of its own.
    return true;
}

media::p2p::Client* PocketStage::client() const
{
    return d->client.data();
}

int PocketStage::reconnectAttempts() const
{
    return d->attempts;
}

void PocketStage::onSourceActiveChanged(bool active)
{
    if (d->client)
        d->client->setPreviewMode(!active);
}

void PocketStage::onDidFail()
{
    if (!d->client)
        return;
    // An Idle client is not disconnected again. The restart that follows goes ahead only if the
    // client has reached Disconnected by then.
    if (d->client->state() != ClientState::Idle)
        media::p2p::factory::disconnectClient(d->client.data());
    d->setError(true);
    // The error mark is already set, so the last failure stays visible when no try is left. With a
    // limit of 3, the first three failures would each start the timer and the fourth would stop
    // here.
    if (d->attempts >= kMaxReconnects)
        return;
    VZ_LOG(P7::Info, vz::log::Channel::Media)
        << "Restart in " << kReconnectDelayMs / 1000 << " attempt:" << d->attempts + 1;
    ++d->attempts;
    d->timer->start(kReconnectDelayMs);
}

void PocketStage::restart(bool automatic)
{
    // A restart asked for during the countdown cancels the pending automatic one.
    d->timer->stop();
    // The count is renewed before the state check, so restart(false) restores the full number of
    // tries even when the client is not ready to be reconnected.
    if (!automatic)
        d->attempts = 0;
    if (!d->client || d->client->state() != ClientState::Disconnected)
        return;
    d->client->reset();
    // The mark is cleared before connecting: a failure raised inside connectClient sets it again
    // through onDidFail, and clearing it afterwards would hide that.
    d->setError(false);
    media::p2p::factory::connectClient(d->client.data());
    d->reconnecting = true;
}

} // namespace core::video::source

#include "moc_pocket_stage_source.cpp"
