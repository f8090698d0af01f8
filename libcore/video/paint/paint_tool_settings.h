#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/paint/shape.h"
#include "libcore/video/paint/stamp_settings.h"

#include <QColor>
#include <QObject>

namespace core::misc {
enum class CursorShape : int;
}

namespace core::video::mouse {
class IMouseManager;
}

namespace core::video::paint {

enum class PaintToolType : int
{
    PenTool = 0,
    // No drawing tool: a press starts nothing.
    ReservedTool = 1,
    FillTool = 2,
    EraserTool = 3,
    ShapeTool = 4,
    MoveOverlayTool = 5,
    StampTool = 6,
};

int paintToolTypeToInt(PaintToolType tool);
// 2 to 6 give that tool; anything else, a stored 1 included, gives the pen.
PaintToolType intToPaintToolType(int value);

// What the user has chosen in the drawing panel, shared by the drawings of all boxes: whether drawing is on, the
// tool, the pen's weight (1 to 20) and colour, the shape of the shape tool and the current stamp. The colour, the
// weight and the tool are stored as they change; the shape, the stamp and the enabled state are not stored.
// Switching drawing on puts the mouse manager into its drawing mode, switching it off puts back the normal mode
// when the drawing mode still holds.
//
// Threads: the user-interface thread only; no lock of its own.
class PaintToolSettings : public QObject, public AppSettingsObject
{
    Q_OBJECT

public:
    // The mouse manager is not owned and may be null.
    explicit PaintToolSettings(mouse::IMouseManager* mouseManager);
    ~PaintToolSettings() override;

    // Both signal every call, also when the state does not change.
    void enable();
    void disable();
    void setEnabled(bool enabled);
    bool isEnabled() const;

    // Choosing a tool also switches drawing on.
    void setTool(PaintToolType tool);
    PaintToolType tool() const;
    // Held to 1..20; not a number gives 1.
    void setWeight(float weight);
    float weight() const;
    void setColor(QColor const& color);
    QColor color() const;
    void setShape(ShapeType shape);
    ShapeType shape() const;
    void setStampSettings(StampSettings const& stampSettings);
    StampSettings stampSettings() const;

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

signals:
    void toolChanged(core::video::paint::PaintToolType tool);
    void weightChanged(float weight);
    void colorChanged(QColor const& color);
    void enabledChanged(bool isEnabled);
    void shapeChanged(core::video::ShapeType shape);

private:
    mouse::IMouseManager* m_mouseManager;
    PaintToolType m_tool = PaintToolType::PenTool;
    ShapeType m_shape = ShapeType::Rectangle;
    QColor m_color;
    float m_weight = 1.0f;
    bool m_enabled = false;
    StampSettings m_stampSettings;
};

} // namespace core::video::paint

Q_DECLARE_METATYPE(core::video::paint::PaintToolType)
Q_DECLARE_METATYPE(core::video::ShapeType)

// The cursor of a tool: the brush, fill and eraser cursors for their tools, the arrow for the others.
core::misc::CursorShape toolShape(core::video::paint::PaintToolType tool);
// Held to 1..20; not a number gives 1.
float validateWeight(float weight);
