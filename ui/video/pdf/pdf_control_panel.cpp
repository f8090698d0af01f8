/*
 * Lets the user page through the bound document and shows where they are. A click goes through
 * step() to the facade, and refreshLabel() then reads the page and the count back, so the panel
 * keeps no page number of its own. Page changes made elsewhere reach the same refreshLabel()
 * through the queued connection that setDocument() makes.
 */
#include "ui/video/pdf/pdf_control_panel.h"

#include "core/facade/layers.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/video/layer_controls/label.h"
#include "ui/video/pdf/page_panel_style.h"

#include <QHBoxLayout>
#include <QPointer>

namespace ui::video::pdf {

class ControlPanel::Impl : public QObject
{
public:
    explicit Impl(ControlPanel* panel)
        : panel(panel), previous(makePanelButton(previousIcon, panel)), label(new ui::video::Label(panel)),
          next(makePanelButton(nextIcon, panel))
    {
        label->setFixedHeight(ui::common::types::DPIY(24));
        auto* const layout = new QHBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(ui::common::types::DPIX(4));
        layout->addWidget(previous);
        layout->addWidget(label);
        layout->addWidget(next);
        connect(previous, &ui::controls::IconedButton::clicked, this, [this] { step(-1); });
        connect(next, &ui::controls::IconedButton::clicked, this, [this] { step(1); });
    }

    void step(int pages)
    {
        if (!layers || !layerId)
            return;
        // Only the sign counts: one call moves one page, whatever the number.
        if (pages < 0)
            layers->previousPage(layerId);
        else
            layers->nextPage(layerId);
        // The facade answers the page asked for until the document has drawn it.
        refreshLabel();
    }

    void refreshLabel()
    {
        if (!layers || !layerId)
            return;
        std::optional<int> const count = layers->pageCount(layerId);
        std::optional<int> const page = layers->currentPage(layerId);
        // When either number is missing, the counter keeps its last text.
        if (!count || !page)
            return;
        // The facade counts pages from 0: page 1 of 12 reads "2/12".
        label->setText(QStringLiteral("%1/%2").arg(*page + 1).arg(*count));
        // The resize this causes is what makes the PDF control centre the panel again.
        panel->adjustSize();
    }

    ControlPanel* const panel;
    ui::controls::IconedButton* const previous;
    ui::video::Label* const label;
    ui::controls::IconedButton* const next;
    QPointer<core::facade::Layers> layers;
    int layerId = 0;
    QMetaObject::Connection pages;
};

ControlPanel::ControlPanel(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {}

ControlPanel::~ControlPanel() = default;

void ControlPanel::setDocument(core::facade::Layers* layers, int layerId)
{
    // The old connection goes first; otherwise each new binding would add another refresh per page
    // change. On the first call the handle is empty and this does nothing.
    QObject::disconnect(d->pages);
    d->layers = layers;
    d->layerId = layers ? layerId : 0;
    if (!d->layerId)
        return;
    d->pages = connect(
        layers, &core::facade::Layers::currentPageChanged, d.get(),
        [this](int changed, int) {
            if (changed == d->layerId)
                d->refreshLabel();
        },
        Qt::QueuedConnection);
    d->refreshLabel();
}

} // namespace ui::video::pdf

#include "moc_pdf_control_panel.cpp"
