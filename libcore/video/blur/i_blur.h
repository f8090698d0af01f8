#pragma once

#include <QObject>
#include <QPair>
#include <QPointF>
#include <QVector>

namespace core::video::blur {

// A box's blurred areas: rectangles given by two opposite corners in frame-relative coordinates.
class IBlur : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~IBlur() override = default;

    // Removes every blur area.
    virtual void clear() = 0;
    // The rest answers as a blur that holds no areas and is switched off, which is what a drawing that only
    // clears the areas needs of it.
    virtual void setVisible(bool visible) {}
    virtual bool isVisible() const { return false; }
    // The editing mode, in which presses on the preview draw new areas.
    virtual void setEnabled(bool enabled) {}
    virtual bool isEnabled() const { return false; }
    // True while any area is held, even one that covers nothing.
    virtual bool existBlur() const { return false; }
    virtual QVector<QPair<QPointF, QPointF>> vertices() const { return {}; }
    virtual void setVertices(QVector<QPair<QPointF, QPointF>> const& vertices) {}

signals:
    void enabledChanged(bool enabled);
    void visibleChanged(bool visible);
    void blurAdded();
};

} // namespace core::video::blur
