#pragma once

#include <QObject>

namespace ui::desktop::drawing::whiteboard {

// The whiteboard's one setting, the opacity of its white background, 0 to 1; in memory only, 1 at first.
//
// Threads: the UI thread only.
class Settings : public QObject
{
    Q_OBJECT

public:
    Settings();
    ~Settings() override;

    double opacity() const { return m_opacity; }
    // Held to 0..1, not-a-number as 0; a change is stored and reported.
    void setOpacity(double opacity);

signals:
    void opacityChanged();

private:
    double m_opacity = 1.0;
};

} // namespace ui::desktop::drawing::whiteboard
