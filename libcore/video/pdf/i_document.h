#pragma once

#include <QRect>

#include <memory>

namespace core::media {
class IVideoSample;
}

namespace core::video::pdf {

class Notifier;

// Quarter turns clockwise, handed unchanged to page rendering.
enum Rotation : int
{
    Upright = 0,
    Clockwise = 1,
    UpsideDown = 2,
    CounterClockwise = 3,
};

// One open PDF file shown as a vertical column of pages, rendered on a thread of its own into frames of the
// visible part of the column (the view rectangle, in document pixels).
class IDocument
{
public:
    // state()
    enum State : int
    {
        Open = 0,
        Failed = 1,
    };

    // error(): why the file could not be opened.
    enum Error : int
    {
        NoError = 0,
        UnknownError = 1,
        FileError = 2,
        FormatError = 3,
        PasswordError = 4,
        SecurityError = 5,
        PageError = 6,
    };

    virtual ~IDocument() = default;
    virtual int state() const = 0;
    virtual int error() const = 0;
    // The latest rendered frame; empty before the first one.
    virtual std::shared_ptr<media::IVideoSample> sample() = 0;
    virtual void setViewRect(QRect const& rect) = 0;
    // Pixels per point.
    virtual void setScaleFactor(double scale) = 0;
    virtual double scaleFactor() const = 0;
    virtual void setRotation(Rotation rotation) = 0;
    virtual Rotation rotation() const = 0;
    // In document pixels at the current scale and rotation; (0, 0, -1, -1) for an index outside the pages.
    virtual QRect pageRect(int index) const = 0;
    // Points between pages.
    virtual int pageSpacing() const = 0;
    // Pixels, down to the last row of the last page.
    virtual int documentHeight() const = 0;
    virtual void startRender() = 0;
    virtual void stopRender() = 0;
    virtual int pageCount() const = 0;
    // The first page the last rendered view showed.
    virtual int currentPageIndex() const = 0;
    // Told, from the render thread, whenever the current page changes.
    virtual void setNotifier(std::shared_ptr<Notifier> const& notifier) = 0;
};

} // namespace core::video::pdf
