#include "libcore/media/microphones/mac/microphone.h"

#include "libcore/audio/buffer.h"
#include "libcore/audio/helpers.h"
#include "platform/audio/capture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>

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
    // The most frames one write brought over the current window of reads (the writer raises it, the reader takes it
    // at the end of each window).
    std::atomic<unsigned int> largestWrite{0};
    // The reader's own: the fewest frames a read left behind over the current window of reads.
    unsigned int leanest = std::numeric_limits<unsigned int>::max();
    unsigned int reads = 0;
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
    // The capture thread times its wake-ups to the reads.
    platform::audio::noteCaptureRead();
    if (d->resetPending.exchange(false)) {
        d->buffer.reset();
    }
    unsigned int const available = d->buffer.availableSamples();
    if (!d->refilling.load() && available >= frames) {
        d->buffer.read(buffer, frames);
        keepDelayShort(available - frames);
        return;
    }
    d->refilling.store(true);
    d->leanest = std::numeric_limits<unsigned int>::max();
    d->reads = 0;
    audio::helpers::zero(buffer, frames, microphoneChannels);
}

// Every shortfall lets 20 ms pile up before the sound goes on, and what piles up stays: without this, each one would
// add 20 ms to the microphone's delay for good. When even the leanest read of about one second left more behind than
// the capture brings at a time (at most one block, 20 ms), the surplus is skipped. Less than one delivery could not
// be kept: a read that comes just before a delivery instead of just after it would then find too little.
void Microphone::keepDelayShort(unsigned int left)
{
    constexpr unsigned int windowReads = 50;
    unsigned int const block = unsigned(audio::helpers::durToSamples(std::chrono::milliseconds(20), microphoneRate));
    d->leanest = std::min(d->leanest, left);
    if (++d->reads < windowReads)
        return;
    unsigned int const delivery = d->largestWrite.exchange(0);
    unsigned int const spare = delivery == 0 ? block : std::min(block, delivery);
    if (d->leanest > spare)
        d->buffer.skipSamples(d->leanest - spare);
    d->leanest = std::numeric_limits<unsigned int>::max();
    d->reads = 0;
}

void Microphone::writeAudio(float const* samples, unsigned int frames)
{
    write(samples, frames);
}

unsigned int Microphone::write(float const* samples, unsigned int frames)
{
    unsigned int const written = d->buffer.write(samples, frames, 0);
    unsigned int largest = d->largestWrite.load(std::memory_order_relaxed);
    while (frames > largest && !d->largestWrite.compare_exchange_weak(largest, frames, std::memory_order_relaxed)) {
    }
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
    // The mixer's thread empties the buffer at its next read: emptied here, between its look at what is there and
    // its read, it would read a part of a block and silence after it.
    d->refilling.store(true);
    d->resetPending.store(true);
}

} // namespace core::media::microphones

#include "moc_i_microphone.cpp"
#include "moc_microphone.cpp"
