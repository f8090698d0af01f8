#pragma once

#include "libcore/video/source/duration_source.h"

#include <QString>

#include <functional>
#include <memory>

class QPainter;

namespace core::media::p2p {
class Client;
}

namespace core::video::source::info {
class PocketStageInfo;
}

namespace core::video::source {

// A phone or tablet streaming into a layer over the phone link: a client of the device's hub (shared with any
// other layer of the same device), its latest picture through the device's crop, its sound, and over the layer
// the connection's failure and the countdown to the next attempt. After a failure the source reconnects by itself
// 10 seconds later, at most three times in a row.
//
// Threads: construction, the handlers and drawForUser on the UI thread; draw and currentFrame on the video thread;
// readAudio on the mixer's thread. The client guards its own frame, state and sound.
class PocketStage : public DurationSource
{
    Q_OBJECT

public:
    // The wait before an automatic reconnection, and how many are made in a row.
    static constexpr int kReconnectDelayMs = 10000;
    static constexpr int kMaxReconnects = 3;

    // The reconnect wait, replaceable so that tests run it without waiting.
    class Timer
    {
    public:
        virtual ~Timer() = default;
        virtual void start(int ms) = 0;
        virtual void stop() = 0;
        virtual bool isActive() const = 0;
        virtual int remainingMs() const = 0;
        // Called once the wait has run out.
        std::function<void()> onTimeout;
    };

    PocketStage(ICore* core, QSharedPointer<info::PocketStageInfo> const& info, int id);
    // timer null: a QTimer of the UI thread.
    PocketStage(ICore* core, QSharedPointer<info::PocketStageInfo> const& info, int id, std::unique_ptr<Timer> timer);
    ~PocketStage() override;

    // Ready while the phone's pictures come, loading while it connects or before the first picture, else failed.
    int state() const override;
    void play() override;
    void pause() override;
    void draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect) override;
    // The failure and the countdown, or the loading animation while reconnecting.
    void drawForUser(QPainter* painter, QRectF const& rect) override;
    void readAudio(float* buffer, unsigned int frames) override;
    bool hasAudio() const override;
    // Null unless the phone's pictures come without a failure.
    std::shared_ptr<media::IVideoSample> currentFrame() const override;
    QRectF croppedRect() const override;
    void setCroppedRect(QRectF const& rect) override;
    bool isCroppedAtHubLevel() const override;
    bool canDraw() const;

    // The text drawn over the layer: the failure's text and, while the wait runs, "Reconnect in N...".
    QString userMessage() const;
    // The text of a failure code; empty for no failure or an unknown code.
    static QString errorText(int errorCode);
    // The client's; null when the phone link could not make one.
    media::p2p::Client* client() const;
    int reconnectAttempts() const;

    // A reconnection by the user: the automatic attempts count from 0 again.
    void restart(bool automatic);

private slots:
    void onSourceActiveChanged(bool active);
    void onDidFail();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::source
