/*
 * Builds the layer settings panel and ties its controls to a presenter. Edits travel from a
 * control's signal through connectControls to the presenter; what the panel shows arrives the
 * other way, through the ILayerSettingsView methods that Impl implements. The view speaks in
 * fractions of the frame and in scale factors, the controls in whole pixels and percent, and the
 * conversion is done here. Impl is complete before the presenter is made and the presenter is gone
 * before Impl, since each holds a pointer to the other.
 */
#include "ui/tools/layer_settings/layer_settings.h"

#include "core/facade/facades.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/number_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/helpers/crop.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/tools/common/back_button.h"
#include "ui/tools/common/slidered_number_field.h"
#include "ui/tools/layer_settings/i_layer_settings_view.h"
#include "ui/tools/layer_settings/layer_native_size_button.h"
#include "ui/tools/layer_settings/layer_settings_presenter.h"
#include "ui/tools/layer_settings/source_widget.h"
#include "ui/tools/layer_settings/viewmodel.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace ui::tools::layer_settings {

namespace {

using controls::FlatButton;
using ui::common::types::DPIX;
using ui::common::types::DPIY;

// Makes one half of a button pair. The word is the icon's file name under tools/layer_settings,
// and the rounding names the outer side, so that two halves set one pixel apart read as a single
// control.
FlatButton* pairButton(QString const& word, FlatButton::Style style, FlatButton::RoundingType rounding, QWidget* parent)
{
    auto* const button = new FlatButton(QStringLiteral("tools/layer_settings/") + word, 0, QString(), parent, style);
    button->setRoundingType(rounding);
    button->setFixedSize(helpers::considerDpi(QSize(33, 30)));
    return button;
}

controls::NumberEdit* coordinateEditor(QWidget* parent)
{
    auto* const editor = new controls::NumberEdit;
    editor->setParent(parent);
    editor->setFixedSize(helpers::considerDpi(QSize(92, 30)));
    return editor;
}

// A fraction of the frame in whole pixels, to the nearest: a value typed in pixels comes back as typed, which
// cutting off the fraction would not give (100 / 720 * 720 is just under 100 in double).
int toPixels(double fraction, int frame)
{
    // lround takes halves away from zero, so positions left of or above the frame round like those
    // inside it: -0.125 of 1920 is -240.
    return int(std::lround(fraction * frame));
}

} // namespace

// Both the QObject that receives the controls' signals and the view that the presenter writes to.
// The widgets are children of the owner, not of this class, so the pointers here are plain
// references to them.
class LayerSettings::Impl : public WidgetImplBase, public ILayerSettingsView
{
public:
    Impl(LayerSettings* owner, core::facade::Facades* core);

    void retranslateUI() override;
    void updateTheme() override;

    // The view.
    void showGeometry(QSize const& frame, QRectF const& geometry) override;
    void showTransform(core::facade::LayerTransformInfo const& transform) override;
    void showOpacity(double opacity) override;
    void showCornerRadius(float radius) override;
    void setGeometryLocked(bool locked) override;
    void setNativeSizeButtonVisible(bool visible) override;
    void setCropVisible(bool visible) override;
    void showSource(viewmodel::Source const& source) override;

    void build();
    void connectControls();

    void onCoordEdited();
    void syncEditorsValues();
    void onScaleBehaviorPicked(int index);
    void onCropClicked();

    LayerSettings* const owner;
    // May be null; opening the crop dialog is then skipped.
    core::facade::Facades* const core;
    // Null while Impl is being constructed: LayerSettings sets it right after. The signal handlers
    // use it without a check, so no control may signal into them before that.
    std::unique_ptr<LayerSettingsPresenter> presenter;
    // Kept for painting too: the owner's paintEvent reads it for the background. Null when there
    // is no theme.
    std::shared_ptr<ui::common::theme::Theme> theme;

    tools::common::BackButton* back = nullptr;
    controls::PlainText* title = nullptr;
    LayerNativeSizeButton* nativeSize = nullptr;
    QWidget* sourceContainer = nullptr;
    SourceWidget* source = nullptr;
    controls::NumberEdit* x = nullptr;
    controls::NumberEdit* y = nullptr;
    controls::NumberEdit* w = nullptr;
    controls::NumberEdit* h = nullptr;
    FlatButton* rotateCounterClockwise = nullptr;
    FlatButton* rotateClockwise = nullptr;
    FlatButton* flipHorizontal = nullptr;
    FlatButton* flipVertical = nullptr;
    QWidget* cropContainer = nullptr;
    FlatButton* crop = nullptr;
    controls::ComboBox* scaleBehavior = nullptr;
    tools::SlideredNumberField* zoom = nullptr;
    tools::SlideredNumberField* cornerRadius = nullptr;
    tools::SlideredNumberField* opacity = nullptr;
    // The rectangle the editors show last: left, top, right, bottom in output pixels.
    QRect shown;
};

LayerSettings::Impl::Impl(LayerSettings* owner, core::facade::Facades* core) : owner(owner), core(core)
{
    theme = currentTheme();
    // The order matters. The texts and colours need the widgets that build makes, and the signals
    // are connected last, so that setting ranges, values and list items here cannot reach the
    // presenter, which does not exist yet.
    build();
    retranslateUI();
    updateTheme();
    connectControls();
}

void LayerSettings::Impl::build()
{
    auto* const column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* const header = new QHBoxLayout;
    header->setContentsMargins(DPIX(8), DPIY(7), DPIX(8), DPIY(7));
    header->setSpacing(0);
    back = new tools::common::BackButton(owner);
    header->addWidget(back, 0, Qt::AlignVCenter);
    header->addSpacing(DPIX(8));
    title = new controls::PlainText(owner);
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch();
    nativeSize = new LayerNativeSizeButton(owner);
    nativeSize->setFixedHeight(DPIY(30));
    header->addWidget(nativeSize);
    column->addLayout(header);

    auto* const body = new QVBoxLayout;
    body->setContentsMargins(DPIX(16), 0, DPIX(16), DPIY(16));
    body->setSpacing(0);

    sourceContainer = new QWidget(owner);
    auto* const sourceColumn = new QVBoxLayout(sourceContainer);
    sourceColumn->setContentsMargins(0, 0, 0, DPIY(20));
    sourceColumn->setSpacing(0);
    source = new SourceWidget(core, sourceContainer);
    sourceColumn->addWidget(source);
    // Shown once the layer plays a source of a kind the row can swap.
    sourceContainer->hide();
    body->addWidget(sourceContainer);

    auto* const grid = new QGridLayout;
    grid->setHorizontalSpacing(DPIX(8));
    grid->setVerticalSpacing(DPIY(8));
    grid->setContentsMargins(0, 0, 0, 0);
    // The two editor columns share spare width equally; the third, with the button pairs, has no
    // stretch and keeps to its content.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    x = coordinateEditor(owner);
    y = coordinateEditor(owner);
    w = coordinateEditor(owner);
    h = coordinateEditor(owner);
    grid->addWidget(x, 0, 0);
    grid->addWidget(y, 0, 1);
    grid->addWidget(w, 1, 0);
    grid->addWidget(h, 1, 1);
    rotateCounterClockwise =
        pairButton(QStringLiteral("rotate_counter_clockwise"), FlatButton::Custom, FlatButton::Left, owner);
    rotateClockwise = pairButton(QStringLiteral("rotate_clockwise"), FlatButton::Custom, FlatButton::Right, owner);
    flipHorizontal = pairButton(QStringLiteral("flip_horizontal"), FlatButton::Toggle, FlatButton::Left, owner);
    flipVertical = pairButton(QStringLiteral("flip_vertical"), FlatButton::Toggle, FlatButton::Right, owner);
    // The rotate buttons act once and hold no state, hence the Custom style with colours from
    // updateTheme; the flip buttons are toggles that show the layer's state.
    for (FlatButton* const button : {rotateCounterClockwise, rotateClockwise})
        button->setEnabledBorder(false);
    for (FlatButton* const button : {flipHorizontal, flipVertical})
        if (QLayout* const inner = button->layout())
            inner->setContentsMargins(DPIX(9), DPIY(7), DPIX(8), DPIY(7));
    auto* const rotatePair = new QHBoxLayout;
    rotatePair->setContentsMargins(0, 0, 0, 0);
    rotatePair->setSpacing(DPIX(1));
    rotatePair->addWidget(rotateCounterClockwise);
    rotatePair->addWidget(rotateClockwise);
    auto* const flipPair = new QHBoxLayout;
    flipPair->setContentsMargins(0, 0, 0, 0);
    flipPair->setSpacing(DPIX(1));
    flipPair->addWidget(flipHorizontal);
    flipPair->addWidget(flipVertical);
    grid->addLayout(rotatePair, 0, 2);
    grid->addLayout(flipPair, 1, 2);
    body->addLayout(grid);
    body->addSpacing(DPIY(16));

    auto* const cropRow = new QHBoxLayout;
    cropRow->setContentsMargins(0, 0, 0, 0);
    cropRow->setSpacing(0);
    // The gap to the scale list is the right margin inside this container, not spacing in the row.
    // Hiding the container removes the gap as well, and the list stretches over the whole row.
    cropContainer = new QWidget(owner);
    auto* const cropLayout = new QHBoxLayout(cropContainer);
    cropLayout->setContentsMargins(0, 0, DPIX(8), 0);
    crop = new FlatButton(QStringLiteral("tools/layer_settings/crop"), DPIX(4), QString(), cropContainer,
                          FlatButton::Toggle);
    crop->setMinimumWidth(DPIX(92));
    crop->setFixedHeight(DPIY(30));
    cropLayout->addWidget(crop);
    cropRow->addWidget(cropContainer);
    scaleBehavior = new controls::ComboBox(false, owner);
    scaleBehavior->setMinimumHeight(DPIY(30));
    cropRow->addWidget(scaleBehavior, 1);
    body->addLayout(cropRow);
    body->addSpacing(DPIY(16));

    zoom = new tools::SlideredNumberField(owner);
    // Percent of the transform's scale: 100 stands for a scale of 1.0 and 400 for 4.0.
    zoom->setRange(100, 400);
    zoom->setValue(100);
    cornerRadius = new tools::SlideredNumberField(owner);
    cornerRadius->setRange(0, 100);
    opacity = new tools::SlideredNumberField(owner);
    opacity->setRange(0, 100);
    opacity->setValue(100);
    // The number boxes show their values with "%" while they rest.
    for (tools::SlideredNumberField* const field : {zoom, cornerRadius, opacity})
        for (controls::NumberEdit* const box : field->findChildren<controls::NumberEdit*>())
            box->setNumberMode(controls::NumberEditMode::Percent, false);
    body->addWidget(zoom);
    body->addSpacing(DPIY(16));
    body->addWidget(cornerRadius);
    body->addSpacing(DPIY(16));
    body->addWidget(opacity);
    column->addLayout(body);
    column->addStretch();

    // Named for the tests and the widget tools, which find the controls by these names.
    for (auto const& [widget, name] : std::initializer_list<std::pair<QWidget*, char const*>>{
             {back, "layerSettingsBack"},
             {title, "layerSettingsTitle"},
             {nativeSize, "layerSettingsNativeSize"},
             {sourceContainer, "layerSettingsSource"},
             {x, "layerSettingsX"},
             {y, "layerSettingsY"},
             {w, "layerSettingsW"},
             {h, "layerSettingsH"},
             {rotateCounterClockwise, "layerSettingsRotateCounterClockwise"},
             {rotateClockwise, "layerSettingsRotateClockwise"},
             {flipHorizontal, "layerSettingsFlipHorizontal"},
             {flipVertical, "layerSettingsFlipVertical"},
             {cropContainer, "layerSettingsCropRow"},
             {crop, "layerSettingsCrop"},
             {scaleBehavior, "layerSettingsScaleBehavior"},
             {zoom, "layerSettingsZoom"},
             {cornerRadius, "layerSettingsCornerRadius"},
             {opacity, "layerSettingsOpacity"},
         })
        widget->setObjectName(QString::fromLatin1(name));
}

void LayerSettings::Impl::connectControls()
{
    // Queued handlers run from the event loop, after the control has finished emitting, so
    // whatever the presenter changes in the panel does not happen inside the control's own signal.
    // Impl is the context object of these connections: when it is destroyed Qt cuts them and drops
    // the calls still waiting, so none runs on a dead Impl.
    auto const queued = Qt::QueuedConnection;
    connect(
        back, &controls::BaseButton::clicked, this, [this] { presenter->stopEdit(); }, queued);
    // Direct: the chosen sources go to the layer while the chooser that picked them is still on the stack.
    connect(source, &SourceWidget::sourceChanged, this,
            [this](QList<core::facade::SourceChoice> const& items) { presenter->changeSource(items); });
    // Direct, unlike the buttons: the presenter hears of a new number while the editor is still
    // reporting it. Losing the focus puts back the rectangle last shown.
    for (controls::NumberEdit* const editor : {x, y, w, h}) {
        connect(editor, &controls::NumberEdit::valueChanged, this, &Impl::onCoordEdited);
        connect(editor, &controls::NumberEdit::focusLost, this, &Impl::syncEditorsValues);
    }
    connect(
        rotateCounterClockwise, &controls::BaseButton::clicked, this,
        [this] { presenter->changeRotation(viewmodel::RotateDirection::CounterClockwise); }, queued);
    connect(
        rotateClockwise, &controls::BaseButton::clicked, this,
        [this] { presenter->changeRotation(viewmodel::RotateDirection::Clockwise); }, queued);
    connect(
        flipHorizontal, &controls::BaseButton::clicked, this, [this] { presenter->flipHorizontal(); }, queued);
    connect(
        flipVertical, &controls::BaseButton::clicked, this, [this] { presenter->flipVertical(); }, queued);
    connect(
        scaleBehavior, &controls::ComboBox::activated, this, [this](int index) { onScaleBehaviorPicked(index); },
        queued);
    connect(crop, &controls::BaseButton::clicked, this, &Impl::onCropClicked, queued);
    // The slider handlers ignore the signal's argument and read the field when they run. If
    // several changes wait in the queue, each call sends the latest value, not the one that
    // triggered it.
    connect(
        zoom, &tools::SlideredNumberField::valueChanged, this, [this] { presenter->setZoomValue(zoom->value()); },
        queued);
    connect(
        cornerRadius, &tools::SlideredNumberField::valueChanged, this,
        [this] { presenter->setCornerRadius(cornerRadius->value()); }, queued);
    connect(
        opacity, &tools::SlideredNumberField::valueChanged, this, [this] { presenter->setOpacity(opacity->value()); },
        queued);
    connect(
        nativeSize, &LayerNativeSizeButton::fitButtonClick, this, [this] { presenter->fitLayer(); }, queued);
}

void LayerSettings::Impl::retranslateUI()
{
    title->setText(QCoreApplication::translate("LayerSettings", "Layer Settings"));
    zoom->setTitle(QCoreApplication::translate("SettingsDialog", "Zoom"));
    cornerRadius->setTitle(QCoreApplication::translate("DrawTab", "Corner Radius"));
    opacity->setTitle(QCoreApplication::translate("Mix", "Opacity"));
    x->setPrefixText(QCoreApplication::translate("LayerSettings", "X"));
    y->setPrefixText(QCoreApplication::translate("LayerSettings", "Y"));
    w->setPrefixText(QCoreApplication::translate("LayerSettings", "W"));
    h->setPrefixText(QCoreApplication::translate("LayerSettings", "H"));
    crop->setText(QCoreApplication::translate("Ballooned", "Crop"));
    // Clearing the list loses the selection, so the index is saved and set again. That works
    // because the items are refilled in the order of enumScaleBehaviors, which does not depend on
    // the texts; onScaleBehaviorPicked relies on the same order.
    int const current = scaleBehavior->currentIndex();
    scaleBehavior->clear();
    for (int const value : viewmodel::enumScaleBehaviors())
        scaleBehavior->addItem(viewmodel::scaleBehaviorText(value));
    scaleBehavior->setCurrentIndex(current);
}

void LayerSettings::Impl::updateTheme()
{
    theme = currentTheme();
    // Without a theme the widgets keep their last colours, and the repaint leaves the background
    // unfilled.
    if (!theme) {
        owner->update();
        return;
    }
    QFont const font = theme->titleFont();
    QColor const colour = theme->text().hover(0);
    title->setFont(font);
    title->setTextColor(colour);
    for (controls::NumberEdit* const editor : {x, y, w, h})
        editor->setPrefixTextColors(theme->text().disabled(0));
    for (FlatButton* const button : {rotateCounterClockwise, rotateClockwise})
        button->setBackgroundColors(theme->controls());
    owner->update();
}

// Turns the fractions into pixels, remembers the result in shown and fills the editors. With a
// 1920 by 1080 frame, the geometry (0.25, 0.5, 0.5, 0.25) gives X 480, Y 540, W 960 and H 270.
void LayerSettings::Impl::showGeometry(QSize const& frame, QRectF const& geometry)
{
    // A frame without width or height gives no pixels to convert to; the editors and shown keep
    // their previous rectangle.
    if (frame.isEmpty())
        return;
    int const left = toPixels(geometry.x(), frame.width());
    int const top = toPixels(geometry.y(), frame.height());
    int const width = toPixels(geometry.width(), frame.width());
    int const height = toPixels(geometry.height(), frame.height());
    // QRect's corners are inclusive, hence the minus one: left 480 with width 960 ends at 1439.
    // syncEditorsValues adds the one back.
    shown = QRect(QPoint(left, top), QPoint(left + width - 1, top + height - 1));
    // Ranges are set before the values, so that new numbers meet the limits of this frame and
    // size, not the previous ones. The position may run from just outside one edge to just outside
    // the other: a layer 960 wide in a 1920 frame can take X from -960 to 1920.
    x->setRange(-width, frame.width());
    y->setRange(-height, frame.height());
    w->setRange(0, frame.width());
    h->setRange(0, frame.height());
    x->setValue(left);
    y->setValue(top);
    w->setValue(width);
    h->setValue(height);
}

// Scale comes as a factor and is shown in percent. A typed 115 is stored as the float 1.15,
// slightly less than the decimal number; times 100 it is just under 115, and rounding gives 115
// where cutting off would show 114.
void LayerSettings::Impl::showTransform(core::facade::LayerTransformInfo const& transform)
{
    // Found by its text, not by position, so the list has to be filled in the language that
    // scaleBehaviorText answers in now; retranslateUI fills it from the same function.
    scaleBehavior->setCurrentIndex(scaleBehavior->findText(viewmodel::scaleBehaviorText(transform.scaleBehavior)));
    flipHorizontal->activate(static_cast<FlatButton::StandardState>(transform.flipHorizontal ? 1 : 0));
    flipVertical->activate(static_cast<FlatButton::StandardState>(transform.flipVertical ? 1 : 0));
    // Rounded, as the geometry: a zoom stored from a typed percent shows that percent again.
    zoom->setValue(int(std::lround(double(transform.scale) * 100.0)));
}

void LayerSettings::Impl::showOpacity(double value)
{
    // Already in percent, unlike the zoom and the corner radius, so there is no factor of 100.
    opacity->setValue(int(value));
}

void LayerSettings::Impl::showCornerRadius(float radius)
{
    // From 0 to 1 into percent: 0.35 shows as 35.
    cornerRadius->setValue(int(std::lround(double(radius) * 100.0)));
}

// Only the four number editors are locked; rotation, flips, crop and the sliders stay usable. The
// editors can still be filled by showGeometry meanwhile.
void LayerSettings::Impl::setGeometryLocked(bool locked)
{
    for (controls::NumberEdit* const editor : {x, y, w, h})
        editor->setEnabled(!locked);
}

void LayerSettings::Impl::setNativeSizeButtonVisible(bool visible)
{
    nativeSize->setNativeSizeVisibility(visible);
}

void LayerSettings::Impl::setCropVisible(bool visible)
{
    cropContainer->setVisible(visible);
}

void LayerSettings::Impl::showSource(viewmodel::Source const& shownSource)
{
    using Type = core::video::source::info::Type;
    // The row shows only for a real source of a kind that SourceWidget can handle. An unsupported
    // source is still passed on below while the row is hidden; with no source at all, the row
    // keeps its last information.
    sourceContainer->setVisible(shownSource.type != Type::None && SourceWidget::isTypeSupported(shownSource.type));
    if (shownSource.type != Type::None)
        source->setSourceInfo(shownSource);
}

void LayerSettings::Impl::onCoordEdited()
{
    // Each edit sends the whole rectangle, the three untouched numbers included, in output pixels
    // and not in the fractions that showGeometry receives.
    presenter->setGeometry(x->value(), y->value(), w->value(), h->value());
}

// Rewrites the editors from the rectangle last shown, so an entry that did not become the layer's
// geometry disappears when the focus leaves. From corners 480 and 1439 the width is 1439 - 480 + 1
// = 960. Before the first showGeometry, shown is a default QRect, whose right and bottom are -1,
// and the four numbers come out as 0.
void LayerSettings::Impl::syncEditorsValues()
{
    x->setValue(shown.left());
    y->setValue(shown.top());
    w->setValue(shown.right() - shown.left() + 1);
    h->setValue(shown.bottom() - shown.top() + 1);
}

void LayerSettings::Impl::onScaleBehaviorPicked(int index)
{
    std::vector<int> const behaviors = viewmodel::enumScaleBehaviors();
    // The list index is a position in enumScaleBehaviors, not the behaviour's own value, so it is
    // looked up there; an index outside the list, such as -1 for no item, changes nothing.
    if (index < 0 || index >= int(behaviors.size()))
        return;
    presenter->setScaleBehavior(behaviors[std::size_t(index)]);
}

void LayerSettings::Impl::onCropClicked()
{
    // Layer 0 means that no layer is being edited.
    int const layer = presenter->layer();
    if (!core || layer == 0)
        return;
    // The button is held in its on state while the dialog is open and set back once the call
    // returns.
    crop->activate(static_cast<FlatButton::StandardState>(1));
    // The source properties dialog holds the crop area; it returns once closed, and the layer reports its changes.
    ui::crop::showCropDialog(core, layer);
    crop->activate(static_cast<FlatButton::StandardState>(0));
}

LayerSettings::LayerSettings(core::facade::Facades* core, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, core))
{
    // Made only now because it takes the finished Impl as its view: any view method it calls finds
    // the controls in place.
    d->presenter = std::make_unique<LayerSettingsPresenter>(d.get(), core);
}

LayerSettings::~LayerSettings()
{
    // The presenter goes first: it holds the view.
    d->presenter.reset();
}

QString LayerSettings::title() const
{
    // The text on screen, so it follows the interface language.
    return d->title->text();
}

LayerSettingsPresenter* LayerSettings::presenter() const
{
    // The panel keeps ownership; the pointer is good only as long as the panel lives.
    return d->presenter.get();
}

void LayerSettings::paintEvent(QPaintEvent* event)
{
    if (!d->theme)
        return;
    QPainter painter(this);
    // Only the area that Qt asks to repaint is filled; the child widgets draw themselves on top.
    painter.fillRect(event->rect(), d->theme->backgroundLight());
}

} // namespace ui::tools::layer_settings

#include "moc_layer_settings.cpp"
