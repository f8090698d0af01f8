#pragma once

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::main {

class IPropertiesView;

// Decides which editing panel the selection of the live scene gets: it watches the object controller's selection,
// the layer tool selection and the collection's mouse mode, and tells its view. The view owns the presenter and
// outlives it. UI thread only.
class PropertiesWidgetPresenter
{
public:
    // Initialises the view and shows it the panel of the selection there is already.
    PropertiesWidgetPresenter(IPropertiesView* view, core::facade::Facades* core);
    ~PropertiesWidgetPresenter();

    PropertiesWidgetPresenter(PropertiesWidgetPresenter const&) = delete;
    PropertiesWidgetPresenter& operator=(PropertiesWidgetPresenter const&) = delete;

    // Shows or hides the selected overlay object; without one, nothing.
    void enableSelectedObject(bool enabled);
    // Back from an object's panel to the selected layer with its layer settings.
    void selectActiveLayer();
    void showVirtualBackgroundSettings();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::main
