#include "libcore/media/microphones/mac/microphone.h"

#include "libcore/audio/buffer.h"
#include "libcore/audio/helpers.h"

#include <atomic>
#include <chrono>

namespace core::media::microphones {

namespace {

constexpr unsigned int microphoneRate = 44100;
constexpr unsigned int microphoneChannels = 2;

// How much must be buffered before a read takes frames again after a shortfall: one mixer block.
unsigned int microphoneRefillThreshold()
{
    static unsigned int const frames =
        unsigned(audio::helpers::durToSamples(std::chrono::milliseconds(20), microphoneRate));
    return frames;
}

} // namespace

struct Microphone::Impl
{
    Impl(Microphone* owner, QString const& id, QString const& name, bool systemSound)
        : owner(owner), deviceID(id), deviceName(name), systemSound(systemSound),
          buffer(unsigned(audio::helpers::durToSamples(std::chrono::milliseconds(1000), microphoneRate)),
                 microphoneChannels, microphoneRate)
    {
        microphoneRefillThreshold();
    }

    Microphone* owner;
    QString const deviceID;
    QString const deviceName;
    bool const systemSound;
    std::atomic<int> status{NotStarted};
    core::audio::Buffer buffer;
    // The device thread clears refilling and sets it again on a restart, the mixer's thread sets it on a shortfall;
    // the mixer's thread clears resetPending.
    std::atomic<bool> refilling{true};
    std::atomic<bool> resetPending{true};
};

Microphone::Microphone() : d(std::make_unique<Impl>(this, QString(), QString(), true)) {}

Microphone::Microphone(QString const& deviceID, QString const& deviceName)
    : d(std::make_unique<Impl>(this, deviceID, deviceName, false))
{}

Microphone::~Microphone() = default;

bool Microphone::isSystemSound() const
{
    return d->systemSound;
}

QString Microphone::deviceID() const
{
    return d->deviceID;
}

QString Microphone::deviceName() const
{
    return d->deviceName;
}

Status Microphone::status() const
{
    return Status(d->status.load());
}

QVariant Microphone::platformError() const
{
    return {};
}

void Microphone::readAudio(float* buffer, unsigned int frames)
{
    if (d->resetPending.exchange(false)) {
        d->buffer.reset();
    }
    if (!d->refilling.load() && d->buffer.availableSamples() >= frames) {
        d->buffer.read(buffer, frames);
        return;
    }
    d->refilling.store(true);
    audio::helpers::zero(buffer, frames, microphoneChannels);
}

void Microphone::writeAudio(float const* samples, unsigned int frames)
{
    write(samples, frames);
}

unsigned int Microphone::write(float const* samples, unsigned int frames)
{
    unsigned int const written = d->buffer.write(samples, frames, 0);
    if (!d->refilling.load()) {
        return written;
    }
    unsigned int const available = d->buffer.availableSamples();
    if (available > microphoneRefillThreshold()) {
        d->refilling.store(false);
    }
    return available;
}

void Microphone::setStatus(Status status)
{
    if (d->status.exchange(status) != status) {
        emit statusChanged();
    }
}

void Microphone::capturingStarted()
{
    d->buffer.reset();
    d->refilling.store(true);
}

} // namespace core::media::microphones
