#include "ui/video/presentation/presentation_control_panel.h"

#include "core/facade/layers.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/video/layer_controls/label.h"
#include "ui/video/pdf/page_panel_style.h"

#include <QHBoxLayout>
#include <QPointer>

namespace ui::video::presentation {

class ControlPanel::Impl : public QObject
{
public:
    explicit Impl(ControlPanel* panel)
        : panel(panel), playPause(ui::video::pdf::makePanelButton(ui::video::pdf::playPauseIcon, panel)),
          previous(ui::video::pdf::makePanelButton(ui::video::pdf::previousIcon, panel)),
          next(ui::video::pdf::makePanelButton(ui::video::pdf::nextIcon, panel)), label(new ui::video::Label(panel))
    {
        label->setFixedHeight(ui::common::types::DPIY(24));
        auto* const layout = new QHBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(previous);
        layout->addSpacing(ui::common::types::DPIX(4));
        layout->addWidget(playPause);
        layout->addSpacing(ui::common::types::DPIX(4));
        layout->addWidget(next);
        layout->addSpacing(ui::common::types::DPIX(8));
        layout->addWidget(label);
        connect(playPause, &ui::controls::IconedButton::clicked, this, [this] { togglePlay(); });
        connect(previous, &ui::controls::IconedButton::clicked, this, [this] {
            if (layers && layerId)
                layers->previousSlide(layerId);
        });
        connect(next, &ui::controls::IconedButton::clicked, this, [this] {
            if (layers && layerId)
                layers->nextSlide(layerId);
        });
    }

    void togglePlay()
    {
        if (!layers || !layerId)
            return;
        if (playPause->activatedStateId() != 0) {
            layers->stopSlideshow(layerId);
            playPause->activateState(0);
        } else {
            layers->startSlideshow(layerId);
            playPause->activateState(1);
        }
    }

    void refreshLabel()
    {
        auto const view = layers && layerId ? layers->presentationView(layerId) : std::nullopt;
        if (!view)
            return;
        label->setText(QStringLiteral("%1/%2").arg(view->currentSlide + 1).arg(view->slideCount));
        panel->adjustSize();
    }

    ControlPanel* const panel;
    ui::controls::IconedButton* const playPause;
    ui::controls::IconedButton* const previous;
    ui::controls::IconedButton* const next;
    ui::video::Label* const label;
    QPointer<core::facade::Layers> layers;
    int layerId = 0;
    QMetaObject::Connection slides;
    QMetaObject::Connection made;
};

ControlPanel::ControlPanel(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {}

ControlPanel::~ControlPanel() = default;

void ControlPanel::setPresentation(core::facade::Layers* layers, int layerId)
{
    QObject::disconnect(d->slides);
    QObject::disconnect(d->made);
    d->layers = layers;
    d->layerId = layers ? layerId : 0;
    if (!d->layerId)
        return;
    d->slides = connect(
        layers, &core::facade::Layers::currentSlideChanged, d.get(),
        [this](int changed, int) {
            if (changed == d->layerId)
                d->refreshLabel();
        },
        Qt::QueuedConnection);
    // The slides are counted once they are made: a presentation still converting has none.
    d->made = connect(
        layers, &core::facade::Layers::presentationStateChanged, d.get(),
        [this](int changed, int) {
            if (changed == d->layerId)
                d->refreshLabel();
        },
        Qt::QueuedConnection);
    d->refreshLabel();
}

} // namespace ui::video::presentation

#include "moc_presentation_control_panel.cpp"
