#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace core::metrics {

enum class ActionTrackingType : std::int32_t
{
    Invoke = 0,
    Duration = 1,
    Maximum = 2,
};

// One usage action, recorded into the metrics store by building it: an invocation or a maximum at once, a duration
// for the lifetime of the object. Nothing is recorded while the build has telemetry switched off. Any thread.
class Action
{
public:
    Action(QString const& name, ActionTrackingType const& type, QString const& category);
    Action(QString const& name, int value, ActionTrackingType const& type, QString const& category);
    // A duration action records the time from its construction to now.
    ~Action();

    Action(Action const&) = delete;
    Action& operator=(Action const&) = delete;

    ActionTrackingType trackingType() const { return m_type; }
    QString const& name() const { return m_name; }
    int value() const { return m_value; }
    QString const& category() const { return m_category; }
    // Null except for a duration action.
    QDateTime const& startTime() const { return m_startTime; }

private:
    ActionTrackingType m_type;
    QString m_name;
    int m_value = 0;
    QString m_category;
    QDateTime m_startTime;
};

} // namespace core::metrics
