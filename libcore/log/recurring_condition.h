#pragma once

namespace P7 {

// A condition that comes back again and again while it lasts (a playback device that keeps standing still, a peer
// that keeps failing), so that the log says it once when it starts and once when it is over, with how often it came
// and the largest figure it had, instead of a record at each occurrence.
//
//     if (lag.occurred(now, late))
//         VZ_LOG(P7::Warning, vz::log::Channel::Audio) << "... behind by " << late << " ms";
//     ...
//     if (lag.endedBy(now))
//         VZ_LOG(P7::Info, vz::log::Channel::Audio) << "... gone after " << lag.count() << " ... the largest " <<
//         lag.largest();
//
// The times are milliseconds of one steady clock of the caller's choice. Not thread-safe: one owner calls it.
class RecurringCondition
{
public:
    // The condition is over once it has not come back for quietMs.
    explicit RecurringCondition(long long quietMs) : m_quietMs(quietMs) {}

    // Notes one occurrence at nowMs with its figure. True when it starts the condition: the caller says so.
    bool occurred(long long nowMs, long long figure)
    {
        bool const starts = !m_active;
        if (starts) {
            m_active = true;
            m_count = 0;
            m_largest = figure;
        }
        ++m_count;
        if (figure > m_largest)
            m_largest = figure;
        m_last = nowMs;
        return starts;
    }

    // True once, at the first call that finds the condition quiet for quietMs since its last occurrence: the caller
    // says that it is over, with count() and largest(), which keep their values until the next occurrence.
    bool endedBy(long long nowMs)
    {
        if (!m_active || nowMs - m_last < m_quietMs)
            return false;
        m_active = false;
        return true;
    }

    bool active() const { return m_active; }
    // The occurrences of the condition, the current one or the one that ended last.
    long long count() const { return m_count; }
    long long largest() const { return m_largest; }

private:
    long long m_quietMs;
    bool m_active = false;
    long long m_count = 0;
    long long m_largest = 0;
    long long m_last = 0;
};

} // namespace P7
