#pragma once

#include <QIODevice>
#include <QSharedPointer>

#include <vector>

namespace core::audio {
class IStream;
}

namespace core::audio::output {

// What the playback device reads: one block of the stream, 882 stereo frames as 16-bit signed samples (3528
// bytes), per call, converted from the stream's floats. This conversion is the only clipping between the mix and
// the speakers.
class IODevice : public QIODevice
{
    Q_OBJECT

public:
    static constexpr unsigned int kBlockFrames = 882;
    static constexpr qint64 kBlockBytes = kBlockFrames * 2 * 2;

    IODevice(QSharedPointer<core::audio::IStream> const& stream, QObject* parent);
    ~IODevice() override;

    // Offered less than one block: 0, and the stream is not read (so the engine does not advance). Otherwise one
    // read of 882 frames from the stream, and 3528 bytes written, however much room there is.
    qint64 readData(char* data, qint64 maxSize) override;
    // Playback only: what is written is dropped.
    qint64 writeData(char const* data, qint64 maxSize) override;

private:
    QSharedPointer<core::audio::IStream> m_stream;
    // Made once: a read allocates nothing.
    std::vector<float> m_buffer;
};

} // namespace core::audio::output
