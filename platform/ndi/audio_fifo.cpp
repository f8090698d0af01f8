/*
 * Queues pushed samples in one vector per channel and reads them back by linear interpolation at
 * the caller's rate. All channels share one read position: m_start counts the whole frames already
 * used, m_phase the fraction of a frame beyond them. push() trims the queue to its upper limit,
 * while pull() decides through m_primed whether to play or to wait, and moves the position on
 * after each block.
 */
#include "platform/ndi/audio_fifo.h"

#include <algorithm>
#include <cmath>

namespace platform::ndi {

void AudioFifo::push(int rate, int channels, int samples, float const* planar)
{
    if (rate <= 0 || channels <= 0 || samples <= 0) {
        return;
    }
    if (rate != m_rate || channels != m_channels) {
        m_rate = rate;
        m_channels = channels;
        m_data.assign(std::size_t(channels), {});
        m_start = 0;
        m_phase = 0;
        m_primed = false;
    }
    for (int c = 0; c < channels; ++c) {
        float const* from = planar + std::size_t(c) * std::size_t(samples);
        m_data[std::size_t(c)].insert(m_data[std::size_t(c)].end(), from, from + samples);
    }
    std::size_t const limit = std::size_t(MaxQueuedSeconds * rate);
    if (queued() > limit) {
        drop(queued() - limit);
    }
}

// The first channel speaks for all of them, since push() appends equally to each.
std::size_t AudioFifo::queued() const
{
    return m_data.empty() ? 0 : m_data.front().size() - m_start;
}

void AudioFifo::drop(std::size_t frames)
{
    m_start += std::min(frames, queued());
    // Move the rest to the front now and then rather than on every block.
    if (m_start >= 65536 || queued() == 0) {
        for (auto& channel : m_data) {
            channel.erase(channel.begin(), channel.begin() + std::ptrdiff_t(m_start));
        }
        m_start = 0;
    }
}

void AudioFifo::pull(int rate, int channels, int samples, float* planar)
{
    if (channels <= 0 || samples <= 0) {
        return;
    }
    std::fill(planar, planar + std::size_t(channels) * std::size_t(samples), 0.0f);
    if (m_rate <= 0 || rate <= 0) {
        return;
    }
    // Source frames per output frame. With a source at 24000 and a caller at 48000 the step is
    // 0.5, so 3 samples from phase 0 read positions 0, 0.5 and 1; `end` is 1.5 and `need` is 3.
    double const step = double(m_rate) / double(rate);
    double const end = m_phase + double(samples) * step;
    // One more frame than the last position, for the interpolation.
    std::size_t const need = std::size_t(std::ceil(end)) + 1;
    std::size_t const cushion = std::size_t(CushionSeconds * m_rate);
    std::size_t available = queued();
    if (!m_primed) {
        if (available < need + cushion) {
            return;
        }
        m_primed = true;
    }
    // At 48000 on both sides, a block of 480 from phase 0 needs 481 frames and the cushion is
    // 1440: playing starts at 1921 queued, and above 10081 the queue is cut back to 1921.
    std::size_t const most = need + std::size_t(MaxDelaySeconds * m_rate);
    if (available > most) {
        drop(available - need - cushion);
        available = queued();
    }

    for (int c = 0; c < channels; ++c) {
        // A mono source feeds every channel; a channel the source lacks stays silent.
        int const from = m_channels == 1 ? 0 : c;
        if (from >= m_channels) {
            continue;
        }
        float const* source = m_data[std::size_t(from)].data() + m_start;
        float* target = planar + std::size_t(c) * std::size_t(samples);
        for (int i = 0; i < samples; ++i) {
            double const position = m_phase + double(i) * step;
            auto const index = std::size_t(position);
            double const fraction = position - double(index);
            if (index + 1 >= available) {
                break;
            }
            target[i] = float(source[index] * (1.0 - fraction) + source[index + 1] * fraction);
        }
    }

    if (available < need) {
        // Ran dry: what there was went out, the rest of the block is silence; gather a cushion again.
        drop(available);
        m_phase = 0;
        m_primed = false;
        return;
    }
    // Whole frames leave the queue and the fraction carries over, so blocks join without a jump.
    // An `end` of 1.5 drops 1 frame and leaves a phase of 0.5.
    auto const consumed = std::size_t(end);
    m_phase = end - double(consumed);
    drop(consumed);
}

} // namespace platform::ndi
