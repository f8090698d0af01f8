#pragma once

#include "libcore/data_storing/app_settings_object.h"

#include <QObject>
#include <QString>

class QImage;
class QPainter;
class QRectF;

namespace core::video {

// One overlay object of a box, painted over its composed layers. Stored as a child object of its box with the
// value "type" naming its kind.
class IObjectItem : public QObject, public AppSettingsObject
{
    Q_OBJECT

public:
    enum class Type : int
    {
        Text = 1,
        Time = 2,
        EffectStack = 3,
        Draw = 4,
        Title = 5,
    };

    using QObject::QObject;

    virtual Type type() const = 0;
    virtual QString name() const = 0;
    virtual void setVisible(bool visible) {}
    virtual bool isVisible() const { return true; }
    // Called by the object list just before the object leaves it.
    virtual void beforeDeleteObject() {}
    // Whether setVisible has an effect now.
    virtual bool canChangeVisibility() const { return true; }
    // Paints the object into the box's output picture (video thread).
    virtual void draw(QImage* image) = 0;
    // Paints the editing decorations over the preview (UI thread).
    virtual void drawForUser(QPainter* painter, QRectF const& previewRect) const {}
    // The object is being edited with the mouse.
    virtual bool isFocused() const { return false; }
    virtual void setSelect(bool selected) {}

signals:
    void nameChanged();
    void visibleChanged();
};

// The name stored under "type"; an unknown value gives "text".
QString objectTypeName(IObjectItem::Type type);

} // namespace core::video
