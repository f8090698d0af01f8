#pragma once

#include <QObject>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::main {

class IScenesView;
struct VideoBoxState;

// The scenes page's logic: it follows the collection's scene being edited and whether that scene is live or still
// empty, and hands the view a new state only when one of these changed; it shows the properties panel while the
// object controller edits.
class ScenesWidgetPresenter : public QObject
{
    Q_OBJECT

public:
    // The view is not owned and must outlive the presenter.
    ScenesWidgetPresenter(IScenesView* view, core::facade::Facades* core);
    ~ScenesWidgetPresenter() override;

    // Ends the object controller's edit mode.
    void stopEditing();
    // The object controller's selected layer leaves the selected box, when there is one.
    void removeSelectedLayer();

    // The state last handed to the view.
    VideoBoxState const& lastState() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::main
