/*
 * Routes the NAL units of each buffer by type: slices are copied into a list, and parameter sets
 * are held until a pair can make a format and a session. The list goes to the session as one
 * sample when a new picture or a unit of another type arrives, or at the end of the buffer while
 * pictures are not known to span buffers. Decoded images return through output, which adds the
 * times and hands them to the callback. Gathered slices are flushed before a new parameter set is
 * stored, because they belong to the format in force until then.
 */
#include "libcore/media/decoder/h264_decoder.h"

#include "libcore/media/cm_sample_buffer_wrapper.h"
#include "libcore/media/decoder/callback.h"
#include "libcore/media/decoder/h264_nal_buffers.h"
#include "libcore/media/image_sample.h"
#include "platform/codec/h264_decoder.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/sample_buffer.h"

#include <QByteArray>
#include <QDebug>

#include <utility>
#include <vector>

namespace core::media::decoder {

namespace {

namespace codec = platform::codec;
namespace pm = platform::media;

namespace h264_error {
constexpr int unhandledUnit = 1;
constexpr int invalidFormat = 2;
constexpr int noSession = 4;
constexpr int notConfigured = 5;
constexpr int decodeRefused = 6;
} // namespace h264_error

// The length field that our sample buffers put before each unit.
constexpr int kNalLengthSize = 4;

} // namespace

struct H264Decoder::Impl
{
    Callback* callback = nullptr;
    std::shared_ptr<codec::H264FormatDescription const> format;
    // Exists only while format is set: configure sets the format first, and bad data drops both
    // together. Its output handler points back to this Impl.
    std::unique_ptr<codec::H264DecompressionSession> session;
    // Each set waits here for its partner; configure empties both once it has tried them.
    QByteArray sequenceParameterSet;
    QByteArray pictureParameterSet;

    void dropSession()
    {
        if (session) {
            session->invalidate();
            session.reset();
        }
    }

    // Called after each parameter set and does nothing until both are there. An attempt uses the
    // pair up whether or not it is valid, so sets of different attempts are never mixed.
    void configure()
    {
        if (sequenceParameterSet.isEmpty() || pictureParameterSet.isEmpty()) {
            return;
        }
        codec::DecoderStatus status = codec::DecoderStatus::Ok;
        auto next = codec::H264FormatDescription::create(
            reinterpret_cast<std::uint8_t const*>(sequenceParameterSet.constData()),
            std::size_t(sequenceParameterSet.size()),
            reinterpret_cast<std::uint8_t const*>(pictureParameterSet.constData()),
            std::size_t(pictureParameterSet.size()), kNalLengthSize, &status);
        sequenceParameterSet.clear();
        pictureParameterSet.clear();
        if (!next) {
            qDebug().noquote() << "H.264 decoder failure:" << QString::fromStdString(codec::decoderStatusText(status));
            callback->onError(h264_error::invalidFormat);
            return;
        }
        // Streams commonly repeat their parameter sets before key frames. An equal pair keeps the
        // running session, and with it the reference pictures that later slices need.
        if (format && format->equals(*next)) {
            return;
        }
        qDebug() << "H.264 Decoder: Stream Format Changed.";
        // The format is stored before createSession, which reads it, and the receiver learns of it
        // before any frame of the new session.
        format = std::move(next);
        callback->formatChanged(format->videoFormat());
        createSession();
    }

    void createSession()
    {
        dropSession();
        codec::DecoderStatus status = codec::DecoderStatus::Ok;
        session = codec::H264DecompressionSession::create(
            format, pm::pixel_format::BGRA, true,
            [this](codec::DecoderStatus result, codec::DecodeInfo info, pm::PixelBuffer* image,
                   pm::MediaTime presentationTime,
                   pm::MediaTime duration) { output(result, info, image, presentationTime, duration); },
            &status);
        if (!session) {
            qDebug().noquote() << "H.264 Decoder: Failed to create decompression session, status:"
                               << QString::fromStdString(codec::decoderStatusText(status));
            callback->onError(h264_error::noSession);
        }
    }

    // The slices of the picture being gathered, copied, and the time of its first one.
    std::vector<QByteArray> slices;
    unsigned long sliceTime = 0;
    // Set once a picture's slices were seen to come in separate buffers: from then on a picture is decoded when
    // the next one begins, not at the end of each buffer.
    bool gatherAcrossBuffers = false;

    // Adds one slice to the current picture, first decoding the gathered one if this slice begins
    // another. With a second byte of 0x88 (1000 1000) the top bit is set, so a picture starts;
    // 0x42 (0100 0010) begins with the code 010, macroblock 1, and continues the picture.
    void addSlice(unsigned char const* nal, unsigned long size, unsigned long timestamp, bool firstInBuffer)
    {
        // A slice whose first macroblock is 0 (the exp-Golomb code "1" as the header's first bit) starts a picture.
        bool const startsPicture = size > 1 && (nal[1] & 0x80) != 0;
        if (startsPicture) {
            decodeSlices();
        } else if (firstInBuffer && slices.empty() && !gatherAcrossBuffers && session) {
            // A continuing slice that opens a buffer while the list is empty means that the start
            // of its picture was already decoded at the end of the previous buffer. Example:
            // buffer 1 brings slice A1, decoded at once; buffer 2 brings A2, which sets the flag
            // and waits until B1 begins.
            qDebug() << "H.264 Decoder: the slices of a picture come in separate buffers; each picture is decoded"
                        " once the next one begins.";
            gatherAcrossBuffers = true;
        }
        // The first slice dates the whole picture; timestamps of later slices are ignored.
        if (slices.empty()) {
            sliceTime = timestamp;
        }
        // The copy is needed because the unit points into the caller's buffer, while a gathered
        // slice may wait for a later decompress call.
        slices.emplace_back(reinterpret_cast<char const*>(nal), int(size));
    }

    // At the end of a buffer: its picture is whole unless pictures are known to span buffers.
    void endOfBuffer()
    {
        if (!gatherAcrossBuffers) {
            decodeSlices();
        }
    }

    void decodeSlices()
    {
        if (slices.empty()) {
            return;
        }
        // The list is emptied before anything can fail, so no exit leaves old slices to mix with
        // the next picture. The local run keeps the bytes alive while units points into them.
        std::vector<QByteArray> const run = std::move(slices);
        slices.clear();
        if (!session) {
            qDebug() << "H.264 Decoder: Frame skiped becose decoder didn't configure.";
            callback->onError(h264_error::notConfigured);
            return;
        }
        std::vector<std::pair<unsigned char const*, unsigned long>> units;
        units.reserve(run.size());
        for (QByteArray const& slice : run) {
            units.emplace_back(reinterpret_cast<unsigned char const*>(slice.constData()),
                               static_cast<unsigned long>(slice.size()));
        }
        pm::Ref<pm::SampleBuffer> sample;
        try {
            sample = pm::Ref<pm::SampleBuffer>::adopt(createH264AvccBuffer(units, format.get(), sliceTime));
        } catch (std::exception const& failure) {
            // A sample that cannot be built costs this picture only; it is logged and not reported
            // through onError.
            qDebug().noquote() << "H.264 Decoder: " << failure.what();
            return;
        }
        decodeSample(*sample.get());
    }

    void decodeSample(pm::SampleBuffer const& sample)
    {
        codec::DecoderStatus const status = session->decodeFrame(sample);
        // The format must go along with the session: otherwise configure would find the next,
        // identical pair unchanged and return without making a session. Until that pair arrives,
        // pictures end in notConfigured. Other failures keep the session.
        if (status == codec::DecoderStatus::BadData || status == codec::DecoderStatus::Malfunction) {
            format.reset();
            dropSession();
        }
        if (status != codec::DecoderStatus::Ok) {
            qDebug().noquote() << "H.264 decoder failure:" << QString::fromStdString(codec::decoderStatusText(status));
            callback->onError(h264_error::decodeRefused);
        }
    }

    // Receives the session's result for a picture. A failed status is only logged here; onError is
    // raised in decodeSample from what decodeFrame returns.
    void output(codec::DecoderStatus status, codec::DecodeInfo info, pm::PixelBuffer* image,
                pm::MediaTime presentationTime, pm::MediaTime duration)
    {
        if (status != codec::DecoderStatus::Ok) {
            qDebug().noquote() << "Failed to decompress frame. Status:" << int(status)
                               << QString::fromStdString(codec::decoderStatusText(status));
            return;
        }
        if (info.frameDropped || !image) {
            return;
        }
        std::shared_ptr<CMSampleBufferWrapper> wrapper;
        try {
            auto sample =
                pm::Ref<pm::SampleBuffer>::adopt(pm::SampleBuffer::createForPixelBuffer(image, presentationTime));
            wrapper = std::make_shared<CMSampleBufferWrapper>(sample.get());
        } catch (std::exception const& failure) {
            qDebug().noquote() << "H.264 Decoder: " << failure.what();
            return;
        }
        // The duration is brought to milliseconds: 3600 at a scale of 90000 becomes 40, so the
        // frame ends 40 ms after its start. An invalid duration makes the end equal to the start.
        pm::MediaTime const length = pm::convertScale(duration, 1000);
        wrapper->setEndTime(wrapper->startTimestamp() + std::chrono::milliseconds(length.isValid() ? length.value : 0));
        auto frame = std::make_shared<ImageSample>();
        frame->setNativeSample(wrapper);
        callback->videoDecoded(frame);
    }
};

H264Decoder::H264Decoder(Callback* callback) : d(std::make_unique<Impl>())
{
    d->callback = callback;
}

H264Decoder::~H264Decoder()
{
    // Done while Impl is still whole, since the session's output handler uses it.
    d->dropSession();
}

void H264Decoder::decompress(unsigned char const* data, unsigned int size, unsigned long timestamp)
{
    // The only test of the callback; Impl calls it unchecked.
    if (!d->callback) {
        return;
    }
    AnnexBBufferReader reader(data, size);
    unsigned char const* nal = nullptr;
    unsigned long nalSize = 0;
    bool first = true;
    while (reader.findNextNalu(&nal, &nalSize)) {
        // True for the first unit found, even an empty one. A slice behind a parameter set in the
        // same buffer therefore does not count as opening the buffer.
        bool const firstInBuffer = std::exchange(first, false);
        if (nalSize == 0) {
            // A start code right after another: nothing to decode, nothing wrong.
            continue;
        }
        // The low five bits give the type: 0x65 yields 5, an IDR slice, and 0x67 yields 7, a
        // sequence parameter set.
        switch (nal[0] & 0x1f) {
        case nal_type::nonIdrSlice:
        case nal_type::idrSlice:
            d->addSlice(nal, nalSize, timestamp, firstInBuffer);
            break;
        case nal_type::sequenceParameterSet:
            d->decodeSlices();
            d->sequenceParameterSet = QByteArray(reinterpret_cast<char const*>(nal), int(nalSize));
            d->configure();
            break;
        case nal_type::pictureParameterSet:
            d->decodeSlices();
            d->pictureParameterSet = QByteArray(reinterpret_cast<char const*>(nal), int(nalSize));
            d->configure();
            break;
        default:
            // Any other unit also ends the gathered picture, so its slices are decoded before the
            // report.
            d->decodeSlices();
            d->callback->onError(h264_error::unhandledUnit);
            break;
        }
    }
    d->endOfBuffer();
    // Bytes remain when no start code was found, or when the buffer ends in a bare start code,
    // which leaves 4.
    if (reader.remainedBytes() > 0) {
        d->callback->onError(h264_error::unhandledUnit);
    }
}

} // namespace core::media::decoder
