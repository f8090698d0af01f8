#include "libcore/media/misc/mac/video_reader.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/cm_sample_buffer_wrapper.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_format.h"
#include "libcore/media/raw_frame_sample.h"
#include "platform/av/media_decoder.h"
#include "platform/media/pixel_layout.h"
#include "platform/media/sample_buffer.h"

#include <QDebug>

#include <chrono>
#include <exception>
#include <new>

namespace core::media::misc::mac {

namespace {

bool isOwnFailure(int error)
{
    // Failures of the path, of the file itself and of its video track; every other opening failure is one of the
    // decoder's.
    return error == platform::av::media_error::noUrl || error == platform::av::media_error::noAsset ||
           error == platform::av::media_error::noVideoTrack;
}

} // namespace

struct VideoReader::Impl
{
    // Decodes the next picture into a wrapper; empty at the end, and after a failure, which lands in error.
    std::shared_ptr<CMSampleBufferWrapper> readPicture();

    int error = 0;
    QString url;
    unsigned int duration = 0;
    unsigned int position = 0;
    unsigned int startPosition = 0;
    QSize frameSize{-1, -1};
    std::shared_ptr<CMSampleBufferWrapper> current;
    std::unique_ptr<platform::av::MediaDecoder> decoder;
    bool gpu = false;
    bool ended = false;
};

std::shared_ptr<CMSampleBufferWrapper> VideoReader::Impl::readPicture()
{
    if (ended || !decoder) {
        return {};
    }
    platform::av::MediaDecoder::Picture picture;
    platform::av::MediaDecoder::Sound sound;
    for (;;) {
        switch (decoder->read(picture, sound)) {
        case platform::av::MediaDecoder::Result::Picture:
            if (!picture.sample) {
                continue;
            }
            // The wrapper takes a reference of its own; the picture's goes with it.
            return std::make_shared<CMSampleBufferWrapper>(picture.sample.get());
        case platform::av::MediaDecoder::Result::Sound:
            continue;
        case platform::av::MediaDecoder::Result::End:
            ended = true;
            return {};
        case platform::av::MediaDecoder::Result::Error:
            ended = true;
            error = decoder->error() != 0 ? decoder->error() : static_cast<int>(Error::DecodeFailed);
            qWarning("Error while get next video frame: %d", error);
            return {};
        }
    }
}

VideoReader::VideoReader(QString const& path, unsigned int position, bool gpu) : d(std::make_unique<Impl>())
{
    d->position = position;
    d->startPosition = position;
    d->gpu = gpu;
    try {
        platform::av::MediaDecoder::Options options;
        options.input = platform::av::MediaDecoder::Input::LocalFile;
        options.video = true;
        options.audio = false;
        options.pixelFormat = platform::media::pixel_format::BGRA;
        d->decoder = std::make_unique<platform::av::MediaDecoder>(path.toStdString(), options);
        d->error = d->decoder->error();
        if (d->error != 0) {
            // A reader is opened at every loop of a movie, so only a failure is logged.
            if (!isOwnFailure(d->error)) {
                VZ_LOG(P7::Warning, vz::log::Channel::Media)
                    << "The movie " << path << " cannot be decoded (error " << d->error << ")";
            }
            d->decoder.reset();
            return;
        }
        if (gpu) {
            // H.264 decodes to 4:2:0 and goes to the GPU in its two planes; anything else as packed 4:2:2.
            d->decoder->setPixelFormat(d->decoder->isH264() ? platform::media::pixel_format::NV12
                                                            : platform::media::pixel_format::UYVY);
        }
        // The decoder turns the pictures upright and tells their upright size.
        d->frameSize = QSize(d->decoder->width(), d->decoder->height());
        d->duration = static_cast<unsigned int>(std::max<std::int64_t>(0, d->decoder->durationUs() / 1000));
        d->url = path;
        if (position > 0 && !d->decoder->seek(std::int64_t(position) * 1000)) {
            if (d->decoder->error() != 0) {
                d->error = d->decoder->error();
                d->decoder.reset();
                return;
            }
            // A file that cannot seek reads from its start; the pictures' times still tell where they are.
            qWarning() << "Cannot seek video file to" << position << "ms";
        }
        d->current = d->readPicture();
        if (!d->current && d->error == 0 && position > 0 && d->decoder->seek(0)) {
            // Nothing at the position: either it lies past the last picture, which is the end as usual, or the
            // file has no picture at all, which the decoder tells as a failure when read from its start.
            d->ended = false;
            d->readPicture();
            d->ended = true;
        }
    } catch (std::bad_alloc const&) {
        d->error = static_cast<int>(Error::OutOfMemory);
        d->current.reset();
        d->decoder.reset();
    } catch (std::exception const& e) {
        qWarning() << "Cannot open video file:" << e.what();
        d->error = static_cast<int>(Error::Unknown);
        d->current.reset();
        d->decoder.reset();
    }
}

VideoReader::~VideoReader() = default;

int VideoReader::error() const
{
    return d->error;
}

QString VideoReader::url() const
{
    return d->url;
}

unsigned int VideoReader::duration() const
{
    return d->duration;
}

QSize VideoReader::frameSize() const
{
    return d->frameSize;
}

unsigned int VideoReader::position() const
{
    return d->position;
}

unsigned int VideoReader::startPosition() const
{
    return d->startPosition;
}

bool VideoReader::isGpu() const
{
    return d->gpu;
}

std::shared_ptr<IVideoSample> VideoReader::readNextSample()
{
    if (d->error != 0 || !d->current) {
        return {};
    }
    std::shared_ptr<CMSampleBufferWrapper> const kept = std::move(d->current);
    std::chrono::milliseconds const start = kept->startTimestamp();
    std::chrono::milliseconds end;
    try {
        d->current = d->readPicture();
    } catch (std::bad_alloc const&) {
        d->error = static_cast<int>(Error::OutOfMemory);
        d->ended = true;
    }
    if (d->current) {
        end = d->current->startTimestamp();
    } else if (d->error != 0) {
        end = start;
    } else {
        end = std::chrono::milliseconds(d->duration);
    }
    // Damaged files have pictures out of order, and a last picture past the duration: such a picture lasts
    // nothing rather than a negative time.
    if (end < start) {
        end = start;
    }
    kept->setEndTime(end);

    std::shared_ptr<IVideoSample> sample;
    try {
        if (d->gpu) {
            sample = std::make_shared<RawFrameSample>();
        } else {
            sample = std::make_shared<ImageSample>(QImage());
        }
    } catch (std::bad_alloc const&) {
        d->error = static_cast<int>(Error::OutOfMemory);
        return {};
    }
    sample->setNativeSample(kept);
    sample->setEndTime(end);
    d->position = static_cast<unsigned int>(std::max<std::int64_t>(0, end.count()));
    return sample;
}

} // namespace core::media::misc::mac
