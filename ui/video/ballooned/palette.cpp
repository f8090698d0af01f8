/*
 * Shows one slider row for each colour value of the edited layer and keeps rows and layer in step
 * in both directions. A slider move queues a write that reads all rows and sends a whole palette
 * to the Layers facade; a palette change from the facade, or a change of the edited layer, sets
 * the sliders. Rows, labels and palette values are matched purely by index. The layer's ID is 0
 * when nothing is edited, and each access to the facade's palettes is guarded by it.
 */
#include "ui/video/ballooned/palette.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/slider.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/video/ballooned/balloon_looks.h"
#include "ui/video/ballooned/edited_layer.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSizeF>
#include <QVBoxLayout>

#include <array>
#include <optional>

namespace ui::video::ballooned {

namespace {

using common::types::DPIX;
using common::types::DPIY;

// A colour value's slider: a double click, after the slider's own handling, returns it to 0.
class PaletteSlider : public controls::Slider
{
public:
    PaletteSlider() : Slider(Qt::Horizontal, true, false, nullptr) {}

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        Slider::mouseDoubleClickEvent(event);
        // This goes through the usual value signal, so the return to 0 is written to the layer
        // like any other move.
        setValue(0);
    }
};

// One colour value: its label and its slider in a row that lights up while the pointer is over it.
class PaletteElement : public QWidget
{
public:
    PaletteElement() : QWidget(nullptr)
    {
        // Makes Qt send the HoverEnter and HoverLeave events that event() waits for.
        setAttribute(Qt::WA_Hover);
        label = new controls::PlainText(this);
        label->setFixedWidth(DPIX(70));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        slider = new PaletteSlider();
        slider->setColorizeSubTrack(false);
        slider->setHandleStatesSize(helpers::considerDpi(QSizeF(14, 14)), helpers::considerDpi(QSizeF(18, 18)),
                                    helpers::considerDpi(QSizeF(18, 18)));
        // Symmetric, so the neutral 0 lies in the middle; a value outside is clamped by the
        // slider, so 300 would show as 255.
        slider->setRange(-255, 255);
        slider->setMinimumWidth(DPIX(156));
        slider->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);

        auto* const row = new QHBoxLayout(this);
        row->setContentsMargins(DPIX(16), 0, DPIX(12), 0);
        row->setSpacing(DPIX(30));
        row->addWidget(label, 0, Qt::AlignLeft | Qt::AlignVCenter);
        row->addWidget(slider, 1);
        setFixedHeight(DPIY(32));
    }

    void setHoverColor(QColor const& color)
    {
        hoverColor = color;
        update();
    }

    controls::PlainText* label = nullptr;
    PaletteSlider* slider = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The colour is invalid until a theme has been applied, and until then the row paints no
        // highlight.
        if (!underMouse() || !hoverColor.isValid())
            return;
        QPainter painter(this);
        painter.fillRect(event->rect(), hoverColor);
    }

    bool event(QEvent* event) override
    {
        // The hover look follows the pointer in and out.
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
            update();
        // The event is only watched, not consumed: the base class must still get it, or painting
        // and layout would stop working.
        return QWidget::event(event);
    }

private:
    QColor hoverColor;
};

// The rows top to bottom; the n-th edits the n-th value of the palette.
constexpr char const* rowLabels[] = {
    QT_TRANSLATE_NOOP("ColorAdjust", "Brightness"), QT_TRANSLATE_NOOP("ColorAdjust", "Contrast"),
    QT_TRANSLATE_NOOP("ColorAdjust", "Saturation"), QT_TRANSLATE_NOOP("ColorAdjust", "Red"),
    QT_TRANSLATE_NOOP("ColorAdjust", "Green"),      QT_TRANSLATE_NOOP("ColorAdjust", "Blue"),
};
// The label table sets the number of rows. A new label needs its pointer in valuesOf() as well: a
// shorter list there still compiles but leaves a null pointer at the end, which showPalette() and
// writePalette() would follow.
constexpr std::size_t rowCount = sizeof(rowLabels) / sizeof(rowLabels[0]);

std::array<int*, rowCount> valuesOf(core::facade::LayerPalette& palette)
{
    // The order has to match rowLabels: index 3 is labelled Red and must point to red. The
    // pointers reach into the caller's palette and are good only as long as it lives.
    return {&palette.brightness, &palette.contrast, &palette.saturation, &palette.red, &palette.green, &palette.blue};
}

} // namespace

class Palette::Impl : public WidgetImplBase
{
public:
    Impl(Palette* owner, core::facade::Facades* core);

    void retranslateUI() override;
    void updateTheme() override;

    Palette* const owner;
    core::facade::Facades* const core;
    controls::PlainText* title = nullptr;
    controls::IconedButton* reset = nullptr;
    std::array<PaletteElement*, rowCount> rows{};
    EditedLayer edited;
    // The Layers facade's ID of the layer edited; 0 while there is none.
    int layer = 0;

private:
    void onCurrentLayerChanged();
    void showPalette(core::facade::LayerPalette palette);
    void writePalette();
};

Palette::Impl::Impl(Palette* owner, core::facade::Facades* core) : owner(owner), core(core), edited(core)
{
    owner->setFixedWidth(DPIX(300));
    title = new controls::PlainText(owner);
    title->setAlignment(Qt::AlignVCenter);
    reset = new controls::IconedButton(QStringLiteral("common_reset"), owner);
    reset->setCursor(Qt::PointingHandCursor);

    auto* const header = new QHBoxLayout();
    header->setContentsMargins(DPIX(16), DPIY(15), DPIX(15), DPIY(15));
    header->setSpacing(DPIX(16));
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch();
    header->addWidget(reset);

    auto* const column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (PaletteElement*& row : rows) {
        row = new PaletteElement();
        column->addWidget(row);
        // Queued because showPalette() sets the sliders one by one. A direct call after the first
        // would write the new brightness together with five values still from the layer shown
        // before; by the time the queued call runs, all rows agree.
        connect(row->slider, &QSlider::valueChanged, this, &Impl::writePalette, Qt::QueuedConnection);
    }

    auto* const layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, DPIY(8));
    layout->setSpacing(0);
    layout->addLayout(header);
    // The rows were made without a parent; joining the column to the owner's layout makes them the
    // owner's children.
    layout->addLayout(column);

    connect(reset, &controls::IconedButton::clicked, this, [this] {
        // Sends a default palette, which unlike a slider move also replaces the greyscale flag.
        // The sliders are not touched here: they follow through paletteChanged.
        if (layer != 0)
            this->core->layers().setPalette(layer, core::facade::LayerPalette());
    });
    // At once: the sliders follow the layer within the change that moved it.
    if (core)
        connect(&core->layers(), &core::facade::Layers::paletteChanged, this,
                [this](int layerId, core::facade::LayerPalette const& palette) {
                    // Changes of other layers are ignored, so the rows show nothing but the edited
                    // layer's values.
                    if (layerId == layer && layer != 0)
                        showPalette(palette);
                });

    updateTheme();
    retranslateUI();
    connect(&edited, &EditedLayer::changed, this, &Impl::onCurrentLayerChanged);
    // EditedLayer takes its first layer without a signal, so the starting state is fetched by
    // hand, once the rows exist.
    onCurrentLayerChanged();
}

// Without a layer the sliders keep what they showed.
void Palette::Impl::onCurrentLayerChanged()
{
    // A layer other than 0 implies that core is not null, since EditedLayer without facades keeps
    // 0. That is why the calls through core below and in writePalette() test only the layer.
    layer = edited.id();
    std::optional<core::facade::LayerPalette> const palette = layer != 0 ? core->layers().palette(layer) : std::nullopt;
    if (palette)
        showPalette(*palette);
}

void Palette::Impl::showPalette(core::facade::LayerPalette palette)
{
    // Takes the palette by value, so the pointers lead into a copy that is this function's own.
    // Sliders already at their value stay silent; those that move each queue a writePalette(),
    // which sends the shown values back to the layer.
    std::array<int*, rowCount> const values = valuesOf(palette);
    for (std::size_t i = 0; i < rowCount; ++i)
        rows[i]->slider->setValue(*values[i]);
}

void Palette::Impl::writePalette()
{
    // Starts from the layer's current palette and replaces the six row values. As the call was
    // queued, the layer may have gone or changed since the slider moved: the write goes to the
    // layer edited now, or nowhere if it has no palette. When three sliders have moved, this runs
    // three times, each time with the full set.
    std::optional<core::facade::LayerPalette> palette = layer != 0 ? core->layers().palette(layer) : std::nullopt;
    if (!palette)
        return;
    // The greyscale flag stays as the layer has it.
    std::array<int*, rowCount> const values = valuesOf(*palette);
    for (std::size_t i = 0; i < rowCount; ++i)
        *values[i] = rows[i]->slider->value();
    core->layers().setPalette(layer, *palette);
}

void Palette::Impl::retranslateUI()
{
    title->setText(QCoreApplication::translate("ColorAdjust", "Color Adjustment"));
    // The table holds untranslated source texts that were only marked for translation, so they are
    // looked up here on each language change. The context must be the one they were marked with,
    // or the lookup falls back to the source text.
    for (std::size_t i = 0; i < rowCount; ++i)
        rows[i]->label->setText(QCoreApplication::translate("ColorAdjust", rowLabels[i]));
}

void Palette::Impl::updateTheme()
{
    std::shared_ptr<common::theme::Theme> const theme = currentTheme();
    // Without a theme the fonts and colours stay as they are, and the rows have no highlight until
    // one arrives.
    if (!theme)
        return;
    title->setFont(titleFontOf(*theme));
    title->setTextColor(titleColorOf(*theme));
    QFont labelFont = theme->textFont();
    // The theme's text font is copied, so the size set here applies to these labels and leaves the
    // theme as it was.
    labelFont.setPixelSize(DPIY(12));
    for (PaletteElement* const row : rows) {
        row->label->setFont(labelFont);
        row->label->setTextColor(titleColorOf(*theme));
        row->setHoverColor(theme->controls().normal(0));
    }
}

Palette::Palette(core::facade::Facades* core) : QWidget(nullptr), d(nullptr)
{
    // Built in the body, once the QWidget base is ready to take the children and layouts that Impl
    // gives it.
    d = new Impl(this, core);
}

Palette::~Palette()
{
    // Impl takes its EditedLayer and all its connections with it before the base class deletes the
    // sliders, so no late signal reaches a dead row.
    delete d;
}

} // namespace ui::video::ballooned
