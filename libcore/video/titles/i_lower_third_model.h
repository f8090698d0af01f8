#pragma once

#include "libcore/video/titles/records.h"

#include <QObject>

#include <list>

class QImage;
class QPainter;
class QRectF;

namespace core::video::lower_third {

// The animated titles of one box: the titles the user made, which one is on air, and its drawing.
class ILowerThirdModel : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void load(int id) = 0;
    virtual bool save(bool full) = 0;
    virtual int ID() const = 0;

    virtual std::list<MetaInfo> getUserCreatedLowerThirds() const = 0;
    virtual int getNumberOfUserCreatedLowerThirds() const = 0;
    virtual void activateUserLowerThird(int id) = 0;
    virtual void deactivateUserLowerThird() = 0;

    // Draws the title on air into the box's frame (video thread).
    virtual void drawLowerThird(QImage* image) = 0;
    virtual void drawForUser(QPainter* painter, QRectF const& previewRect) const = 0;
    virtual bool isFocused() const = 0;
    virtual void setSelect(bool selected) = 0;
    virtual bool isVisibleUserCreatedLowerThirds() const = 0;

signals:
    void userLowerThirdsVisibleChanged();
};

} // namespace core::video::lower_third
