/*
 * Turns the construction and destruction of an object into usage records in ActionStorage.
 * Invocations and maxima are written by the constructor, durations by the destructor, and both
 * first ask the feature manager whether telemetry is off.
 */
#include "libcore/metrics/action.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/metrics/action_storage.h"

namespace core::metrics {

namespace {

bool isTelemetryDisabled()
{
    return feature::manager()->isTelemetryDisabled();
}

} // namespace

// The value is 0 here, so a Maximum built this way never replaces a stored one.
Action::Action(QString const& name, ActionTrackingType const& type, QString const& category)
    : Action(name, 0, type, category)
{}

Action::Action(QString const& name, int value, ActionTrackingType const& type, QString const& category)
    : m_type(type), m_name(name), m_value(value), m_category(category)
{
    // Taken even with telemetry off, because the destructor asks again and needs a start time if
    // recording is then allowed.
    if (m_type == ActionTrackingType::Duration)
        m_startTime = QDateTime::currentDateTime();
    if (isTelemetryDisabled())
        return;
    switch (m_type) {
    case ActionTrackingType::Invoke:
        ActionStorage::invoke(m_category, m_name, QDateTime::currentDateTime());
        break;
    case ActionTrackingType::Maximum:
        ActionStorage::maximum(m_category, m_name, m_value);
        break;
    case ActionTrackingType::Duration:
        break;
    }
}

// Implicitly noexcept: a failure while recording ends the program rather than leave a destructor.
Action::~Action()
{
    if (m_type == ActionTrackingType::Duration && !isTelemetryDisabled())
        ActionStorage::duration(m_category, m_name, m_startTime, QDateTime::currentDateTime());
}

} // namespace core::metrics
