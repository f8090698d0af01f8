/*
 * Ties one slider to the scale of the selected layer's transform. A slider change or a reset goes
 * through writeZoom, which reads the transform from the Layers facade, changes it and writes it
 * back; the facade's transform reports and a change of selection set the slider. The facade holds
 * a factor and the slider a percentage, so values are converted on the way in and out.
 */
#include "ui/video/ballooned/zoom.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/video/ballooned/balloon_looks.h"
#include "ui/video/ballooned/edited_layer.h"
#include "ui/video/ballooned/number_edit_slider.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointF>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace ui::video::ballooned {

namespace {

using common::types::DPIX;
using common::types::DPIY;

// The slider counts the zoom factor in percent.
int zoomPercentOf(float scale)
{
    // Rounded, because a float can fall just short of its percentage: 1.15f times 100 is about
    // 114.999998, which a plain cast would cut to 114, while lround gives 115.
    return static_cast<int>(std::lround(double(scale) * 100.0));
}

} // namespace

class Zoom::Impl : public WidgetImplBase
{
public:
    Impl(Zoom* owner, core::facade::Facades* core);

    void retranslateUI() override;
    void updateTheme() override;

    Zoom* const owner;
    core::facade::Facades* const core;
    controls::PlainText* title = nullptr;
    controls::IconedButton* reset = nullptr;
    NumberEditSlider* zoom = nullptr;
    // Follows the selection; its ID is copied into the field below by onCurrentLayerChanged.
    EditedLayer edited;
    // The Layers facade's ID of the layer edited; 0 while there is none.
    int layer = 0;

private:
    void onCurrentLayerChanged();
    // The layer's transform with the zoom changed, written back; nothing without a layer.
    void writeZoom(float scale, std::optional<QPointF> const& position);
};

Zoom::Impl::Impl(Zoom* owner, core::facade::Facades* core) : owner(owner), core(core), edited(core)
{
    owner->setFixedWidth(DPIX(300));
    title = new controls::PlainText(owner);
    title->setAlignment(Qt::AlignVCenter);
    reset = new controls::IconedButton(QStringLiteral("common_reset"), owner);
    // Has no parent until the layout below takes it in and makes it a child of the owner.
    zoom = new NumberEditSlider();
    // In percent, so the slider covers factors from 1.0 to 4.0.
    zoom->setRange(100, 400);

    auto* const layout = new QVBoxLayout(owner);
    layout->setContentsMargins(DPIX(16), DPIY(16), DPIX(16), DPIY(16));
    layout->setSpacing(DPIY(16));
    auto* const header = new QHBoxLayout();
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(DPIX(16));
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch();
    header->addWidget(reset);
    layout->addLayout(header);
    layout->addWidget(zoom);

    // The reset also puts the position back to 0.5, 0.5, which a move of the slider leaves alone.
    connect(reset, &controls::IconedButton::clicked, this, [this] { writeZoom(1.0f, QPointF(0.5, 0.5)); });
    // Queued: the write runs after the slider has finished its own handling and takes the value it
    // has by then. 250 on the slider is written as 2.5.
    connect(
        zoom, &NumberEditSlider::valueChanged, this, [this] { writeZoom(float(zoom->value()) / 100.0f, std::nullopt); },
        Qt::QueuedConnection);
    // At once: the slider follows the layer within the change that moved it.
    if (core)
        connect(&core->layers(), &core::facade::Layers::transformChanged, this,
                [this](int layerId, core::facade::LayerTransformInfo const& transform) {
                    if (layerId == layer && layer != 0)
                        zoom->setValue(zoomPercentOf(transform.scale));
                });

    // A base class constructor cannot reach these overrides, so the first look and texts are set
    // here, once the controls exist.
    updateTheme();
    retranslateUI();
    connect(&edited, &EditedLayer::changed, this, &Impl::onCurrentLayerChanged);
    onCurrentLayerChanged();
}

// Without a layer the slider keeps what it showed.
void Zoom::Impl::onCurrentLayerChanged()
{
    // Stored before the lookup, which uses it, and before later reports are compared with it.
    layer = edited.id();
    std::optional<core::facade::LayerInfo> const info = layer != 0 ? core->layers().layer(layer) : std::nullopt;
    if (info)
        zoom->setValue(zoomPercentOf(info->transform.scale));
}

void Zoom::Impl::writeZoom(float scale, std::optional<QPointF> const& position)
{
    std::optional<core::facade::LayerInfo> const info = layer != 0 ? core->layers().layer(layer) : std::nullopt;
    if (!info)
        return;
    // A copy of the whole transform is changed and written back, so the flips, the scale mode and,
    // without a given position, the position too keep what the facade held.
    core::facade::LayerTransformInfo transform = info->transform;
    transform.scale = scale;
    if (position)
        transform.position = *position;
    core->layers().setTransform(layer, transform);
}

void Zoom::Impl::retranslateUI()
{
    title->setText(QCoreApplication::translate("SettingsDialog", "Zoom"));
    zoom->setTitle(QCoreApplication::translate("SettingsDialog", "Zoom"));
}

void Zoom::Impl::updateTheme()
{
    // Without a theme the fonts and colours stay as they were.
    std::shared_ptr<common::theme::Theme> const theme = currentTheme();
    if (!theme)
        return;
    QFont const font = titleFontOf(*theme);
    QColor const color = titleColorOf(*theme);
    title->setFont(font);
    title->setTextColor(color);
    zoom->setTitleFont(font);
    zoom->setTitleColor(color);
}

Zoom::Zoom(core::facade::Facades* core) : QWidget(nullptr), d(nullptr)
{
    // d is still null while Impl's constructor runs, so nothing called from there may go through
    // d.
    d = new Impl(this, core);
}

Zoom::~Zoom()
{
    // Ends the connections to Impl before QWidget's destructor deletes the slider and buttons.
    delete d;
}

} // namespace ui::video::ballooned

#include "moc_zoom.cpp"
