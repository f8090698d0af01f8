#pragma once

#include "ui/tools/widget_id.h"

#include <functional>

class QWidget;

namespace core::facade {
class Facades;
}

namespace ui::tools {

// The one place that turns a tool id into the tool's widget, for the panels that gather tool widgets by id (the
// favourites, the host of the selected overlay object's tool). The program registers no tool with it, so it
// yields no widget: callers take null as "no widget for this tool". A registration lasts as long as its object.
//
// Interface thread only.
class WidgetFactory
{
public:
    // Makes a new widget for the tool, owned by the caller, or null.
    using Maker = std::function<QWidget*(core::facade::Facades*)>;

    // Null for every tool no maker is registered for, and whenever the maker gives null.
    static QWidget* createWidget(WidgetId id, core::facade::Facades* facades);

    // While it lives, the maker answers for the tool in place of whatever answered before, which answers again
    // once it is gone.
    class Registration
    {
    public:
        Registration(WidgetId id, Maker maker);
        ~Registration();
        Registration(Registration const&) = delete;
        Registration& operator=(Registration const&) = delete;

    private:
        WidgetId const m_id;
        Maker m_previous;
    };
};

} // namespace ui::tools
