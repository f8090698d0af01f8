/*
 * Holds the drawing choices in memory as the working copy, with the settings store behind them.
 * The setters for tool, weight and colour drop an unchanged value, then assign, store and signal
 * in that order, so a slot that reads back already sees the new value. Loading fills the same
 * fields directly, and both paths pass the weight through validateWeight().
 */
#include "libcore/video/paint/paint_tool_settings.h"

#include "libcore/misc/cursor.h"
#include "libcore/video/mouse/i_mouse_manager.h"

#include <cmath>

namespace core::video::paint {

namespace {

QString const colorKey = QStringLiteral("color");
QString const weightKey = QStringLiteral("weight");
QString const toolKey = QStringLiteral("tool");

} // namespace

int paintToolTypeToInt(PaintToolType tool)
{
    return static_cast<int>(tool);
}

PaintToolType intToPaintToolType(int value)
{
    // The range is tested before the cast, so a stored 9 becomes the pen and not a value without
    // an enumerator. A stored 0 reaches the pen through the fallback.
    if (value >= 2 && value <= 6)
        return static_cast<PaintToolType>(value);
    return PaintToolType::PenTool;
}

PaintToolSettings::PaintToolSettings(mouse::IMouseManager* mouseManager) : m_mouseManager(mouseManager)
{
    // The signals' values cross threads in queued connections.
    qRegisterMetaType<PaintToolType>();
    qRegisterMetaType<ShapeType>();
}

PaintToolSettings::~PaintToolSettings() = default;

void PaintToolSettings::enable()
{
    m_enabled = true;
    // The flag and the mouse mode are both set before the signal, so slots find the new state
    // complete.
    if (m_mouseManager)
        m_mouseManager->setMouseMode(mouse::Mode::Drawing);
    emit enabledChanged(true);
}

void PaintToolSettings::disable()
{
    m_enabled = false;
    // Another component may have taken the mouse meanwhile; its mode stays.
    if (m_mouseManager && m_mouseManager->mouseMode() == mouse::Mode::Drawing)
        m_mouseManager->setMouseMode(mouse::Mode::Normal);
    emit enabledChanged(false);
}

void PaintToolSettings::setEnabled(bool enabled)
{
    if (enabled)
        enable();
    else
        disable();
}

bool PaintToolSettings::isEnabled() const
{
    return m_enabled;
}

void PaintToolSettings::setTool(PaintToolType tool)
{
    // Choosing the current tool again stores and signals no tool change but still reaches
    // enable(), which switches drawing back on.
    if (tool != m_tool) {
        m_tool = tool;
        setValue(toolKey, paintToolTypeToInt(tool));
        emit toolChanged(tool);
    }
    enable();
}

PaintToolType PaintToolSettings::tool() const
{
    return m_tool;
}

void PaintToolSettings::setWeight(float weight)
{
    // The comparison needs the limited value: at weight 20 a request for 35 becomes 20 and ends
    // here, with nothing stored or signalled.
    float const valid = validateWeight(weight);
    if (valid == m_weight)
        return;
    m_weight = valid;
    setValue(weightKey, valid);
    emit weightChanged(valid);
}

float PaintToolSettings::weight() const
{
    return m_weight;
}

void PaintToolSettings::setColor(QColor const& color)
{
    if (color == m_color)
        return;
    m_color = color;
    setValue(colorKey, color);
    emit colorChanged(color);
}

QColor PaintToolSettings::color() const
{
    return m_color;
}

void PaintToolSettings::setShape(ShapeType shape)
{
    if (shape == m_shape)
        return;
    m_shape = shape;
    emit shapeChanged(shape);
}

ShapeType PaintToolSettings::shape() const
{
    return m_shape;
}

void PaintToolSettings::setStampSettings(StampSettings const& stampSettings)
{
    m_stampSettings = stampSettings;
}

StampSettings PaintToolSettings::stampSettings() const
{
    return m_stampSettings;
}

void PaintToolSettings::loadFromSettings()
{
    // Assigning the fields without the setters keeps loading silent: nothing is written back or
    // signalled, and drawing is not switched on as setTool() would do.
    m_tool = intToPaintToolType(getValue(toolKey, 0).toInt());
    m_weight = validateWeight(getValue(weightKey, 1.0f).toFloat());
    QVariant const color = getValue(colorKey, QColor(255, 0, 0));
    // A colour stored as another type (a name, say) is converted; one that does not convert gives an invalid colour.
    m_color = color.value<QColor>();
}

bool PaintToolSettings::saveToSettings(bool full)
{
    if (!full)
        return true;
    // The three values share one transaction, and a write that fails returns before commit().
    TransactionGuard transaction;
    if (!transaction.isOpen())
        return false;
    if (!setValue(colorKey, m_color) || !setValue(weightKey, m_weight) ||
        !setValue(toolKey, paintToolTypeToInt(m_tool)))
        return false;
    return transaction.commit();
}

} // namespace core::video::paint

core::misc::CursorShape toolShape(core::video::paint::PaintToolType tool)
{
    using core::video::paint::PaintToolType;
    switch (tool) {
    case PaintToolType::PenTool:
        return core::misc::CursorShape::Brush;
    case PaintToolType::FillTool:
        return core::misc::CursorShape::Fill;
    case PaintToolType::EraserTool:
        return core::misc::CursorShape::Eraser;
    default:
        return core::misc::CursorShape::Arrow;
    }
}

float validateWeight(float weight)
{
    // Not a number compares false with everything, so without its own test it would pass both
    // limits and be returned.
    if (std::isnan(weight) || weight < 1.0f)
        return 1.0f;
    if (weight > 20.0f)
        return 20.0f;
    return weight;
}

#include "moc_paint_tool_settings.cpp"
