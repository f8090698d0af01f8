#pragma once

#include "ui/tools/widget_id.h"

#include <QWidget>

namespace core::facade {
class Facades;
enum class SelectedKind;
} // namespace core::facade

namespace ui::tools {

// Shows the tool widget of the overlay object selected in the scenes: on every change of the selection it drops the
// widget it shows and asks WidgetFactory for the one of the new object's tool. Without facades it shows nothing.
class BoxObjectsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit BoxObjectsWidget(core::facade::Facades* facades);
    ~BoxObjectsWidget() override;

    // The tool widget shown now; null when there is none.
    QWidget* toolWidget() const;

    // The tool of an overlay object's kind; noWidget for an effect stack and whatever is no overlay object.
    static WidgetId toolOf(core::facade::SelectedKind kind);

private:
    class Impl;
    Impl* d;
};

} // namespace ui::tools
