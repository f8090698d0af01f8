#pragma once

#include "libcore/video/titles/records.h"

#include <QObject>

class QImage;

namespace core::video::lower_third {

// Draws one title into the frames of its box and plays its entrance and exit. Made on the user-interface thread;
// drawLowerThird and the rectangle read after it come from the video thread. Painters are released through
// deletePainter(), never deleted directly (they are QObjects whose signals may still be queued).
class IPainter : public QObject
{
    Q_OBJECT

public:
    IPainter() : QObject(nullptr) {}

    // The animation type (0..15), 16 for the null painter.
    virtual int getType() const = 0;
    virtual void drawLowerThird(QImage* image) = 0;
    // Replaces the content; ignored unless the title id is the painter's own.
    virtual void updateLowerThird(MetaInfo const& metaInfo, AnimationFiles const& animationFiles) = 0;
    virtual void playAnimation() = 0;
    virtual void playBackAnimation() = 0;
    // Shows the title at rest at once, also after an exit.
    virtual void playLowerThird() = 0;
    virtual int getLowerThirdId() const = 0;
    // Fractions of the frame, y the bottom edge; drawing refreshes its height.
    virtual RectPosition const& getLowerThirdRectPosition() const = 0;
    virtual void setIsRtlEnabled(bool enabled) = 0;
    virtual void deletePainter() { deleteLater(); }

signals:
    void finishedBackAnimation(int lowerThirdId);
};

} // namespace core::video::lower_third
