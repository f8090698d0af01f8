#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QIODevice>

#include <functional>
#include <memory>

class QTextStream;

namespace core::media::microphone {

// A write-only device that takes captured bytes in the input format and hands them to the data callback in the
// output format: unchanged when both formats are equal, otherwise converted (type, channel count and rate) into one
// reused buffer that only grows. Only 16-bit signed and 32-bit float little-endian samples, 1 or 2 channels and
// rates from 8000 Hz are taken.
class Receiver : public QIODevice
{
    Q_OBJECT

public:
    using DataCallback = std::function<qint64(char const* data, qint64 size)>;

    explicit Receiver(QObject* parent = nullptr);
    ~Receiver() override;

    bool isSupportedFormat(QAudioFormat const& format) const;
    bool setInputFormat(QAudioFormat const& format);
    bool setOutputFormat(QAudioFormat const& format);
    QAudioFormat inputFormat() const;
    QAudioFormat outputFormat() const;
    void setDataCallback(DataCallback callback);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(char const* data, qint64 size) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The engine's own format, which both of the receiver's formats start as and captures are asked for: 2 channels,
// 44100 Hz, 32-bit float, little-endian, "audio/pcm".
QAudioFormat engineFormat();

} // namespace core::media::microphone

// The formats as the logs write them, e.g.
// QAudioFormat(44100Hz, 32bit, channelCount=2, sampleType=Float, byteOrder=LittleEndian, codec=audio/pcm).
QTextStream& operator<<(QTextStream& stream, QAudioFormat::Endian endian);
QTextStream& operator<<(QTextStream& stream, QAudioFormat::SampleType type);
QTextStream& operator<<(QTextStream& stream, QAudioFormat const& format);
