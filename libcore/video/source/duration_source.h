#pragma once

#include "libcore/video/source/source.h"

#include <cstdint>
#include <functional>

namespace core::video::source::info {
class DurationInfo;
}

namespace core::video::source {

// The base of the kinds shown for a set time: play and pause, and a position that runs from 0 to 1 over the
// descriptor's duration and stops at 1. What happens at the end is the player's decision. UI thread only.
class DurationSource : public Source
{
    Q_OBJECT

public:
    // A monotonic count of milliseconds.
    using Clock = std::function<std::int64_t()>;

    DurationSource(ICore* core, QSharedPointer<info::DurationInfo> info, int id);
    ~DurationSource() override;

    void play() override;
    void pause() override;
    bool isPaused() const override;
    // The descriptor's duration, read on every call; negative durations count as 0 and durations beyond the
    // 32-bit range of milliseconds as its largest value.
    unsigned int duration() const override;
    // Stored as given, not clamped.
    void setPosition(float position) override;
    float position() const override;

    // Measures play time with this clock from now on instead of the steady clock.
    void setClock(Clock clock);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::source
