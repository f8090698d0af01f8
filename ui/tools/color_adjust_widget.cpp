#include "ui/tools/color_adjust_widget.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/objects.h"
#include "core/facade/scenes.h"
#include "libcore/video/pip/type.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/slider.h"
#include "ui/helpers/animation/color.h"
#include "ui/settings/property_widget_settings.h"
#include "ui/settings/settings.h"
#include "ui/tools/tool_expander.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <array>
#include <optional>

namespace ui::tools {

namespace {

// The rows top to bottom; row i edits the i-th of the palette's six values.
constexpr char const* rowLabels[] = {
    QT_TRANSLATE_NOOP("ColorAdjust", "Brightness"), QT_TRANSLATE_NOOP("ColorAdjust", "Contrast"),
    QT_TRANSLATE_NOOP("ColorAdjust", "Saturation"), QT_TRANSLATE_NOOP("ColorAdjust", "Red"),
    QT_TRANSLATE_NOOP("ColorAdjust", "Green"),      QT_TRANSLATE_NOOP("ColorAdjust", "Blue"),
};
constexpr std::size_t rowCount = sizeof(rowLabels) / sizeof(rowLabels[0]);
// The names tests and accessibility tools find the sliders by, in the same order.
constexpr char const* sliderNames[rowCount] = {
    "colorAdjustBrightness", "colorAdjustContrast", "colorAdjustSaturation",
    "colorAdjustRed",        "colorAdjustGreen",    "colorAdjustBlue",
};

std::array<int*, rowCount> valuesOf(core::facade::LayerPalette& palette)
{
    return {&palette.brightness, &palette.contrast, &palette.saturation, &palette.red, &palette.green, &palette.blue};
}

// What a scene's entry says.
enum class SceneState
{
    SwitchedOff = 0,
    Open = 1,
    Folded = 2,
};

int const hoverDurationMs = 300;

// One labelled slider on a ground that lights up while the pointer is over it.
class ElementColorAdjust : public QWidget
{
public:
    explicit ElementColorAdjust(char const* label) : QWidget(nullptr), m_label(label), m_background(QColor())
    {
        m_text = new controls::PlainText(this);
        slider = new controls::Slider(Qt::Horizontal, true, false, this);
        slider->setRange(-255, 255);
        slider->setStartSubTrackPoint(0.5);
        slider->setFixedWidth(int(180_dpx));

        auto* const row = new QHBoxLayout(this);
        row->setContentsMargins(int(16_dpx), int(8_dpy), int(16_dpx), int(8_dpy));
        row->addWidget(m_text, 0);
        row->addWidget(slider, 0, Qt::AlignRight);
        connect(
            &m_background, &helpers::animation::Color::changed, this, [this] { update(); }, Qt::QueuedConnection);
        retranslate();
    }

    void retranslate() { m_text->setText(QCoreApplication::translate("ColorAdjust", m_label)); }

    void setLooks(common::ColorTable const& colors, QColor const& textColor, QFont const& font)
    {
        m_colors = colors;
        m_background.setColor(m_colors.normal(0));
        m_text->setTextColor(textColor);
        m_text->setFont(font);
        update();
    }

    controls::Slider* slider = nullptr;

protected:
    void enterEvent(QEvent* event) override
    {
        m_background.transToColor(m_colors.hover(0), hoverDurationMs);
        QWidget::enterEvent(event);
    }

    void leaveEvent(QEvent* event) override
    {
        m_background.transToColor(m_colors.normal(0), hoverDurationMs);
        QWidget::leaveEvent(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_background.currentColor());
        painter.drawRect(contentsRect());
    }

private:
    char const* const m_label;
    controls::PlainText* m_text = nullptr;
    helpers::animation::Color m_background;
    common::ColorTable m_colors;
};

// The six rows, bound to the selected layer: they show its colours and write all six on every slider move.
class ColorAdjustContent : public QWidget
{
public:
    explicit ColorAdjustContent(core::facade::Facades* core) : QWidget(nullptr), m_core(core)
    {
        setObjectName(QStringLiteral("colorAdjustContent"));
        auto* const column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, int(8_dpy));
        column->setSpacing(0);
        for (std::size_t i = 0; i < rowCount; ++i) {
            m_rows[i] = new ElementColorAdjust(rowLabels[i]);
            m_rows[i]->slider->setObjectName(QLatin1String(sliderNames[i]));
            column->addWidget(m_rows[i]);
            connect(
                m_rows[i]->slider, &QAbstractSlider::sliderMoved, this, [this] { applySliders(); },
                Qt::QueuedConnection);
        }
        connect(
            &m_core->objects(), &core::facade::Objects::selectionChanged, this, [this] { onSelectionChanged(); },
            Qt::QueuedConnection);
        // At once: the sliders show the layer's colours within the change that set them.
        connect(&m_core->layers(), &core::facade::Layers::paletteChanged, this,
                [this](int layerId, core::facade::LayerPalette const& palette) {
                    if (layerId != 0 && layerId == m_layer)
                        showPalette(palette);
                });
        onSelectionChanged();
        if (common::theme::ThemeManager* const manager = common::themeManager())
            connect(manager, &common::theme::ThemeManager::themeChanged, this, [this] { updateTheme(); });
        updateTheme();
    }

    int boundLayer() const { return m_layer; }

    void retranslate()
    {
        for (ElementColorAdjust* const row : m_rows)
            row->retranslate();
    }

    // Gives the bound layer its colours back; the layer's report then brings the sliders to 0.
    void resetPalette()
    {
        if (m_layer != 0)
            m_core->layers().setPalette(m_layer, core::facade::LayerPalette());
    }

private:
    void onSelectionChanged()
    {
        m_layer = m_core->layers().selectedLayer();
        updateSliders();
    }

    // Without a layer the rows show 0.
    void updateSliders()
    {
        std::optional<core::facade::LayerPalette> const palette =
            m_layer != 0 ? m_core->layers().palette(m_layer) : std::nullopt;
        showPalette(palette.value_or(core::facade::LayerPalette()));
    }

    // Setting a value this way moves no slider in the sense of sliderMoved, so nothing is written back.
    void showPalette(core::facade::LayerPalette palette)
    {
        std::array<int*, rowCount> const values = valuesOf(palette);
        for (std::size_t i = 0; i < rowCount; ++i)
            m_rows[i]->slider->setValue(*values[i]);
    }

    // All six values as the sliders stand now, whichever one moved; the layer's greyscale stays as it is.
    void applySliders()
    {
        std::optional<core::facade::LayerPalette> palette =
            m_layer != 0 ? m_core->layers().palette(m_layer) : std::nullopt;
        if (!palette)
            return;
        std::array<int*, rowCount> const values = valuesOf(*palette);
        for (std::size_t i = 0; i < rowCount; ++i)
            *values[i] = m_rows[i]->slider->value();
        m_core->layers().setPalette(m_layer, *palette);
    }

    void updateTheme()
    {
        std::shared_ptr<common::theme::Theme> const theme = common::currentTheme();
        if (!theme)
            return;
        QColor const ground = theme->backgroundLight();
        QColor const hover = theme->second().normal(0);
        common::ColorTable const colors(ground, hover, hover, ground);
        for (ElementColorAdjust* const row : m_rows)
            row->setLooks(colors, theme->text().hover(0), theme->textFont());
    }

    core::facade::Facades* const m_core;
    std::array<ElementColorAdjust*, rowCount> m_rows{};
    // The Layers facade's ID of the layer the rows edit; 0 while none is selected.
    int m_layer = 0;
};

} // namespace

class ColorAdjustWidget::Impl : public QObject
{
public:
    Impl(ColorAdjustWidget* owner, core::facade::Facades* core, Services const& services)
        : core(core), settings(services.settings ? services.settings->propertyWidgetSettings() : nullptr)
    {
        expander = new ToolExpander(true, nullptr);
        expander->setObjectName(QStringLiteral("colorAdjustExpander"));
        connect(
            expander, &ToolExpander::createContent, this, [this] { createContent(true); }, Qt::QueuedConnection);
        connect(
            expander, &ToolExpander::removeContent, this, [this] { removeContent(); }, Qt::QueuedConnection);
        connect(
            expander, &ToolExpander::changeExpand, this, [this](bool expanded) { changeExpand(expanded); },
            Qt::QueuedConnection);
        auto* const row = new QHBoxLayout(owner);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(expander);

        if (core) {
            connect(
                &core->objects(), &core::facade::Objects::selectionChanged, this, [this] { initSetting(); },
                Qt::QueuedConnection);
            // The state shown is the live scene's unless the selection lies in the global one.
            connect(
                &core->scenes(), &core::facade::Scenes::liveChanged, this, [this] { initSetting(); },
                Qt::QueuedConnection);
            // A scene's ID may come back for a scene made later: its state goes with the scene.
            connect(&core->scenes(), &core::facade::Scenes::removed, this,
                    [this](int sceneId) { forgetScene(sceneId); });
        }
        if (settings)
            presets = settings->colorAdjustPresets();
        prune();
        initSetting();
        retranslateUI();
    }

    ~Impl() override
    {
        if (content)
            expander->clearContent();
        resetButton.reset();
        content.reset();
    }

    void retranslateUI()
    {
        expander->setHeaderTitle(QCoreApplication::translate("ColorAdjust", "Color Adjustment"));
        if (content)
            content->retranslate();
    }

private:
    // The global scene's ID when the selection lies in it, the live scene's otherwise.
    QString boxKey() const
    {
        int const selected = core->objects().selectedScene();
        bool const global = selected >= 0 && core->layers().pipMode(selected) == core::video::pip::Global;
        return QString::number(global ? core->scenes().globalID() : core->scenes().liveID());
    }

    // Keeps the entries of the scenes there are, and of the global scene, named as a scene's ID is written.
    void prune()
    {
        if (!core)
            return;
        QList<int> known{core->scenes().globalID()};
        for (core::facade::SceneInfo const& scene : core->scenes().list())
            known.append(scene.id);
        for (QString const& key : presets.keys()) {
            bool number = false;
            int const id = key.toInt(&number, 10);
            if (!number || QString::number(id) != key || !known.contains(id))
                forget(key);
        }
    }

    void forgetScene(int sceneId)
    {
        if (sceneId != core->scenes().globalID())
            forget(QString::number(sceneId));
    }

    void forget(QString const& key)
    {
        if (presets.remove(key) > 0)
            store();
    }

    void setState(SceneState state)
    {
        QString const key = boxKey();
        QVariant const value(static_cast<int>(state));
        if (presets.contains(key) && presets.value(key) == value)
            return;
        presets.insert(key, value);
        store();
    }

    void store()
    {
        if (settings)
            settings->setColorAdjustPresets(presets);
    }

    // Rebuilds the section for the scene of the selection, as its entry says. Within the scene the rows stay and
    // bind to the layer selected now themselves: rolling them in and out again on every click on a layer would only
    // flicker.
    void initSetting()
    {
        if (!core)
            return;
        QString const key = boxKey();
        if (content && key == contentKey)
            return;
        if (content) {
            expander->clearContent();
            resetButton.reset();
            content.reset();
        }
        if (!presets.contains(key))
            return;
        bool number = false;
        int const value = presets.value(key).toInt(&number);
        if (number && value == static_cast<int>(SceneState::Open))
            createContent(true);
        else if (number && value == static_cast<int>(SceneState::Folded))
            createContent(false);
    }

    void createContent(bool expanded)
    {
        if (!core || content)
            return;
        content = std::make_shared<ColorAdjustContent>(core);
        resetButton = std::make_shared<controls::FlatButton>(QStringLiteral("common_reset"), 0, QString(), nullptr,
                                                             controls::FlatButton::Transparent);
        resetButton->setObjectName(QStringLiteral("colorAdjustResetButton"));
        resetButton->setCursor(Qt::PointingHandCursor);
        resetButton->setFixedSize(int(30_dpx), int(30_dpy));
        ColorAdjustContent* const rows = content.get();
        connect(
            resetButton.get(), &controls::BaseButton::clicked, rows, [rows] { rows->resetPalette(); },
            Qt::QueuedConnection);
        contentKey = boxKey();
        expander->setContent(content.get(), expanded, resetButton.get());
        setState(expanded ? SceneState::Open : SceneState::Folded);
    }

    void removeContent()
    {
        if (!content)
            return;
        expander->clearContent();
        if (int const layer = content->boundLayer(); layer != 0)
            core->layers().setPalette(layer, core::facade::LayerPalette());
        setState(SceneState::SwitchedOff);
        resetButton.reset();
        content.reset();
    }

    void changeExpand(bool expanded)
    {
        if (content)
            setState(expanded ? SceneState::Open : SceneState::Folded);
    }

    core::facade::Facades* const core;
    // Held here, not by the section, which only shows them: letting go of a pointer deletes the widget.
    std::shared_ptr<ColorAdjustContent> content;
    std::shared_ptr<controls::FlatButton> resetButton;
    // The scene the rows were made for.
    QString contentKey;
    ToolExpander* expander = nullptr;
    // A scene's ID in decimal to its state; see SceneState. No entry is off.
    QMap<QString, QVariant> presets;
    settings::PropertyWidgetSettings* const settings;
};

ColorAdjustWidget::ColorAdjustWidget(core::facade::Facades* core, Services const& services, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, core, services))
{}

ColorAdjustWidget::~ColorAdjustWidget() = default;

void ColorAdjustWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslateUI();
    QWidget::changeEvent(event);
}

} // namespace ui::tools

#include "moc_color_adjust_widget.cpp"
