#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace core {
class Core;
}

namespace core::metrics {

// The running time the usage report is scheduled by, and the single-shot timer of the next check. The collector
// asks nothing else of time, so that a stand-in can play a day in an instant.
class ICollectorClock
{
public:
    virtual ~ICollectorClock() = default;

    // Milliseconds since the clock was last (re)started.
    virtual std::int64_t elapsed() const = 0;
    virtual void restart() = 0;
    // Calls `check` once after the delay, on the thread that scheduled it; replaces a check still pending.
    virtual void schedule(std::chrono::milliseconds delay, std::function<void()> check) = 0;
};

// Reports the usage once per 24 hours of running time: builds the report from the recorded actions and the metric
// collectors, deletes the recorded actions, and posts the report to the statistics host (a general setting; none
// set, none posted). The running time carries over from one run to the next in the metrics store. A report of a
// period in which the time zone changed is not posted. With telemetry switched off in the build nothing is ever
// posted, while the schedule goes on emptying the store. UI thread.
class Collector : public QObject
{
    Q_OBJECT

public:
    // The root must outlive the collector. Without a clock, a monotonic clock and a Qt timer.
    explicit Collector(Core* core, std::unique_ptr<ICollectorClock> clock = nullptr);
    // Stores the running time counted so far.
    ~Collector() override;

public slots:
    void onTimeout();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// Posts one report as the form field "data" to "/stats_mac.php" of the host; the answer is not looked at and a
// failed post is not repeated. Blocks for the length of the request; any thread.
void sendDataToServer(QString const& report, QString const& statisticsHost);

} // namespace core::metrics
