#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QVector>

#include <memory>
#include <vector>

namespace core::video::paint {

enum class CommandType
{
    DrawLine = 0,
    Fill = 1,
    Erase = 2,
    Clear = 3,
    DrawShape = 4,
    MoveOverlay = 5,
    DrawStamp = 6,
    DrawStraightLine = 7,
};

// Pixel position of a frame-relative point, each product truncated toward zero.
QPoint floatPointToLocalPoint(QPointF const& point, QSize const& size);
QPointF localPointToFloat(QPoint const& point, QSize const& size);
// The pixel square a pen dot of the given width covers, with a pixel of margin for antialiasing.
QRect pointRect(QPoint const& point, double width);
// The squares of all points' pen dots together, clipped to the image; null for no points.
QRect boundingRect(QVector<QPointF> const& points, double width, QSize const& size);

// 4-connected flood fill of the pixels exactly equal to the seed's value with the colour made opaque. `changed`,
// when given, receives the bounding box of the filled pixels; it is left alone when nothing is filled.
void fill(QImage& image, QPoint const& seed, QColor const& color, QRect* changed);

// One gesture of one drawing tool. Each redo first puts back what the previous redo changed, so a command redrawn
// after every pointer move replaces its previous rendering, and undo puts back only that rectangle.
// No lock of its own: the drawing overlay uses commands on one thread, and draws them into its picture under its
// buffer lock (a growing stroke draws into pictures of its own, off the lock).
class Command
{
public:
    explicit Command(CommandType type) : m_type(type) {}
    virtual ~Command() = default;

    Command(Command const&) = delete;
    Command& operator=(Command const&) = delete;

    CommandType type() const { return m_type; }

    virtual void addPoint(QPointF const& point) = 0;
    virtual void redoCommand(QImage& image) = 0;
    virtual void undoCommand(QImage& image) = 0;

private:
    CommandType m_type;
};

// Pixels one drawing step changed, to be laid into the drawing as they are (alpha included), at `at`.
struct Patch
{
    QPoint at;
    QImage pixels;
};

// Copies `pixels` into `target` at `at` as they are, alpha included, clipped to the target; both of 32 bits a pixel
// and of one format (a picture QPainter would convert from and to on the way, losing low alphas' colours).
void putPixels(QImage& target, QPoint const& at, QImage const& pixels);

// A pen or eraser stroke, which can also be drawn piece by piece as it grows.
//
// While the stroke grows, drawGrowth() draws only what the points added since its last call change: the picture's
// tiles around the new segments, each drawn again from what lay under the stroke with the segments that reach it,
// which gives the same pixels as stroking the whole polyline once (a translucent colour is laid on once where
// segments overlap). It reads the picture and leaves it alone; the caller lays the patches in. The cost of a call
// does not grow with the length of the stroke. redoCommand() and undoCommand() first put back what lay under the
// stroke, drawn whole or in pieces.
class StrokeCommand : public Command
{
public:
    explicit StrokeCommand(CommandType type);
    ~StrokeCommand() override;

    void undoCommand(QImage& image) override;

    // False, with nothing drawn, for a picture that is not of 32 bits a pixel: redoCommand() then draws the stroke.
    // A picture of another size than at the last call starts the growth again from the picture as it is.
    bool drawGrowth(QImage const& image, std::vector<Patch>& patches);
    // Lets go of what only the growth needs; what lay under the stroke stays, for undo.
    void endGrowth();

protected:
    // The points of the stroke as recorded, its colour and how it is laid on.
    virtual QVector<QPointF> const& recordedPoints() const = 0;
    virtual QColor strokeColor() const = 0;
    virtual double strokeWeight() const = 0;
    virtual bool erases() const = 0;
    // Puts back what lay under the stroke, wherever it was drawn.
    void restoreUnder(QImage& image);
    // Draws a polyline of frame-relative points whole, as one stroke (a dot for a single pixel).
    void drawWhole(QImage& image, QVector<QPointF> const& points) const;
    // Keeps what lies under `rect` of the image, for the next restore.
    void keepUnder(QImage const& image, QRect const& rect);

private:
    struct Growth;
    std::unique_ptr<Growth> m_growth;
};

// A freehand pen stroke, smoothed on request once it has more than 20 points.
class DrawLineCommand : public StrokeCommand
{
public:
    DrawLineCommand(double weight, QColor const& color);
    ~DrawLineCommand() override;

    void addPoint(QPointF const& point) override;
    void redoCommand(QImage& image) override;

    void setSmoothLine(bool smooth);
    // Where the drawn stroke ends: after smoothing the end of the curve, not the pointer's last position. At least
    // one point must have been added.
    QPointF lastPoint() const;

protected:
    QVector<QPointF> const& recordedPoints() const override;
    QColor strokeColor() const override;
    double strokeWeight() const override;
    bool erases() const override { return false; }

private:
    struct Impl;
    Impl* d;
};

// A stroke that clears the drawing's alpha under it.
class EraseCommand : public StrokeCommand
{
public:
    explicit EraseCommand(double weight);
    ~EraseCommand() override;

    void addPoint(QPointF const& point) override;
    void redoCommand(QImage& image) override;

protected:
    QVector<QPointF> const& recordedPoints() const override;
    QColor strokeColor() const override { return Qt::black; }
    double strokeWeight() const override;
    bool erases() const override { return true; }

private:
    struct Impl;
    Impl* d;
};

// A line from the first point given to the last, snapped to horizontal, vertical or diagonal.
class DrawStraightLineCommand : public Command
{
public:
    DrawStraightLineCommand(double weight, QColor const& color);
    ~DrawStraightLineCommand() override;

    void addPoint(QPointF const& point) override;
    void redoCommand(QImage& image) override;
    void undoCommand(QImage& image) override;

    QPointF lastPoint() const;

private:
    struct Impl;
    Impl* d;
};

// A flood fill from the last point given.
class FillCommand : public Command
{
public:
    explicit FillCommand(QColor const& color);
    ~FillCommand() override;

    void addPoint(QPointF const& point) override;
    void redoCommand(QImage& image) override;
    void undoCommand(QImage& image) override;

private:
    struct Impl;
    Impl* d;
};

// Clears the whole drawing, keeping a copy for undo.
class ClearCommand : public Command
{
public:
    ClearCommand();
    ~ClearCommand() override;

    void addPoint(QPointF const& point) override;
    void redoCommand(QImage& image) override;
    void undoCommand(QImage& image) override;

private:
    struct Impl;
    Impl* d;
};

// A drag of the whole drawing, turned into a pixel offset that the overlay applies to its buffer. The image
// operations do nothing.
class MoveOverlayCommand : public Command
{
public:
    MoveOverlayCommand();
    ~MoveOverlayCommand() override;

    void addPoint(QPointF const& point) override;
    void redoCommand(QImage& image) override;
    void undoCommand(QImage& image) override;
    // Live, after a new point, adds the step since the previous point; redone from the history, the whole drag.
    void redoCommand(QPoint& offset, QSize const& size);
    void undoCommand(QPoint& offset);

private:
    struct Impl;
    Impl* d;
};

} // namespace core::video::paint
