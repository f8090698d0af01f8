/*
 * Implements the reply timer on a QTimer that lives in the thread that made it.
 */
#include "libcore/media/video_call/reply_timer.h"

#include <QTimer>

namespace core::media::video_call {

namespace {

class QtReplyTimer final : public IReplyTimer
{
public:
    void start(int milliseconds, std::function<void()> onTimeout) override
    {
        // Drops the callback of an earlier start; otherwise a restarted timer would run the old
        // and the new one at each timeout.
        QObject::disconnect(&timer_, nullptr, nullptr, nullptr);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(onTimeout));
        timer_.start(milliseconds);
    }
    void stop() override { timer_.stop(); }

private:
    QTimer timer_;
};

} // namespace

std::unique_ptr<IReplyTimer> makeQtReplyTimer()
{
    return std::make_unique<QtReplyTimer>();
}

} // namespace core::media::video_call
