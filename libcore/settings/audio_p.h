#pragma once

#include "libcore/data_storing/app_settings_object.h"

#include <QObject>
#include <QString>

#include <atomic>

namespace core::settings {

class Audio;

// The state of core::settings::Audio and its binding to the store object "audio".
class AudioImpl : public QObject, private core::AppSettingsObject
{
    Q_OBJECT

public:
    explicit AudioImpl(Audio* q);
    ~AudioImpl() override;

    // The microphone mix reads these two on the audio thread.
    std::atomic<bool> noiseSuppressorEnabled{false};
    std::atomic<signed char> noiseSuppressorValue{0};
    bool soundMuted = false;
    QString playbackDevice;
    float playbackVolume = 1.0f;
    bool listenMicrophones = false;
    bool listenAudioPlaylist = true;
    bool listenLiveVideoSource = true;

    // The group's object in the settings store, for the setters' writes.
    core::AppSettingsObject& storeObject() { return *this; }

private:
    void loadFromSettings() override;
    bool saveToSettings(bool full) override;
};

} // namespace core::settings
