#pragma once

// The calls' waits and clock as the test runs them: time passes only in advance(), which fires every wait that
// falls due on the way, in order.

#include "libcore/media/video_call/factory.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace call_test {

class SteppedTime
{
public:
    using Clock = std::chrono::steady_clock;

    class Timer : public core::media::video_call::IReplyTimer
    {
    public:
        explicit Timer(SteppedTime* owner) : owner_(owner) { owner_->timers_.push_back(this); }
        ~Timer() override
        {
            auto& timers = owner_->timers_;
            timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
        }
        void start(int milliseconds, std::function<void()> onTimeout) override
        {
            period = std::chrono::milliseconds(milliseconds);
            due = owner_->now_ + period;
            running = true;
            this->onTimeout = std::move(onTimeout);
        }
        void stop() override { running = false; }

        std::chrono::milliseconds period{0};
        Clock::time_point due;
        bool running = false;
        std::function<void()> onTimeout;

    private:
        SteppedTime* owner_;
    };

    core::media::video_call::Timing timing()
    {
        return {
            [this]() -> std::unique_ptr<core::media::video_call::IReplyTimer> { return std::make_unique<Timer>(this); },
            [this] { return now_; }};
    }

    void advance(std::chrono::milliseconds step)
    {
        Clock::time_point const target = now_ + step;
        for (;;) {
            Timer* next = nullptr;
            for (Timer* const timer : timers_)
                if (timer->running && timer->due <= target && (!next || timer->due < next->due))
                    next = timer;
            if (!next)
                break;
            now_ = next->due;
            next->due += next->period;
            // The timeout may delete its own timer.
            std::function<void()> const onTimeout = next->onTimeout;
            if (onTimeout)
                onTimeout();
        }
        now_ = target;
    }

    // How many waits of that length run.
    int running(int milliseconds) const
    {
        return int(std::count_if(timers_.begin(), timers_.end(), [&](Timer const* timer) {
            return timer->running && timer->period == std::chrono::milliseconds(milliseconds);
        }));
    }

private:
    Clock::time_point now_ = Clock::time_point(std::chrono::hours(1000));
    std::vector<Timer*> timers_;
};

} // namespace call_test
