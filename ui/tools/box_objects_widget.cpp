/*
 * Fills a plain panel with the tool widget that fits the selected object. On a selectionChanged
 * report it drops the present widget, reads the selection from the facade, maps its kind to a tool
 * id and lets the factory build the widget, which then joins the layout.
 */
#include "ui/tools/box_objects_widget.h"

#include "core/facade/facades.h"
#include "core/facade/objects.h"
#include "ui/tools/widget_factory.h"

#include <QPointer>
#include <QVBoxLayout>

namespace ui::tools {

using core::facade::SelectedKind;

class BoxObjectsWidget::Impl : public QObject
{
public:
    Impl(BoxObjectsWidget* host, core::facade::Facades* facades) : host(host), facades(facades)
    {
        layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        if (facades)
            connect(&facades->objects(), &core::facade::Objects::selectionChanged, this, &Impl::onObjectSelected);
    }

    void onObjectSelected()
    {
        if (QWidget* const shown = toolWidget) {
            layout->removeWidget(shown);
            shown->hide();
            // Deferred, as the change of selection may have come from a handler inside this very
            // widget.
            shown->deleteLater();
        }
        // Cleared by hand, because the guard would name the old widget until its deferred deletion
        // and toolWidget() would return it with nothing selected.
        toolWidget = nullptr;
        core::facade::Selection const selection = facades->objects().selection();
        if (selection.objectId == 0)
            return;
        QWidget* const made = WidgetFactory::createWidget(BoxObjectsWidget::toolOf(selection.kind), facades);
        toolWidget = made;
        // A null result leaves the panel empty until the next change of the selection.
        if (made) {
            made->setParent(host);
            layout->addWidget(made);
            made->show();
        }
    }

    BoxObjectsWidget* const host;
    core::facade::Facades* const facades;
    // Guarded: the widget may go on its own (a tool panel that deletes itself when its object goes).
    QPointer<QWidget> toolWidget;
    QVBoxLayout* layout = nullptr;
};

BoxObjectsWidget::BoxObjectsWidget(core::facade::Facades* facades) : QWidget(nullptr), d(new Impl(this, facades)) {}

BoxObjectsWidget::~BoxObjectsWidget()
{
    // Ends the facade connection, whose receiver is the private object, before the base class
    // deletes the child widgets.
    delete d;
}

QWidget* BoxObjectsWidget::toolWidget() const
{
    return d->toolWidget;
}

WidgetId BoxObjectsWidget::toolOf(SelectedKind kind)
{
    switch (kind) {
    case SelectedKind::Text:
        return WidgetId::textTool;
    case SelectedKind::Time:
        return WidgetId::timeTool;
    case SelectedKind::Drawing:
        return WidgetId::drawTool;
    case SelectedKind::LowerThird:
        return WidgetId::titleTool;
    default:
        break;
    }
    return WidgetId::noWidget;
}

} // namespace ui::tools

#include "moc_box_objects_widget.cpp"
