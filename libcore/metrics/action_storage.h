#pragma once

#include <QDateTime>
#include <QString>

namespace Json {
class Value;
}

namespace core::metrics {

// The recorded usage actions, under "metrics/application/actions" of the metrics store, one object per kind
// ("invokes", "maximum", "duration") with one object per category below it. The objects on the way are found or
// made on every call. Each record reads the stored value and writes it back under one lock of this class, so that
// two threads recording the same action both count; the lock comes before the store's own.
class ActionStorage
{
public:
    // Appends the time, written "yyyy-MM-dd hh:mm:ss", to the action's list of invocations.
    static void invoke(QString const& category, QString const& name, QDateTime const& time);
    // Stores the value when it is greater than the one stored (0 when none is).
    static void maximum(QString const& category, QString const& name, int value);
    // Appends the span in whole seconds, with its start time; a span below one second stores nothing.
    static void duration(QString const& category, QString const& name, QDateTime const& start, QDateTime const& end);

    // The "actions" member of the report: per kind that holds anything, per category, what was recorded.
    static Json::Value generateJson();
    // Everything recorded so far.
    static void deleteMetricsData();

    // While one lives, the records of every thread go to the metrics store in one transaction, committed when the
    // outermost one on the thread that made it ends: a run that ends many sources at once (an import replacing
    // the scenes) writes their spans in one commit rather than a few commits each.
    class Batch
    {
    public:
        Batch();
        ~Batch();
        Batch(Batch const&) = delete;
        Batch& operator=(Batch const&) = delete;

    private:
        bool m_open = false;
    };

private:
    struct Impl;
};

} // namespace core::metrics
