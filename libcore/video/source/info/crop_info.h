#pragma once

#include "libcore/video/interfaces/whole_frame_crop.h"

#include <QObject>
#include <QRectF>

namespace core::video::source::info {

// The part of the source frame a layer shows, in fractions of the frame: (0, 0, 1, 1) is the whole frame.
class CropInfo : public QObject
{
    Q_OBJECT

public:
    static constexpr QRectF defaultCroppedRect = wholeFrameCrop;

    CropInfo();
    ~CropInfo() override;

    QRectF croppedRect() const { return m_croppedRect; }
    // Rectangles within Qt's fuzzy comparison of the current one change nothing.
    void setCroppedRect(QRectF const& rect);
    // Whether anything but the whole frame is shown.
    bool cropEnabled() const;

signals:
    void croppedRectChanged();

private:
    QRectF m_croppedRect = defaultCroppedRect;
};

} // namespace core::video::source::info
