/*
 * Keeps a map from tool id to maker function, which widget creation looks up and calls. A
 * registration swaps its maker in and puts the earlier one back when destroyed, so nested
 * registrations for one id must end in reverse order.
 */
#include "ui/tools/widget_factory.h"

#include <QWidget>

#include <map>
#include <utility>

namespace ui::tools {

namespace {

std::map<WidgetId, WidgetFactory::Maker>& makers()
{
    static std::map<WidgetId, WidgetFactory::Maker> registered;
    return registered;
}

} // namespace

QWidget* WidgetFactory::createWidget(WidgetId id, core::facade::Facades* facades)
{
    auto const found = makers().find(id);
    if (found == makers().end() || !found->second)
        return nullptr;
    return found->second(facades);
}

WidgetFactory::Registration::Registration(WidgetId id, Maker maker) : m_id(id)
{
    // For an unknown id this creates an empty slot, so m_previous stays empty and the destructor
    // erases the entry.
    Maker& slot = makers()[id];
    m_previous = std::exchange(slot, std::move(maker));
}

WidgetFactory::Registration::~Registration()
{
    if (m_previous)
        makers()[m_id] = std::move(m_previous);
    else
        makers().erase(m_id);
}

} // namespace ui::tools
