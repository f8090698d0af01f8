/*
 * Converts captured audio between two PCM formats on its way to a callback. Bytes written to the
 * QIODevice arrive in writeData, which passes them through when the formats match, or else
 * converts them into a reused buffer. Formats are checked when set and can change only while the
 * device is closed, so writeData relies on them without checking again. Running frame totals keep
 * the converted rate exact over many writes. The stream operators at the end print formats for the
 * logs.
 */
#include "libcore/media/microphones/mac/receiver.h"

#include "libcore/audio/helpers.h"

#include <QTextStream>

#include <cstdint>

namespace core::media::microphone {

namespace {

bool isFloatFormat(QAudioFormat const& format)
{
    return format.sampleType() == QAudioFormat::Float;
}

// The byte pointers are simply reinterpreted, so the caller has to pick the types that match the
// formats. The frame counts may differ, in which case the helper has to change the rate as well as
// the type and channel count.
template <typename Destination, typename Source>
void convertFrames(char* destination, unsigned int destinationFrames, unsigned int destinationChannels,
                   char const* source, unsigned int sourceFrames, unsigned int sourceChannels)
{
    core::audio::helpers::convert(reinterpret_cast<Destination*>(destination), destinationFrames, destinationChannels,
                                  reinterpret_cast<Source const*>(source), sourceFrames, sourceChannels);
}

} // namespace

struct Receiver::Impl
{
    explicit Impl(Receiver* owner) : owner(owner) {}

    Receiver* owner;
    QAudioFormat inputFormat = engineFormat();
    QAudioFormat outputFormat = engineFormat();
    // Whether the two are the same, settled when one is set rather than compared for every block.
    bool sameFormats = true;
    DataCallback callback;
    QByteArray conversion;
    // Frames taken in and handed on since the formats were last set. Each write hands on as many frames as the
    // whole run so far calls for: rounding each write alone would drift (a 1024-frame write at 48000 Hz is 940.8
    // frames at 44100 Hz, and 940 of them run 851 ppm fast).
    std::uint64_t framesIn = 0;
    // Between writes this equals framesIn * output rate / input rate, rounded down. Both totals go
    // back to zero with a new format, because the old ones were counted at another ratio.
    std::uint64_t framesOut = 0;
};

Receiver::Receiver(QObject* parent) : QIODevice(parent), d(std::make_unique<Impl>(this)) {}

Receiver::~Receiver() = default;

bool Receiver::isSupportedFormat(QAudioFormat const& format) const
{
    // An open device supports nothing, which is how the setters refuse a change while data may be
    // flowing.
    if (isOpen() || format.byteOrder() != QAudioFormat::LittleEndian) {
        return false;
    }
    if (format.channelCount() != 1 && format.channelCount() != 2) {
        return false;
    }
    if (format.sampleRate() < 8000) {
        return false;
    }
    // The size is checked along with the type because writeData later looks only at whether a
    // format is float and takes anything else as 16-bit.
    bool const float32 = format.sampleType() == QAudioFormat::Float && format.sampleSize() == 32;
    bool const signed16 = format.sampleType() == QAudioFormat::SignedInt && format.sampleSize() == 16;
    return float32 || signed16;
}

bool Receiver::setInputFormat(QAudioFormat const& format)
{
    // Setting the current format again succeeds even on an open device and leaves the running
    // totals alone.
    if (format == d->inputFormat) {
        return true;
    }
    if (!isSupportedFormat(format)) {
        return false;
    }
    d->inputFormat = format;
    d->sameFormats = d->inputFormat == d->outputFormat;
    d->framesIn = d->framesOut = 0;
    return true;
}

bool Receiver::setOutputFormat(QAudioFormat const& format)
{
    if (format == d->outputFormat) {
        return true;
    }
    if (!isSupportedFormat(format)) {
        return false;
    }
    d->outputFormat = format;
    d->sameFormats = d->inputFormat == d->outputFormat;
    d->framesIn = d->framesOut = 0;
    return true;
}

QAudioFormat Receiver::inputFormat() const
{
    return d->inputFormat;
}

QAudioFormat Receiver::outputFormat() const
{
    return d->outputFormat;
}

void Receiver::setDataCallback(DataCallback callback)
{
    d->callback = std::move(callback);
}

// Nothing can be read back; the data leaves through the callback alone.
qint64 Receiver::readData(char*, qint64)
{
    return 0;
}

qint64 Receiver::writeData(char const* data, qint64 size)
{
    // Without a callback the data is dropped but reported as written, and the frame totals do not
    // move.
    if (!d->callback) {
        return size;
    }
    if (d->sameFormats) {
        return d->callback(data, size);
    }
    QAudioFormat const& in = d->inputFormat;
    QAudioFormat const& out = d->outputFormat;
    auto const inChannels = unsigned(in.channelCount());
    auto const outChannels = unsigned(out.channelCount());
    // Bytes to frames: 8192 bytes of 32-bit stereo are 8192 / 2 / 4 = 1024 frames. A trailing
    // partial frame is dropped by the division.
    auto const frames = unsigned(size / in.channelCount() / (in.sampleSize() / 8));
    d->framesIn += frames;
    // With 1024-frame writes from 48000 to 44100 Hz, due is 940, then 1881, then 2822, so the
    // writes hand on 940, 941 and 941 frames. A very short write can come to 0 frames, and the
    // callback then gets a size of 0.
    std::uint64_t const due = d->framesIn * std::uint64_t(out.sampleRate()) / std::uint64_t(in.sampleRate());
    auto const outFrames = unsigned(due - d->framesOut);
    d->framesOut = due;
    qint64 const outBytes = qint64(out.sampleSize() / 8) * outChannels * outFrames;
    // The buffer may be larger than this write needs, so outBytes, not its size, goes to the
    // callback.
    if (d->conversion.size() < outBytes) {
        d->conversion.resize(int(outBytes));
    }
    char* buffer = d->conversion.data();
    if (isFloatFormat(out)) {
        if (isFloatFormat(in)) {
            convertFrames<float, float>(buffer, outFrames, outChannels, data, frames, inChannels);
        } else {
            convertFrames<float, short>(buffer, outFrames, outChannels, data, frames, inChannels);
        }
    } else if (isFloatFormat(in)) {
        convertFrames<short, float>(buffer, outFrames, outChannels, data, frames, inChannels);
    } else {
        convertFrames<short, short>(buffer, outFrames, outChannels, data, frames, inChannels);
    }
    return d->callback(buffer, outBytes);
}

QAudioFormat engineFormat()
{
    QAudioFormat format;
    format.setChannelCount(2);
    format.setSampleRate(44100);
    format.setSampleSize(32);
    format.setSampleType(QAudioFormat::Float);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    return format;
}

} // namespace core::media::microphone

// These operators are global, like QAudioFormat itself, so argument-dependent lookup finds them
// from inside the core namespaces too. A value outside the enum prints nothing.
QTextStream& operator<<(QTextStream& stream, QAudioFormat::Endian endian)
{
    switch (endian) {
    case QAudioFormat::BigEndian:
        return stream << "BigEndian";
    case QAudioFormat::LittleEndian:
        return stream << "LittleEndian";
    }
    return stream;
}

QTextStream& operator<<(QTextStream& stream, QAudioFormat::SampleType type)
{
    switch (type) {
    case QAudioFormat::SignedInt:
        return stream << "SignedInt";
    case QAudioFormat::UnSignedInt:
        return stream << "UnSignedInt";
    case QAudioFormat::Float:
        return stream << "Float";
    default:
        return stream << "Unknown";
    }
}

QTextStream& operator<<(QTextStream& stream, QAudioFormat const& format)
{
    return stream << "QAudioFormat(" << format.sampleRate() << "Hz, " << format.sampleSize()
                  << "bit, channelCount=" << format.channelCount() << ", sampleType=" << format.sampleType()
                  << ", byteOrder=" << format.byteOrder() << ", codec=" << format.codec() << ")";
}

#include "moc_receiver.cpp"
