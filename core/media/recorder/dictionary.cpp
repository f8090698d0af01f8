/*
 * Holds a recording's settings in a heap record that sits behind a pointer, so the field layout
 * stays out of the header. A default-constructed dictionary starts from the initial values in the
 * record, and getters and setters read and write that record directly. Copying, moving and
 * comparing work on the record as a whole. Nothing here locks, so sharing one object between
 * threads needs outside synchronisation.
 */
#include "core/media/recorder/dictionary.h"

#include <stdexcept>
#include <tuple>
#include <utility>

namespace core::media::recorder {

// Copies take in a new field by themselves, but equality sees it only once it is added to tied()
// as well.
struct Dictionary::Record
{
    PixelFormat inputVideoFormat = PixelFormat::ARGB32_Premultiplied;
    std::uint32_t videoWidth = 640;
    std::uint32_t videoHeight = 480;
    std::int32_t videoBitRate = 3000000;
    encoder::AACBitrateType audioBitrateType = encoder::AACBitrateType::Constant;
    AudioBitRate audioBitRate = AudioBitRate::Rate128k;
    bool audioEnabled = true;
    std::uint32_t audioSampleRate = 44100;
    std::uint32_t audioChannelCount = 2;

    // The tuple holds references into this record, not values, so it must not outlive the record.
    auto tied() const
    {
        return std::tie(inputVideoFormat, videoWidth, videoHeight, videoBitRate, audioBitrateType, audioBitRate,
                        audioEnabled, audioSampleRate, audioChannelCount);
    }
};

Dictionary::Dictionary() : d(std::make_unique<Record>()) {}

// Defined here because unique_ptr needs the complete Record to delete it.
Dictionary::~Dictionary() = default;

// Dereferencing is sound because no constructor or move leaves the pointer null.
Dictionary::Dictionary(Dictionary const& other) : d(std::make_unique<Record>(*other.d)) {}

Dictionary& Dictionary::operator=(Dictionary const& other)
{
    if (this != &other) {
        *d = *other.d;
    }
    return *this;
}

// A moved-from dictionary keeps a record (the other's), so that every operation stays valid on it.
Dictionary::Dictionary(Dictionary&& other) noexcept : d(std::make_unique<Record>())
{
    std::swap(d, other.d);
}

Dictionary& Dictionary::operator=(Dictionary&& other) noexcept
{
    // The target's old settings end up in the other object instead of being destroyed; moving onto
    // itself changes nothing.
    std::swap(d, other.d);
    return *this;
}

bool Dictionary::operator==(Dictionary const& other) const
{
    return d->tied() == other.d->tied();
}

PixelFormat Dictionary::inputVideoFormat() const
{
    return d->inputVideoFormat;
}

void Dictionary::setInputVideoFormat(PixelFormat format)
{
    d->inputVideoFormat = format;
}

std::uint32_t Dictionary::videoWidth() const
{
    return d->videoWidth;
}

void Dictionary::setVideoWidth(std::uint32_t width)
{
    d->videoWidth = width;
}

std::uint32_t Dictionary::videoHeight() const
{
    return d->videoHeight;
}

void Dictionary::setVideoHeight(std::uint32_t height)
{
    d->videoHeight = height;
}

std::int32_t Dictionary::videoBitRate() const
{
    return d->videoBitRate;
}

void Dictionary::setVideoBitRate(std::int32_t bitRate)
{
    // The type is signed, so negatives are refused too: 0 and -1 throw, 1 is stored.
    if (bitRate <= 0) {
        throw std::invalid_argument("Invalid video bitrate.");
    }
    d->videoBitRate = bitRate;
}

encoder::AACBitrateType Dictionary::audioBitrateType() const
{
    return d->audioBitrateType;
}

void Dictionary::setAudioBitrateType(encoder::AACBitrateType type)
{
    d->audioBitrateType = type;
}

AudioBitRate Dictionary::audioBitRate() const
{
    return d->audioBitRate;
}

void Dictionary::setAudioBitRate(AudioBitRate bitRate)
{
    d->audioBitRate = bitRate;
}

bool Dictionary::isAudioEnabled() const
{
    return d->audioEnabled;
}

void Dictionary::setAudioEnabled(bool enabled)
{
    d->audioEnabled = enabled;
}

std::uint32_t Dictionary::audioSampleRate() const
{
    return d->audioSampleRate;
}

void Dictionary::setAudioSampleRate(std::uint32_t rate)
{
    if (rate == 0) {
        throw std::invalid_argument("Invalid audio sample rate.");
    }
    d->audioSampleRate = rate;
}

std::uint32_t Dictionary::audioChannelCount() const
{
    return d->audioChannelCount;
}

void Dictionary::setAudioChannelCount(std::uint32_t count)
{
    // Tested before the write, so after a refused 0 a fresh dictionary still reports 2 channels.
    if (count == 0) {
        throw std::invalid_argument("Invalid audio channel count.");
    }
    d->audioChannelCount = count;
}

} // namespace core::media::recorder
