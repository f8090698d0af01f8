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
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    // The editing mode, in which presses on the preview draw new areas.
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    // True while any area is held, even one that covers nothing.
    virtual bool existBlur() const = 0;
    virtual QVector<QPair<QPointF, QPointF>> vertices() const = 0;
    virtual void setVertices(QVector<QPair<QPointF, QPointF>> const& vertices) = 0;

signals:
    void enabledChanged(bool enabled);
    void visibleChanged(bool visible);
    void blurAdded();
};

} // namespace core::video::blur
