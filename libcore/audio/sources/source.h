#pragma once

#include "libcore/audio/i_stream.h"
#include "libcore/audio/player/source_info.h"

#include <QSharedPointer>
#include <QString>

#include <atomic>
#include <memory>

namespace core::media::misc::mac {
class AudioTrack;
}

namespace core::audio::source {

// The playable form of a playlist item. The player makes one on the UI thread and drives it from there; the mix
// reads it on its own thread through readAudio.
class Source : public core::audio::IStream
{
public:
    // The values of state().
    enum State : int
    {
        NotReady = 0,
        Ready = 1,
        Failed = 2,
    };

    ~Source() override;

    Type type() const;
    // The item's identifier; -1 for no source.
    int id() const;

    void readAudio(float* buffer, unsigned int frames) override = 0;
    virtual int state() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual bool isPaused() const = 0;
    virtual unsigned int duration() const = 0;
    // A fraction of the duration, 0 to 1.
    virtual void setPosition(float position) = 0;
    virtual float position() const = 0;

protected:
    Source(Type type, int identifier);

private:
    Type const m_type;
    int const m_id;
};

// What the player holds while nothing is active: ready, paused, silent.
class NoSource : public Source
{
public:
    NoSource();

    void readAudio(float* buffer, unsigned int frames) override;
    int state() const override;
    void play() override;
    void pause() override;
    bool isPaused() const override;
    unsigned int duration() const override;
    void setPosition(float position) override;
    float position() const override;
};

// Radio links are kept in the list like files, but nothing plays them: the source reports failure at once, so that
// the player marks the item and moves on.
class Radio : public Source
{
public:
    Radio(QString const& url, int identifier);

    void readAudio(float* buffer, unsigned int frames) override;
    int state() const override;
    void play() override;
    void pause() override;
    bool isPaused() const override;
    unsigned int duration() const override;
    void setPosition(float position) override;
    float position() const override;

private:
    QString const m_url;
};

// A local audio file, decoded in the background from its start into stereo at 44100 Hz. Not ready while the
// decoder is being made, failed when it could not be made.
class File : public Source
{
public:
    File(QString const& path, int identifier);
    ~File() override;

    // Paused: silence. Otherwise the frames the decoder has buffered, and silence for the rest.
    void readAudio(float* buffer, unsigned int frames) override;
    int state() const override;
    void play() override;
    void pause() override;
    bool isPaused() const override;
    unsigned int duration() const override;
    // Nothing while the duration is unknown (0) and for not a number; outside 0 to 1 the nearer end.
    void setPosition(float position) override;
    // 0 while the duration is unknown.
    float position() const override;

private:
    // Set by the UI thread, read by the mix.
    std::atomic<bool> m_paused{false};
    std::unique_ptr<core::media::misc::mac::AudioTrack> const m_track;
};

// A Radio for a radio item, a File for a file item, each with the item's identifier. Throws std::runtime_error
// ("Source type is not supported.") for any other item.
QSharedPointer<Source> create(QSharedPointer<Info const> info);

} // namespace core::audio::source
