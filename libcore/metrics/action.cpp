#include "libcore/metrics/action.h"

namespace core::metrics {

Action::Action(QString const& name, ActionTrackingType const& type, QString const& category)
    : Action(name, 0, type, category)
{}

Action::Action(QString const& name, int value, ActionTrackingType const& type, QString const& category)
    : m_type(type), m_name(name), m_value(value), m_category(category)
{
    if (m_type == ActionTrackingType::Duration)
        m_startTime = QDateTime::currentDateTime();
}

Action::~Action() = default;

} // namespace core::metrics
