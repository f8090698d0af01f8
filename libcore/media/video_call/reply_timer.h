#pragma once

#include <functional>
#include <memory>

namespace core::media::video_call {

// The wait of a call for its peer's answer. The session's default runs on a QTimer of the UI thread; a test hands
// in a timer it fires itself, so that no test waits for the wall clock.
class IReplyTimer
{
public:
    virtual ~IReplyTimer() = default;
    // (Re)starts the timer: onTimeout runs on the UI thread every period until stop().
    virtual void start(int milliseconds, std::function<void()> onTimeout) = 0;
    virtual void stop() = 0;
};

using ReplyTimerFactory = std::function<std::unique_ptr<IReplyTimer>()>;

// A repeating QTimer of the calling thread.
std::unique_ptr<IReplyTimer> makeQtReplyTimer();

} // namespace core::media::video_call
