/*
 * Builds the controls for the selected layer's placement and keeps them in step with the Layers
 * facade in both directions. The ID of the edited layer sits in one field, refreshed when the
 * selection changes, and the handlers test it before they write or show anything. A control's
 * signal leads to a facade call, and the facade's report sets the control that shows the value.
 * The scale mode and the reset read the whole transform, change a copy and write it back, while
 * radius, opacity, turns and flips have facade calls of their own.
 */
#include "ui/video/ballooned/transform.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "libcore/settings/types/source_type.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/helpers/crop.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/tools/layer_settings/viewmodel.h"
#include "ui/video/ballooned/balloon_looks.h"
#include "ui/video/ballooned/edited_layer.h"
#include "ui/video/ballooned/number_edit_slider.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QSize>
#include <QSizePolicy>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace ui::video::ballooned {

namespace {

using common::types::DPIX;
using common::types::DPIY;
using controls::FlatButton;

// The sizes are unscaled: 66 by the given height goes through considerDpi together. The button has
// no parent yet; it gets one when the row that holds it is added to the owner's layout.
FlatButton* turnButton(QString const& icon, FlatButton::Style style, FlatButton::RoundingType rounding, int height)
{
    auto* const button = new FlatButton(icon, 0, QString(), nullptr, style);
    button->setRoundingType(rounding);
    button->setFixedSize(helpers::considerDpi(QSize(66, height)));
    return button;
}

} // namespace

// Holds the controls, the edited layer's ID and the wiring between them. The controls end up as
// children of the owner widget, so Qt deletes them with that widget and not with this object.
class Transform::Impl : public WidgetImplBase
{
public:
    Impl(Transform* owner, core::facade::Facades* core);

    void retranslateUI() override;
    void updateTheme() override;

    void onCurrentLayerChanged();

    Transform* const owner;
    core::facade::Facades* const core;
    controls::PlainText* title = nullptr;
    controls::IconedButton* reset = nullptr;
    controls::ComboBox* scaleMode = nullptr;
    FlatButton* crop = nullptr;
    NumberEditSlider* cornerRadius = nullptr;
    NumberEditSlider* opacity = nullptr;
    FlatButton* rotateLeft = nullptr;
    FlatButton* rotateRight = nullptr;
    FlatButton* flipHorizontal = nullptr;
    FlatButton* flipVertical = nullptr;
    // Tells which layer is selected and signals a change. onCurrentLayerChanged copies its ID into
    // the field below, so the two agree once that handler has run.
    EditedLayer edited;
    // The Layers facade's ID of the layer edited; 0 while there is none.
    int layer = 0;

private:
    void build();
    void connectControls();
    void connectLayers();

    void showTransform(core::facade::LayerTransformInfo const& transform);
    void showCornerRadius(float radius);
    void updateCrop();

    // The layer's transform with one field changed, written back; nothing without a layer.
    template <typename Change> void changeTransform(Change&& change);
    void chooseScaleMode(int index);
    void writeCornerRadius();
    void writeOpacity();
    void resetAll();
};

// The order matters: the controls must exist before they are connected, styled or given texts. The
// layer is shown last, when the facade's reports are already connected, so no change is lost
// between the first reading and the first report.
Transform::Impl::Impl(Transform* owner, core::facade::Facades* core) : owner(owner), core(core), edited(core)
{
    build();
    connectControls();
    connectLayers();
    // Both are called here because a base class constructor cannot reach the overrides of a class
    // that is still being built.
    updateTheme();
    retranslateUI();
    connect(&edited, &EditedLayer::changed, this, &Impl::onCurrentLayerChanged);
    onCurrentLayerChanged();
}

void Transform::Impl::build()
{
    owner->setFixedWidth(DPIX(300));
    title = new controls::PlainText(owner);
    title->setAlignment(Qt::AlignVCenter);
    reset = new controls::IconedButton(QStringLiteral("common_reset"), owner);
    reset->setCursor(Qt::PointingHandCursor);

    scaleMode = new controls::ComboBox(false, owner);
    scaleMode->setFixedHeight(DPIY(30));
    // Filled once: the labels keep the language of this moment.
    scaleMode->clear();
    // The mode is stored as the item's data, so the item's place in the list carries no meaning:
    // showTransform finds an item by its mode, and chooseScaleMode reads the mode back from the
    // item.
    for (int const mode : ui::tools::layer_settings::viewmodel::enumScaleBehaviors())
        scaleMode->addItem(ui::tools::layer_settings::viewmodel::scaleBehaviorText(mode), mode);

    crop = new FlatButton(QStringLiteral("tools/layer_settings/crop"), DPIX(8), QString(), owner, FlatButton::Controls);
    crop->setMinimumWidth(DPIX(80));
    crop->setFixedHeight(DPIY(32));
    crop->setIconAnimationType(common::SVGIconAnimationType::CrossFade);
    // Hidden for a layer whose item takes no crop, it keeps its place in the row.
    QSizePolicy policy = crop->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    crop->setSizePolicy(policy);

    // Both sliders start without a parent; adding them to the owner's layout below makes them its
    // children.
    cornerRadius = new NumberEditSlider();
    opacity = new NumberEditSlider();

    rotateLeft = turnButton(QStringLiteral("tools/layer_settings/rotate_counter_clockwise"), FlatButton::Controls,
                            FlatButton::Left, 32);
    rotateRight = turnButton(QStringLiteral("tools/layer_settings/rotate_clockwise"), FlatButton::Controls,
                             FlatButton::Right, 32);
    flipHorizontal =
        turnButton(QStringLiteral("tools/layer_settings/flip_horizontal"), FlatButton::Toggle, FlatButton::Left, 30);
    flipVertical =
        turnButton(QStringLiteral("tools/layer_settings/flip_vertical"), FlatButton::Toggle, FlatButton::Right, 30);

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

    auto* const fitting = new QHBoxLayout();
    fitting->setContentsMargins(0, 0, 0, 0);
    fitting->setSpacing(DPIX(16));
    fitting->addWidget(scaleMode, 0, Qt::AlignVCenter);
    fitting->addWidget(crop, 0, Qt::AlignRight | Qt::AlignVCenter);
    layout->addLayout(fitting);

    layout->addWidget(cornerRadius);
    layout->addWidget(opacity);

    auto* const turns = new QHBoxLayout();
    turns->setContentsMargins(0, 0, 0, 0);
    // With no spacing the two rotate buttons, rounded left and right, touch and look like one. The
    // flips get a gap of 2, and the stretch pushes the two pairs to opposite edges.
    turns->setSpacing(0);
    turns->addWidget(rotateLeft);
    turns->addWidget(rotateRight);
    turns->addStretch();
    turns->addWidget(flipHorizontal);
    turns->addSpacing(DPIX(2));
    turns->addWidget(flipVertical);
    layout->addLayout(turns);
}

void Transform::Impl::connectControls()
{
    connect(reset, &controls::IconedButton::clicked, this, &Impl::resetAll);
    connect(scaleMode, &controls::ComboBox::activated, this, [this](int index, int) { chooseScaleMode(index); });
    connect(scaleMode, &controls::ComboBox::popupShown, owner, &Transform::popupMenuShown);
    connect(scaleMode, &controls::ComboBox::popupHidden, owner, &Transform::popupMenuHidden);
    // Queued, so the write runs from the event loop after the slider has finished its own
    // handling, and it takes the value the slider has by then. Several quick changes may therefore
    // write the newest value more than once.
    connect(cornerRadius, &NumberEditSlider::valueChanged, this, &Impl::writeCornerRadius, Qt::QueuedConnection);
    connect(opacity, &NumberEditSlider::valueChanged, this, &Impl::writeOpacity, Qt::QueuedConnection);
    connect(crop, &FlatButton::clicked, owner, &Transform::cropDialogInvoked);
    // The ID is read at the click, not when the connection is made, so the four buttons follow the
    // selection.
    connect(rotateLeft, &FlatButton::clicked, this, [this] {
        if (layer != 0)
            core->layers().rotateLeft(layer);
    });
    connect(rotateRight, &FlatButton::clicked, this, [this] {
        if (layer != 0)
            core->layers().rotateRight(layer);
    });
    connect(flipHorizontal, &FlatButton::clicked, this, [this] {
        if (layer != 0)
            core->layers().flipHorizontal(layer);
    });
    connect(flipVertical, &FlatButton::clicked, this, [this] {
        if (layer != 0)
            core->layers().flipVertical(layer);
    });
}

// The facade reports every layer; only the edited one's reports reach the controls. The transform, radius and
// opacity are shown from the event loop, once the change that caused them is done.
void Transform::Impl::connectLayers()
{
    if (!core)
        return;
    core::facade::Layers* const layers = &core->layers();
    // Qt copies the arguments into the queued event. The ID is compared when that event runs, so a
    // report that waited while another layer was selected is dropped instead of landing on the new
    // layer's controls.
    connect(
        layers, &core::facade::Layers::transformChanged, this,
        [this](int layerId, core::facade::LayerTransformInfo const& transform) {
            if (layerId == layer && layer != 0)
                showTransform(transform);
        },
        Qt::QueuedConnection);
    connect(
        layers, &core::facade::Layers::cornerRadiusChanged, this,
        [this](int layerId, float radius) {
            if (layerId == layer && layer != 0)
                showCornerRadius(radius);
        },
        Qt::QueuedConnection);
    connect(
        layers, &core::facade::Layers::opacityChanged, this,
        [this](int layerId, int value) {
            if (layerId == layer && layer != 0)
                opacity->setValue(value);
        },
        Qt::QueuedConnection);
    // Connected directly, unlike the three reports above. ID 0 needs no test here, because
    // updateCrop handles it by hiding the button.
    auto const itemChanged = [this](int layerId) {
        if (layerId == layer)
            updateCrop();
    };
    connect(layers, &core::facade::Layers::activeItemChanged, this, itemChanged);
    connect(layers, &core::facade::Layers::playlistChanged, this, itemChanged);
    connect(layers, &core::facade::Layers::sourceChanged, this, itemChanged);
}

// Without a layer the controls keep what they showed.
void Transform::Impl::onCurrentLayerChanged()
{
    // Stored first, since the lookups below and the handlers of later reports rely on it.
    layer = edited.id();
    std::optional<core::facade::LayerInfo> const info = layer != 0 ? core->layers().layer(layer) : std::nullopt;
    if (info) {
        showTransform(info->transform);
        // When the facade gives no value, the fallbacks are the same 0 and 100 that resetAll
        // writes.
        showCornerRadius(core->layers().cornerRadius(layer).value_or(0.0f));
        opacity->setValue(core->layers().opacity(layer).value_or(100));
    }
    // Outside the test above: the crop button must be hidden even when there is no layer to show.
    updateCrop();
}

void Transform::Impl::showTransform(core::facade::LayerTransformInfo const& transform)
{
    // No item is selected for a mode the list does not hold.
    scaleMode->setCurrentIndex(scaleMode->findData(transform.scaleBehavior));
    // The toggles use state 1 for flipped and 0 for not flipped.
    flipHorizontal->activate(static_cast<FlatButton::StandardState>(transform.flipHorizontal ? 1 : 0));
    flipVertical->activate(static_cast<FlatButton::StandardState>(transform.flipVertical ? 1 : 0));
}

void Transform::Impl::showCornerRadius(float radius)
{
    // The facade holds a fraction, the slider hundredths. Rounding matters because a float can
    // fall just short: 0.29f times 100 is about 28.999999, which a plain cast would cut to 28,
    // while lround gives 29.
    cornerRadius->setValue(static_cast<int>(std::lround(double(radius) * 100.0)));
}

void Transform::Impl::updateCrop()
{
    // Looked up anew at each call, since the layer's kind may have changed while its ID stayed the
    // same.
    std::optional<core::facade::LayerInfo> const info = layer != 0 ? core->layers().layer(layer) : std::nullopt;
    crop->setVisible(info && core::video::source::info::canSourceBeCropped(info->kind));
}

// Reads the layer's current transform, lets the caller change a copy and writes the whole of it
// back, so the fields the caller leaves alone keep what the facade held a moment before. If the
// facade no longer knows the layer, the change is not run.
template <typename Change> void Transform::Impl::changeTransform(Change&& change)
{
    std::optional<core::facade::LayerInfo> const info = layer != 0 ? core->layers().layer(layer) : std::nullopt;
    if (!info)
        return;
    core::facade::LayerTransformInfo transform = info->transform;
    change(transform);
    core->layers().setTransform(layer, transform);
}

void Transform::Impl::chooseScaleMode(int index)
{
    // An index outside the list has no data. Without this test toInt would turn the missing data
    // into mode 0 and write it.
    QVariant const data = scaleMode->itemData(index);
    if (!data.isValid())
        return;
    changeTransform([&](core::facade::LayerTransformInfo& transform) { transform.scaleBehavior = data.toInt(); });
}

void Transform::Impl::writeCornerRadius()
{
    // The inverse of showCornerRadius: 25 on the slider is written as 0.25.
    if (layer != 0)
        core->layers().setCornerRadius(layer, float(cornerRadius->value()) / 100.0f);
}

void Transform::Impl::writeOpacity()
{
    if (layer != 0)
        core->layers().setOpacity(layer, opacity->value());
}

void Transform::Impl::resetAll()
{
    // Tested once for the whole reset, because the radius and opacity calls below take the ID as
    // it is.
    if (layer == 0)
        return;
    core::facade::Layers& layers = core->layers();
    layers.setCornerRadius(layer, 0.0f);
    layers.setOpacity(layer, 100);
    // The zoom belongs to the zoom balloon: only it stays.
    changeTransform([](core::facade::LayerTransformInfo& transform) {
        // Starts from a default transform and carries over just the scale and position, so the
        // flips, the scale mode and the other fields return to their defaults. A layer at scale
        // 2.5 is still at 2.5 afterwards.
        core::facade::LayerTransformInfo fresh;
        fresh.scale = transform.scale;
        fresh.position = transform.position;
        transform = fresh;
    });
    ui::crop::resetCrop(core, layer);
}

void Transform::Impl::retranslateUI()
{
    // translate looks a text up by its context and source text together, so changing either part
    // can lose the translation and show the source text.
    title->setText(QCoreApplication::translate("Ballooned", "Transform"));
    cornerRadius->setTitle(QCoreApplication::translate("DrawTab", "Corner Radius"));
    opacity->setTitle(QCoreApplication::translate("Mix", "Opacity"));
    crop->setText(QCoreApplication::translate("Ballooned", "Crop"));
}

void Transform::Impl::updateTheme()
{
    // Without a theme the fonts and colours stay as they were.
    std::shared_ptr<common::theme::Theme> const theme = currentTheme();
    if (!theme)
        return;
    QFont const font = titleFontOf(*theme);
    QColor const color = titleColorOf(*theme);
    title->setFont(font);
    title->setTextColor(color);
    for (NumberEditSlider* const slider : {cornerRadius, opacity}) {
        slider->setTitleFont(font);
        slider->setTitleColor(color);
    }
}

Transform::Transform(core::facade::Facades* core) : QWidget(nullptr), d(nullptr)
{
    // d is still null while Impl's constructor runs, so nothing called from there may go through
    // d.
    d = new Impl(this, core);
}

Transform::~Transform()
{
    // Goes before the child widgets, which QWidget's destructor deletes later. The connections to
    // Impl end here, and queued writes still waiting are dropped with it.
    delete d;
}

} // namespace ui::video::ballooned

#include "moc_transform.cpp"
