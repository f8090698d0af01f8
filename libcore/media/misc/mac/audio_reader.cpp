/*
 * Turns a file's audio into frames of one fixed channel count and sample rate, one decoded block
 * per call. The constructor opens the decoder and seeks to the start position; readNextFrame()
 * then passes on a block whose format already matches, or converts it. Decoder failures are kept
 * as an error value, and both an error and the end of the track are final: later reads return null
 * without asking the decoder again.
 */
#include "libcore/media/misc/mac/audio_reader.h"

#include "libcore/audio/helpers.h"
#include "libcore/media/audio_frame.h"
#include "libcore/media/pixel_format.h"
#include "platform/av/audio_file_decoder.h"

#include <QDebug>

#include <exception>

namespace core::media::misc::mac {

struct AudioReader::Impl
{
    int error = 0;
    QString url;
    unsigned int duration = 0;
    unsigned int position = 0;
    unsigned int channels = 0;
    unsigned int sampleRate = 0;
    // Null when the requested format was refused or opening threw; readNextFrame() checks for
    // that.
    std::unique_ptr<platform::av::AudioFileDecoder> decoder;
    // Reused from frame to frame: the decoder only grows it.
    platform::av::AudioBlock block;
    // Set at the end of the track as well as on failure, so error tells the two apart: it stays 0
    // after a normal end.
    bool finished = false;
};

AudioReader::AudioReader(QString const& path, unsigned int position, unsigned int channels, unsigned int sampleRate)
    : d(std::make_unique<Impl>())
{
    d->position = position;
    d->channels = channels;
    d->sampleRate = sampleRate;
    if (channels == 0 || sampleRate == 0) {
        // Nothing could be delivered in such a format.
        d->error = static_cast<int>(Error::InvalidSourceMedia);
        return;
    }
    try {
        d->decoder = std::make_unique<platform::av::AudioFileDecoder>(path.toStdString());
    } catch (std::exception const& e) {
        qWarning() << "Cannot open audio file:" << e.what();
        d->error = static_cast<int>(Error::OutOfMemory);
        return;
    }
    d->error = d->decoder->error();
    if (d->error != 0) {
        return;
    }
    d->url = path;
    d->duration = d->decoder->durationMs();
    // The start is the same fraction of the whole as the position is of the duration in milliseconds, which comes
    // down to the position itself.
    if (position > 0 && !d->decoder->seek(position)) {
        // A file that cannot seek reads from where it is; the time stamps still tell where that is.
        qWarning() << "Cannot seek audio file to" << position << "ms";
    }
}

AudioReader::~AudioReader() = default;

int AudioReader::error() const
{
    return d->error;
}

QString AudioReader::url() const
{
    return d->url;
}

unsigned int AudioReader::duration() const
{
    return d->duration;
}

unsigned int AudioReader::position() const
{
    return d->position;
}

unsigned int AudioReader::channels() const
{
    return d->channels;
}

unsigned int AudioReader::sampleRate() const
{
    return d->sampleRate;
}

AudioFrame* AudioReader::readNextFrame()
{
    if (d->error != 0 || d->finished || !d->decoder) {
        return nullptr;
    }
    platform::av::AudioBlock& block = d->block;
    if (!d->decoder->read(block)) {
        d->finished = true;
        if (d->decoder->error() != 0) {
            d->error = d->decoder->error();
            qWarning() << "Error while get next audio frame:" << d->error;
        }
        return nullptr;
    }
    unsigned int const sourceRate = block.sampleRate;
    unsigned int const sourceChannels = block.channels;
    unsigned int const n = block.frameCount;
    // Both values are cut to whole milliseconds: 1024 frames at 44100 Hz last 23 ms. The loss does
    // not add up over a track, because each block brings its own time stamp.
    auto const time = static_cast<std::uint32_t>(block.timeMicroseconds / 1000);
    auto const frameDuration = static_cast<std::uint32_t>(std::uint64_t(n) * 1000 / sourceRate);

    AudioFrame* frame = nullptr;
    try {
        if (sourceRate == d->sampleRate && sourceChannels == d->channels) {
            frame = new AudioFrame(block.samples.data(), n, sourceChannels, sourceRate, time);
        } else {
            // Same playing time at the requested rate, rounded down: 1024 frames at 44100 Hz
            // become 1114 at 48000 Hz. The product is taken in 64 bits, since at 48000 Hz it would
            // pass 32 bits from 89479 frames on. A very short block can give 0, and then an empty
            // frame is returned without converting.
            auto const out = static_cast<std::uint32_t>(std::uint64_t(n) * d->sampleRate / sourceRate);
            frame = new AudioFrame(nullptr, out, d->channels, d->sampleRate, time);
            if (out > 0) {
                audio::helpers::convert(frame->data(), out, d->channels, block.samples.data(), n, sourceChannels);
            }
        }
    } catch (std::exception const& e) {
        qWarning() << "Error while get next audio frame:" << e.what();
        d->error = static_cast<int>(Error::OutOfMemory);
        d->finished = true;
        return nullptr;
    }
    // Moved only once the frame exists, so a failed read leaves the position at the end of the
    // last delivered frame.
    d->position = time + frameDuration;
    return frame;
}

} // namespace core::media::misc::mac
