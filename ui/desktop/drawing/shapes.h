#pragma once

#include "libcore/video/paint/stamp_settings.h"

#include <QColor>
#include <QFont>
#include <QMap>
#include <QObject>
#include <QPen>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

namespace ui::desktop::drawing::shape {

// One shape of a drawing: it knows the rectangle it covers and reports every rectangle of painter coordinates that
// must be repainted after it changed. Committed shapes never change.
//
// Threads: the UI thread (or whichever thread owns the painter drawing it); shapes are not shared between threads.
class IShape : public QObject
{
    Q_OBJECT

public:
    ~IShape() override;

    virtual QRectF boundRect() const = 0;
    virtual void draw(QPainter& painter) = 0;
    // 0 stroke, 1 text.
    virtual int type() const = 0;

signals:
    void contentChanged(QRectF const& rect);
};

namespace curve {

// The style a stroke is drawn in. One drawer serves exactly one stroke.
class IDrawer
{
public:
    virtual ~IDrawer();
    // The square that one point of the stroke can cover.
    virtual QSizeF pointBoundSize() const = 0;
    virtual void draw(QVector<QPointF> const& points, QPainter& painter) = 0;
};

// Straight segments through the points. The pen replaces the pixels under it, transparency included (so a colour of
// alpha 0 erases); the marker, with square ends, tints what lies under it.
//
// A repaint draws only the segments that can reach the painter's clip, found through the bounds of runs of points
// kept as the stroke grows, so a long stroke costs the same per repainted segment as a short one.
class PenDrawer : public IDrawer
{
public:
    enum class Mode
    {
        Pen = 0,
        Marker = 1,
    };

    PenDrawer(Mode mode, QColor color, double width);

    QSizeF pointBoundSize() const override;
    void draw(QVector<QPointF> const& points, QPainter& painter) override;

    Mode mode() const { return m_mode; }
    QPen const& pen() const { return m_pen; }
    double width() const { return m_width; }

private:
    struct Run
    {
        double left, top, right, bottom;
    };
    double reach() const;
    void indexRuns(QVector<QPointF> const& points);

    Mode m_mode;
    QPen m_pen;
    double m_width;
    // The bounds of runs of points and, a level up, of groups of runs.
    std::vector<Run> m_runs;
    std::vector<Run> m_groups;
    int m_indexedPoints = 0;
};

// Pictures of a stamp set scattered along the stroke. Every draw restarts one generator from the seed drawn at
// construction, so repaints, flattening and saving show the same stamps at the same places; a new stroke has a new
// seed. Pictures are rendered once per icon and pixel size and kept for the drawer's life.
class StampDrawer : public IDrawer
{
public:
    // No stamp copy is ever larger than this: the pictures are kept rendered, and a weight from anywhere must not
    // make a square of millions of pixels a side.
    static constexpr int maxStampSide = 1024;

    StampDrawer(core::video::paint::StampSettings const& stamp, double weight);

    QSizeF pointBoundSize() const override;
    void draw(QVector<QPointF> const& points, QPainter& painter) override;

    // The pixel size the copies have when their size is not drawn at random; at least 10.
    double size() const { return m_size; }
    // Whether each copy's size is drawn between 10 and size times the size range: only when that range is above 0
    // and reaches past 10; otherwise every copy has the fixed size.
    bool drawsSize() const { return m_drawsSize; }
    // The largest side a copy can have.
    int largestSide() const;

private:
    QPixmap picture(int icon, int side);

    std::uint32_t m_seed;
    core::video::paint::StampSettings m_stamp;
    double m_size;
    double m_scatter;
    bool m_drawsSize;
    QMap<int, QMap<int, QPixmap>> m_stampCache;
};

} // namespace curve

// A stroke: the points the mouse passed through, drawn by its drawer. Each added point reports the rectangle of the
// segment it ends (the first point its own), never the whole stroke.
class Curve : public IShape
{
public:
    explicit Curve(std::shared_ptr<curve::IDrawer> drawer);
    ~Curve() override;

    void addPoint(QPointF const& point);
    QRectF boundRect() const override;
    // What one point at the place covers.
    QRectF boundRect(QPointF const& point) const;
    void draw(QPainter& painter) override;
    int type() const override { return 0; }

    QVector<QPointF> const& points() const { return m_points; }

private:
    std::shared_ptr<curve::IDrawer> m_drawer;
    QVector<QPointF> m_points;
    QRectF m_bound;
};

// A text at a top-left point, laid out at the width of its own advance with word wrap, so its bound is fixed at
// construction. It reports nothing by itself; it is drawn over what lies under it.
class PlainText : public IShape
{
public:
    PlainText(QString const& text, QPointF topLeft, QFont const& font, QColor color);
    ~PlainText() override;

    QRectF boundRect() const override { return m_bound; }
    void draw(QPainter& painter) override;
    int type() const override { return 1; }

    QString const& text() const { return m_text; }

private:
    QString m_text;
    QPointF m_topLeft;
    QFont m_font;
    QColor m_color;
    QRectF m_bound;
};

} // namespace ui::desktop::drawing::shape
