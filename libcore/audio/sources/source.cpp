/*
 * Turns a playlist item into a source that the player controls from the UI thread while the mix
 * thread pulls stereo frames from it. The item's type picks the class in create(), and a null item
 * or one without a source ends in an exception. A file hands decoding, position and duration to
 * its track, and pause and play only flip an atomic flag that the next read looks at. Reads fill
 * whatever has no audio with zeros, so the mix does not play stale buffer contents.
 */
#include "libcore/audio/sources/source.h"

#include "libcore/media/misc/mac/audio_track.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace core::audio::source {

namespace {

constexpr unsigned int kChannels = 2;
constexpr unsigned int kSampleRate = 44100;

void silence(float* buffer, unsigned int frames)
{
    if (buffer != nullptr) {
        // Widened before the multiplication, so a large frame count cannot wrap; 512 frames clear
        // 1024 floats.
        std::fill_n(buffer, static_cast<std::size_t>(frames) * kChannels, 0.0f);
    }
}

} // namespace

Source::Source(Type type, int identifier) : m_type(type), m_id(identifier) {}

Source::~Source() = default;

Type Source::type() const
{
    return m_type;
}

int Source::id() const
{
    return m_id;
}

NoSource::NoSource() : Source(Type::no_source, -1) {}

void NoSource::readAudio(float* buffer, unsigned int frames)
{
    silence(buffer, frames);
}

int NoSource::state() const
{
    return Ready;
}

void NoSource::play() {}

void NoSource::pause() {}

bool NoSource::isPaused() const
{
    return true;
}

unsigned int NoSource::duration() const
{
    return 0;
}

void NoSource::setPosition(float) {}

float NoSource::position() const
{
    return 0.0f;
}

Radio::Radio(QString const& url, int identifier) : Source(Type::radio, identifier), m_url(url) {}

void Radio::readAudio(float* buffer, unsigned int frames)
{
    silence(buffer, frames);
}

int Radio::state() const
{
    return Failed;
}

void Radio::play() {}

void Radio::pause() {}

bool Radio::isPaused() const
{
    return false;
}

unsigned int Radio::duration() const
{
    return 0;
}

void Radio::setPosition(float) {}

float Radio::position() const
{
    return 0.0f;
}

File::File(QString const& path, int identifier)
    : Source(Type::file, identifier),
      m_track(std::make_unique<core::media::misc::mac::AudioTrack>(path, 0, kChannels, kSampleRate))
{}

File::~File() = default;

void File::readAudio(float* buffer, unsigned int frames)
{
    if (buffer == nullptr || frames == 0) {
        return;
    }
    unsigned int delivered = 0;
    // Relaxed order is enough, since the flag publishes no other data. While paused the track is
    // not read, so this source takes no frames from it.
    if (!m_paused.load(std::memory_order_relaxed)) {
        // The cap keeps the subtraction below from wrapping round, as both counts are unsigned.
        delivered = std::min(m_track->read(buffer, frames), frames);
    }
    // With 512 frames asked for and 300 delivered, zeros start at float 600 and cover the last 212
    // frames.
    silence(buffer + static_cast<std::size_t>(delivered) * kChannels, frames - delivered);
}

int File::state() const
{
    // The decoder leaves "creating" on its own thread, and only for good; asked the other way round, a track that
    // became ready between the two questions would be taken for a failed one and its item skipped.
    if (m_track->isCreating()) {
        return NotReady;
    }
    return m_track->isCreated() ? Ready : Failed;
}

void File::play()
{
    m_paused.store(false, std::memory_order_relaxed);
}

void File::pause()
{
    m_paused.store(true, std::memory_order_relaxed);
}

bool File::isPaused() const
{
    return m_paused.load(std::memory_order_relaxed);
}

unsigned int File::duration() const
{
    return m_track->duration();
}

void File::setPosition(float position)
{
    unsigned int const length = m_track->duration();
    // A fraction outside 0 to 1 (a slider dragged past its end) goes to the nearer end; not a number goes nowhere.
    if (length != 0 && !std::isnan(position)) {
        // Clamping would let not a number through, and converting that to an integer is undefined,
        // hence the test before it.
        double const fraction = std::clamp(static_cast<double>(position), 0.0, 1.0);
        // Computed in double, then truncated: a length of 200000 and a position of 0.25 give
        // 50000.
        m_track->setPosition(static_cast<unsigned int>(static_cast<double>(length) * fraction));
    }
}

float File::position() const
{
    // Read once, so that the zero test and the division use the same value.
    unsigned int const length = m_track->duration();
    if (length == 0) {
        return 0.0f;
    }
    return static_cast<float>(static_cast<double>(m_track->position()) / length);
}

QSharedPointer<Source> create(QSharedPointer<Info const> info)
{
    if (info) {
        switch (info->type) {
        case Type::radio:
            return QSharedPointer<Radio>::create(info->location, info->identifier);
        case Type::file:
            return QSharedPointer<File>::create(info->location, info->identifier);
        // Leaves the switch for the throw below, where a null item ends up too.
        case Type::no_source:
            break;
        }
    }
    throw std::runtime_error("Source type is not supported.");
}

} // namespace core::audio::source
