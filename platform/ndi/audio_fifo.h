#pragma once

// The sound a receiver has got and not yet handed out, at the sender's rate and channel count, and the
// resampling that hands it out at the rate and channel count a caller asks for, one block at a time.
//
// The caller pulls at its own steady pace (the mixer's); the sender pushes in network bursts. The queue starts
// handing out once it holds a block plus a small cushion, gives silence for what it lacks when it runs dry (and
// fills its cushion again before it plays on), and drops the oldest sound when it holds more than it should, so
// the delay stays small whatever the two clocks do. Not thread-safe: the receiver guards it.

#include <cstddef>
#include <vector>

namespace platform::ndi {

class AudioFifo
{
public:
    // Cushion kept in the queue against network jitter, and the most it keeps before dropping the oldest.
    static constexpr double CushionSeconds = 0.03;
    static constexpr double MaxDelaySeconds = 0.2;
    static constexpr double MaxQueuedSeconds = 1.0;

    // `planar`: channel c's samples at planar + c * samples. A new rate or channel count starts afresh.
    void push(int rate, int channels, int samples, float const* planar);
    // Exactly `samples` frames at `rate` and `channels` into `planar` (channel c at planar + c * samples).
    void pull(int rate, int channels, int samples, float* planar);

    // Frames queued now, at the sender's rate.
    std::size_t queued() const;
    int rate() const { return m_rate; }

private:
    void drop(std::size_t frames);

    int m_rate = 0;
    int m_channels = 0;
    std::vector<std::vector<float>> m_data;
    std::size_t m_start = 0;
    double m_phase = 0;
    bool m_primed = false;
};

} // namespace platform::ndi
