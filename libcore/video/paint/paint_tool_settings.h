#pragma once

#include "libcore/data_storing/app_settings_object.h"

#include <QColor>
#include <QObject>

namespace core::video::mouse {
class IMouseManager;
}

namespace core::video::paint {

// The drawing tool the user has chosen, shared by the drawings of all boxes: whether drawing is on, and the pen's
// weight (in pixels of the drawing) and colour. Changes are stored at once.
class PaintToolSettings : public QObject, public AppSettingsObject
{
    Q_OBJECT

public:
    // The mouse manager may be null.
    explicit PaintToolSettings(mouse::IMouseManager* mouseManager);
    ~PaintToolSettings() override;

    void setEnabled(bool enabled);
    bool isEnabled() const;
    // Below 1 becomes 1.
    void setWeight(float weight);
    float weight() const;
    void setColor(QColor const& color);
    QColor color() const;

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

signals:
    void enabledChanged(bool enabled);
    void weightChanged(float weight);
    void colorChanged(QColor const& color);

private:
    mouse::IMouseManager* m_mouseManager;
    bool m_enabled = false;
    float m_weight = 5.0f;
    QColor m_color = Qt::red;
};

} // namespace core::video::paint
