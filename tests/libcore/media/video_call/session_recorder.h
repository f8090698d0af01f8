/*
 * Builds, as JSON, the pushes and replies the tests feed to a session, and keeps what the session
 * reports back. A signalling command is first turned into compact text and then placed as a string
 * inside a channel push. The recorder's callbacks take one mutex, because frames arrive on other
 * threads than the test's. The timers share the state of the object that made them, so a test
 * reads and fires them from there, without waiting.
 */
#pragma once

// What every test of the video-call session uses: the texts the peer sends, a client of the session that records
// what it is told, and reply timers the test fires itself.

#include "libcore/media/video_call/session.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace call_test {

namespace video_call = core::media::video_call;

inline QString const kChannel = QStringLiteral("call-chan-1");
inline QString const kPeer = QStringLiteral("u7");
inline QString const kTurnSecret = QStringLiteral("TURN-SECRET-9f3");

// The default leaves data an empty object, which for create_video_call means a success that names
// no channel.
inline QJsonObject success(QJsonValue const& data = QJsonObject())
{
    return {{"status", "success"}, {"data", data}};
}

inline QJsonObject rule(QString const& command, QJsonObject const& result)
{
    return {{"command", command}, {"result", result}};
}

inline QString compact(QJsonObject const& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

inline QString commandText(QString const& type, QJsonObject const& data)
{
    return compact({{"type", type}, {"data", data}});
}

// An undefined version leaves the key out, while a null one would be written as null. The tests
// expect a Ready without the key to negotiate version 0.
inline QString readyText(QJsonValue const& version, QString const& device = QStringLiteral("b-device"))
{
    QJsonObject data{{"device_id", device}};
    if (!version.isUndefined())
        data.insert("version", version);
    return commandText("Ready", data);
}

// The push of a message another member sent on the channel.
inline QJsonObject channelMessage(QString const& text, QString const& from = kPeer, QString const& channel = kChannel)
{
    // The message is a JSON string, not an object, so the receiver has to parse a second time to
    // reach the command.
    return {{"command", "channel_message"},
            {"data", QJsonObject{{"id", ""},
                                 {"time", "2026-06-01T10:00:00Z"},
                                 {"message", text},
                                 {"channel", channel},
                                 {"from", QJsonObject{{"user_id", from}}}}}};
}

// Here user_id sits directly in data, unlike in a channel message, where it is inside from.
inline QJsonObject channelLeft(QString const& reason, QString const& user = kPeer)
{
    return {{"command", "channel_left"},
            {"data", QJsonObject{{"channel", kChannel}, {"user_id", user}, {"reason", reason}}}};
}

// What the session tells its client; the frames come on the transport's threads.
class RecordingClient : public video_call::ISessionClient
{
public:
    void setState(int state) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        states.push_back(state);
    }
    void setStatusCode(int code) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        codes.push_back(code);
    }
    // The callback runs with the mutex held, so it must not call statesSoFar() or codesSoFar():
    // std::mutex is not recursive.
    void onVideoFrame(PocketStageVideoFrame const* frame) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++pictures;
        width = frame->width;
        height = frame->height;
        if (onPicture)
            onPicture(frame);
    }
    // Keeps the first channel of the interleaved samples: 480 frames of 2 channels read indices 0,
    // 2 up to 958 and add 480 entries, so audioRate entries make one second.
    void onAudioFrame(float const* samples, unsigned frames, unsigned channels, unsigned sampleRate) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        audioChannels = channels;
        audioRate = sampleRate;
        for (unsigned i = 0; i < frames; ++i)
            sound.push_back(samples[i * channels]);
    }

    // Returns a copy, so the caller can compare it without holding the lock.
    std::vector<int> statesSoFar()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return states;
    }
    std::vector<int> codesSoFar()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return codes;
    }

    std::mutex mutex;
    std::vector<int> states;
    std::vector<int> codes;
    int pictures = 0;
    int width = 0;
    int height = 0;
    unsigned audioChannels = 0;
    unsigned audioRate = 0;
    std::vector<float> sound;
    // Called under the mutex with each picture.
    std::function<void(PocketStageVideoFrame const*)> onPicture;
};

// Reply timers that expire only when the test says so.
class ManualTimers
{
public:
    // Holds nothing but a pointer to its owner, which must outlive it. Two live timers would
    // overwrite each other's period and callback.
    class Timer : public video_call::IReplyTimer
    {
    public:
        explicit Timer(ManualTimers* owner) : owner_(owner) {}
        void start(int milliseconds, std::function<void()> onTimeout) override
        {
            owner_->period = milliseconds;
            owner_->running = true;
            owner_->onTimeout = std::move(onTimeout);
        }
        // The callback stays stored, so expire() has to check running as well.
        void stop() override { owner_->running = false; }
        // Drops the callback, so a later expire() cannot call into a session that is gone.
        ~Timer() override
        {
            owner_->running = false;
            owner_->onTimeout = nullptr;
        }

    private:
        ManualTimers* owner_;
    };

    video_call::ReplyTimerFactory factory()
    {
        return [this] {
            ++made;
            return std::make_unique<Timer>(this);
        };
    }
    // One period passes: a running timer expires.
    void expire()
    {
        // Leaves running set, so unless the callback stops the timer, the next call fires it
        // again.
        if (running && onTimeout)
            onTimeout();
    }

    int made = 0;
    int period = 0;
    bool running = false;
    std::function<void()> onTimeout;
};

} // namespace call_test
