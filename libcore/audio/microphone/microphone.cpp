#include "libcore/audio/microphone/microphone.h"

#include "libcore/audio/buffer.h"
#include "libcore/audio/effects/catalogue.h"
#include "libcore/audio/effects/effect.h"
#include "libcore/audio/helpers.h"
#include "libcore/audio/vu_meter.h"
#include "libcore/media/microphones/mac/i_microphone.h"
#include "libcore/misc/error_queue/error.h"
#include "libcore/misc/error_queue/error_notification_queue.h"
#include "libcore/misc/tsan_annotations.h"

#include <QMutex>
#include <QSharedPointer>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace core::audio::microphone {

namespace {

// A scoped lock on a QMutex that also tells ThreadSanitizer what it orders: Qt's libraries are not built with it,
// so their mutex is invisible to it.
class MicrophoneLock
{
public:
    explicit MicrophoneLock(QMutex& mutex) : m_mutex(mutex)
    {
        m_mutex.lock();
        core::misc::tsan::acquire(&m_mutex);
    }
    ~MicrophoneLock()
    {
        core::misc::tsan::release(&m_mutex);
        m_mutex.unlock();
    }
    MicrophoneLock(MicrophoneLock const&) = delete;
    MicrophoneLock& operator=(MicrophoneLock const&) = delete;

private:
    QMutex& m_mutex;
};

constexpr unsigned int kMicrophoneRate = 44100;
constexpr unsigned int kMicrophoneChannels = 2;
constexpr float kDefaultVolume = 0.75f;
constexpr std::int64_t kMaximumDelayMs = 10000;
// The delay line holds this much beyond the synthetic delay, so that a block can always be written before the
// block of the same size is read back.
constexpr std::chrono::milliseconds kDelayHeadroom{40};

char const kMutedKey[] = "is_muted";
char const kVolumeKey[] = "volume";
char const kEffectNameKey[] = "effect_name";
char const kDelayKey[] = "synthetic_audio_delay_in_ms";
char const kMixChannelsKey[] = "microphone_does_mix_audio_channels";
char const kEffectListKey[] = "effect_list";

QString const& noEffectName()
{
    static QString const name = QStringLiteral("None");
    return name;
}

unsigned int framesOf(std::chrono::milliseconds duration)
{
    return unsigned(core::audio::helpers::durToSamples(duration, kMicrophoneRate));
}

// The capture statuses that are not failures: not started, capturing, and stopped without an error.
bool isFailingStatus(int status)
{
    return status != 0 && status != 1 && status != 9;
}

core::error::MicrophoneErrorType errorTypeOf(int status)
{
    using Type = core::error::MicrophoneErrorType;
    switch (status) {
    case 2:
        return Type::CaptureStatus2;
    case 3:
        return Type::CaptureStatus3;
    case 4:
        return Type::CaptureStatus4;
    case 5:
        return Type::CaptureStatus5;
    case 6:
        return Type::CaptureStatus6;
    case 7:
        return Type::CaptureStatus7;
    default:
        return Type::Other;
    }
}

} // namespace

// A QObject so that the capture's status signal, which may come from the capture thread, reaches the handler on
// the thread the microphone lives in.
class Microphone::Impl : public QObject
{
public:
    Impl(Microphone* owner, std::shared_ptr<core::media::microphones::IMicrophone> captureMicrophone)
        : q(owner), capture(std::move(captureMicrophone)), delayLine(0, kMicrophoneChannels, kMicrophoneRate)
    {
        effect = core::audio::effects::createEffect(noEffectName());
        effectName = noEffectName();
        delayLine.resetWithNewSize(framesOf(kDelayHeadroom));
        active = capture && capture->status() == 1;
        if (capture) {
            QObject::connect(capture.get(), &core::media::microphones::IMicrophone::statusChanged, this,
                             [this] { onStatusChanged(); });
        }
    }

    ~Impl() override
    {
        // The capture goes after this; a status it reports while it stops must not reach a half-destroyed
        // microphone.
        if (capture)
            QObject::disconnect(capture.get(), nullptr, this, nullptr);
    }

    void applyEffect(QString const& requested, bool write)
    {
        QString const name = requested.isEmpty() ? noEffectName() : requested;
        if (name == effectName)
            return;
        // Throws for an unknown name before anything has changed.
        QSharedPointer<core::audio::effects::Group> created = core::audio::effects::createEffect(name);
        effectName = name;
        if (write)
            q->setValue(kEffectNameKey, effectName);
        emit q->effectChanged(effectName);
        {
            MicrophoneLock locker(mutex);
            effect.swap(created);
        }
        // `created` now holds the old chain; it goes here unless the audio thread still has its copy.
    }

    void applyDelay(std::chrono::milliseconds requested, bool write)
    {
        std::int64_t const delay = std::clamp<std::int64_t>(requested.count(), 0, kMaximumDelayMs);
        if (delay == delayMs)
            return;
        unsigned int const capacity = framesOf(std::chrono::milliseconds(delay) + kDelayHeadroom);
        // The line starts full after the change, so that every later frame comes out exactly capacity - block
        // frames after it went in; the newest audio of the old line is played after the silence, so that
        // lowering the delay drops the oldest audio and raising it inserts a pause.
        std::vector<float> prepared(std::size_t(capacity) * kMicrophoneChannels, 0.0f);
        unsigned int const keep =
            std::min(framesOf(std::chrono::milliseconds(delay)), framesOf(std::chrono::milliseconds(delayMs)));
        {
            MicrophoneLock locker(mutex);
            if (keep > 0) {
                unsigned int const available = delayLine.availableSamples();
                if (available > keep)
                    delayLine.skipSamples(available - keep);
                delayLine.read(prepared.data() + std::size_t(capacity - keep) * kMicrophoneChannels, keep);
            }
            delayLine.resetWithNewSize(capacity);
            delayLine.write(prepared.data(), capacity, 0);
        }
        if (write)
            q->setValue(kDelayKey, QVariant::fromValue<qlonglong>(delay));
        delayMs = delay;
        emit q->syntheticAudioDelayChanged();
    }

    bool storeVolume(float requested)
    {
        if (std::isnan(requested))
            return false;
        float const clamped = std::clamp(requested, 0.0f, 1.0f);
        if (clamped == volume.load(std::memory_order_relaxed))
            return false;
        volume.store(clamped, std::memory_order_relaxed);
        return true;
    }

    void onStatusChanged()
    {
        int const status = static_cast<int>(capture->status());
        bool const nowActive = status == 1;
        if (nowActive != active) {
            active = nowActive;
            emit q->activeStateChanged();
        }
        if (!isFailingStatus(status))
            return;
        core::error::ErrorNotificationQueue::instance().enqueueError(std::make_shared<core::error::Microphone>(
            capture->deviceName(), errorTypeOf(status), capture->platformError()));
    }

    Microphone* const q;
    std::shared_ptr<core::media::microphones::IMicrophone> const capture;

    // Guards the delay line and the effect pointer; the audio thread holds it only to pass a block through the
    // line and to copy the pointer.
    QMutex mutex;
    core::audio::Buffer delayLine;
    QSharedPointer<core::audio::effects::Group> effect;

    // Read by the audio thread without the lock.
    std::atomic<float> volume{kDefaultVolume};
    std::atomic<bool> muted{false};
    std::atomic<bool> mixChannels{false};
    core::audio::VUMeter meter;

    // UI thread only.
    bool active = false;
    std::int64_t delayMs = 0;
    QString effectName;
    std::list<QString> effectList;
};

QString IMicrophone::systemSoundName()
{
    return QStringLiteral("System sound");
}

Microphone::Microphone(std::shared_ptr<core::media::microphones::IMicrophone> capture)
    : d(std::make_unique<Impl>(this, std::move(capture)))
{}

Microphone::~Microphone() = default;

QString Microphone::name() const
{
    if (isSystemSound())
        return systemSoundName();
    return d->capture ? d->capture->deviceName() : QString();
}

bool Microphone::isSystemSound() const
{
    return d->capture && d->capture->isSystemSound();
}

void Microphone::mute()
{
    if (d->muted.load(std::memory_order_relaxed))
        return;
    d->muted.store(true, std::memory_order_relaxed);
    setValue(kMutedKey, true);
    emit muteModeChanged(true);
}

void Microphone::unmute()
{
    if (!d->muted.load(std::memory_order_relaxed))
        return;
    d->muted.store(false, std::memory_order_relaxed);
    setValue(kMutedKey, false);
    emit muteModeChanged(false);
}

bool Microphone::isMuted() const
{
    return d->muted.load(std::memory_order_relaxed);
}

void Microphone::setVolume(float volume)
{
    if (!d->storeVolume(volume))
        return;
    float const stored = d->volume.load(std::memory_order_relaxed);
    setValue(kVolumeKey, stored);
    emit volumeChanged(stored);
}

float Microphone::volume() const
{
    return d->volume.load(std::memory_order_relaxed);
}

float Microphone::energy() const
{
    return float(double(d->volume.load(std::memory_order_relaxed)) * d->meter.currentLoudness());
}

void Microphone::setEffect(QString const& name)
{
    d->applyEffect(name, true);
}

QString Microphone::effectName() const
{
    return d->effectName;
}

void Microphone::setEffectList(std::list<QString> const& effects)
{
    d->effectList = effects;
    setValue(kEffectListKey, QStringList(effects.begin(), effects.end()));
}

std::list<QString> Microphone::effectList() const
{
    return d->effectList;
}

std::chrono::milliseconds Microphone::syntheticAudioDelay() const
{
    return std::chrono::milliseconds(d->delayMs);
}

void Microphone::setSyntheticAudioDelay(std::chrono::milliseconds delay)
{
    d->applyDelay(delay, true);
}

bool Microphone::doesMixChannels() const
{
    return d->mixChannels.load(std::memory_order_relaxed);
}

void Microphone::setMixChannels(bool mix)
{
    if (mix == d->mixChannels.load(std::memory_order_relaxed))
        return;
    d->mixChannels.store(mix, std::memory_order_relaxed);
    setValue(kMixChannelsKey, mix);
    emit doesMixChannelsChanged();
}

bool Microphone::isActive() const
{
    return d->active;
}

void Microphone::readAudio(float* buffer, unsigned int frames)
{
    if (buffer == nullptr || frames == 0)
        return;
    if (d->capture)
        d->capture->readAudio(buffer, frames);
    else
        core::audio::helpers::zero(buffer, frames, kMicrophoneChannels);

    QSharedPointer<core::audio::effects::Group> effect;
    {
        MicrophoneLock locker(d->mutex);
        d->delayLine.write(buffer, frames, 0);
        d->delayLine.read(buffer, frames);
        effect = d->effect;
    }

    if (d->muted.load(std::memory_order_relaxed)) {
        // The meter goes on seeing the microphone, so that the user can tell a muted microphone is alive.
        d->meter.updateLoudness(buffer, frames, kMicrophoneChannels);
        core::audio::helpers::zero(buffer, frames, kMicrophoneChannels);
        return;
    }
    if (d->mixChannels.load(std::memory_order_relaxed))
        core::audio::helpers::makeChannelsEqual(buffer, buffer, frames);
    if (effect)
        effect->process(buffer, buffer, frames);
    d->meter.updateLoudness(buffer, frames, kMicrophoneChannels);
    core::audio::helpers::scale(buffer, buffer, frames, kMicrophoneChannels, d->volume.load(std::memory_order_relaxed));
}

int Microphone::sourceType() const
{
    return core::audio::ISourceObject::Microphone;
}

void Microphone::loadFromSettings()
{
    d->muted.store(getValue(kMutedKey, false).toBool(), std::memory_order_relaxed);

    if (d->storeVolume(getValue(kVolumeKey, kDefaultVolume).toFloat()))
        emit volumeChanged(d->volume.load(std::memory_order_relaxed));

    d->applyEffect(getValue(kEffectNameKey, noEffectName()).toString(), false);
    d->applyDelay(std::chrono::milliseconds(getValue(kDelayKey, 0).toLongLong()), false);

    bool const mix = getValue(kMixChannelsKey, doesMixChannels()).toBool();
    if (mix != doesMixChannels()) {
        d->mixChannels.store(mix, std::memory_order_relaxed);
        emit doesMixChannelsChanged();
    }

    QStringList const effects = getValue(kEffectListKey, QStringList()).toStringList();
    d->effectList = std::list<QString>(effects.begin(), effects.end());
}

bool Microphone::saveToSettings(bool full)
{
    if (!full)
        return true;
    core::AppSettingsObject::TransactionGuard guard;
    if (!guard.isOpen())
        return false;
    QStringList const effects(d->effectList.begin(), d->effectList.end());
    bool const written = setValue(kMutedKey, isMuted()) && setValue(kVolumeKey, volume()) &&
                         setValue(kEffectNameKey, d->effectName) &&
                         setValue(kDelayKey, QVariant::fromValue<qlonglong>(d->delayMs)) &&
                         setValue(kMixChannelsKey, doesMixChannels()) && setValue(kEffectListKey, effects);
    return written && guard.commit();
}

} // namespace core::audio::microphone

#include "moc_i_microphone.cpp"
#include "moc_microphone.cpp"
