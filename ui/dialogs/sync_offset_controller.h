#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace core::facade {
class Cameras;
}

namespace ui::dialogs6 {

// The single-shot timer that spaces the stores of a slider drag. The program's own runs on Qt's timers; a test
// hands in one it fires itself.
class ThrottleTimer
{
public:
    virtual ~ThrottleTimer() = default;
    virtual void start(int milliseconds) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // Called when a started timer runs out.
    void setTimeout(std::function<void()> timeout) { m_timeout = std::move(timeout); }

protected:
    void timedOut()
    {
        if (m_timeout)
            m_timeout();
    }

private:
    std::function<void()> m_timeout;
};

// A camera's sync offset: a slider that delays the camera's video by 0 to 2000 ms in steps of 10 ms, and the value
// in milliseconds beside it. A drag stores its first value at once, then at most one value per 600 ms, and always
// its last one, also when the control goes away first. A delay changed elsewhere is shown while no store is
// spaced out.
//
// Made without the cameras' facade (null), it shows 0 ms and stores nothing.
class SyncOffsetController : public QWidget
{
    Q_OBJECT

public:
    SyncOffsetController(core::facade::Cameras* cameras, QString const& cameraName, QWidget* parent = nullptr);
    SyncOffsetController(core::facade::Cameras* cameras, QString const& cameraName,
                         std::unique_ptr<ThrottleTimer> throttle, QWidget* parent = nullptr);
    ~SyncOffsetController() override;

    // The spacing of the stores of one drag.
    static constexpr int throttleMs = 600;

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs6
