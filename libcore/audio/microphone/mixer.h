#pragma once

#include "libcore/audio/i_stream.h"
#include "libcore/audio/microphone/i_mixer.h"

#include <memory>

namespace core::audio::microphone {

// The noise suppressor of the microphone mix: one speex preprocessor per channel, each fed its own channel, so
// that the suppression of one side never leaks the other side's sound into it. The preprocessors are made on the
// first block, for its size, and made afresh when the block size changes. Audio thread only.
class NoiseSuppressor
{
public:
    NoiseSuppressor();
    ~NoiseSuppressor();
    NoiseSuppressor(NoiseSuppressor const&) = delete;
    NoiseSuppressor& operator=(NoiseSuppressor const&) = delete;

    // Suppresses the noise of the interleaved stereo block in place; level is the attenuation of noise in dB,
    // from 0 (none) down to -50 (the strongest the settings allow).
    void process(float* block, unsigned int frames, int level);
    // Frees the preprocessors; the next process() starts with new ones, which learn the noise anew.
    void reset();
    bool isActive() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The microphones the user has chosen and their sum. The set is kept in the settings object "audio" under the root
// and started again on the next run; on the very first run the default capture device is added. readAudio runs on
// the audio thread, everything else on the UI thread.
class Mixer : public IMixer, public core::audio::IStream
{
    Q_OBJECT

public:
    // Loads the stored set and starts capturing it; microphoneAdded is emitted for each before this returns.
    Mixer();
    // Ends every capture.
    ~Mixer() override;

    QStringList enumerateAvailableMicrophones() const override;
    QList<QSharedPointer<IMicrophone>> microphones() const override;
    bool exists(QString const& name) const override;
    QSharedPointer<IMicrophone> microphoneInterface(QString const& name) override;
    void add(QString const& name) override;
    void remove(QString const& name) override;
    void removeAll() override;

    // The sum of all microphones, without clipping, noise-suppressed when the audio settings say so.
    void readAudio(float* buffer, unsigned int frames) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::audio::microphone
