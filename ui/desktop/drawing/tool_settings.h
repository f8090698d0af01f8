#pragma once

#include "libcore/video/paint/stamp_settings.h"

#include <QColor>
#include <QFont>
#include <QObject>

namespace ui::desktop::drawing {

// What a press on a drawing canvas does.
enum class Tool
{
    Arrow = 0, // nothing: the desktop windows let the mouse through
    Pen = 1,
    Stamp = 2,
    Marker = 3,
    Eraser = 4, // a pen stroke of alpha 0, which clears
    Text = 5,   // opens the inline text editor
};

// The current drawing tool and its settings, shared by the tool bar (which writes them), the canvases and the text
// editor (which read them). Each setter emits its signal only when the value changes; the stamp is taken by the
// canvases when a stroke starts and is stored without a signal.
//
// Threads: the UI thread only.
class ToolSettings : public QObject
{
    Q_OBJECT

public:
    ToolSettings();
    ~ToolSettings() override;

    Tool tool() const { return m_tool; }
    void setTool(Tool tool);
    // Pixels; at first 10 design points of the screen's vertical DPI.
    double weight() const { return m_weight; }
    // Any value unequal to the stored one is stored, not-a-number included.
    void setWeight(double weight);
    QColor color() const { return m_color; }
    void setColor(QColor const& color);
    QFont font() const { return m_font; }
    void setFont(QFont const& font);
    core::video::paint::StampSettings stamp() const { return m_stamp; }
    void setStamp(core::video::paint::StampSettings const& stamp);

signals:
    void toolChanged();
    void weightChanged();
    void colorChanged();
    void fontChanged();

private:
    Tool m_tool = Tool::Arrow;
    double m_weight;
    QColor m_color = Qt::red;
    QFont m_font;
    core::video::paint::StampSettings m_stamp;
};

} // namespace ui::desktop::drawing
