#include "libcore/video/paint/stamp_stroke.h"

#include "libcore/misc/svg_guard.h"

#include <QLineF>
#include <QPainter>
#include <QSvgRenderer>
#include <QVector>

#include <cmath>
#include <limits>
#include <random>

namespace core::video::paint {

namespace {

bool isUnset(QPointF const& point)
{
    return point.x() == 0.0 && point.y() == 0.0;
}

std::uint32_t randomSeed()
{
    std::random_device device;
    return device();
}

} // namespace

struct DrawStampCommand::Impl
{
    Impl(double weight, QColor const& color, StampSettings settings, std::uint32_t seed)
        // A weight that is no number would make every width and margin undefined; it draws as the lightest pen.
        : weight(std::isfinite(weight) ? weight : 1.0), color(color), stampSettings(std::move(settings)),
          sizeRange(finiteOrZero(stampSettings.sizeRange())), scatterRange(finiteOrZero(stampSettings.scatterRange())),
          randomSize(std::abs(sizeRange) >= std::numeric_limits<double>::epsilon()), random(seed)
    {
        // Stamps are the user's files and packages from anywhere: only their guarded form is rendered, and an icon
        // the guard refuses draws nothing. Guarded once here, not for every copy.
        for (int i = 0; i < stampSettings.iconsCount(); ++i)
            icons.append(misc::safeSvgData(stampSettings.icon(i)).value_or(QByteArray()));
    }

    static double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

    double weight;
    QColor color;
    StampSettings stampSettings;
    QVector<QByteArray> icons;
    double sizeRange;
    double scatterRange;
    QPoint backupPos;
    QImage backupImage;
    QVector<QPointF> stampPoints;
    QVector<QImage> stampImages;
    QPointF lastStamp;
    QPointF pendingPoint;
    bool pendingUsed = false;
    bool randomSize;
    std::mt19937 random;

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); }

    void restore(QImage& image)
    {
        if (!backupImage.isNull()) {
            QPainter painter(&image);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(backupPos, backupImage);
        }
        backupImage = QImage();
        backupPos = QPoint();
    }

    QImage renderCopy(double width, QSize const& bufferSize)
    {
        int const count = icons.size();
        if (count == 0)
            return QImage();
        double const base = std::max(10.0, width);
        int const index = std::uniform_int_distribution<int>(0, count - 1)(random);
        double const side = randomSize ? std::ceil(base * uniform(std::min(0.0, sizeRange), std::max(0.0, sizeRange)))
                                       : std::ceil(base);
        // A stamp from outside may carry any size range; a copy never gets larger than the buffer it is drawn in.
        double const limit = std::max(bufferSize.width(), bufferSize.height());
        int const pixels = static_cast<int>(std::min(side, limit));
        if (!(pixels > 0))
            return QImage();
        QImage copy(pixels, pixels, QImage::Format_ARGB32);
        copy.fill(Qt::transparent);
        QSvgRenderer renderer(icons.at(index));
        if (renderer.isValid()) {
            QPainter painter(&copy);
            renderer.render(&painter, QRectF(0, 0, pixels, pixels));
        }
        return copy;
    }

    // The pen-dot squares of the placed points moved out by the size margin, together with every copy's own
    // square, so that undo puts back every pixel a copy touched.
    QRect backupRect(double width, QSize const& size) const
    {
        double const growth = std::ceil(sizeRange * 100.0 + width);
        int const g = static_cast<int>(qBound(-1.0e6, growth, 1.0e6));
        QRect rect;
        for (int i = 0; i < stampPoints.size(); ++i) {
            QPoint const position = floatPointToLocalPoint(stampPoints[i], size);
            QRect const dot = pointRect(position, width);
            rect = rect.united(g >= 0 ? dot.adjusted(-g, -g, g, g) : dot);
            if (!stampImages[i].isNull())
                rect = rect.united(QRect(position, stampImages[i].size()));
        }
        return rect.intersected(QRect(QPoint(0, 0), size));
    }
};

DrawStampCommand::DrawStampCommand(double weight, QColor const& color, StampSettings stampSettings)
    : DrawStampCommand(weight, color, std::move(stampSettings), randomSeed())
{}

DrawStampCommand::DrawStampCommand(double weight, QColor const& color, StampSettings stampSettings, std::uint32_t seed)
    : Command(CommandType::DrawStamp), d(new Impl(weight, color, std::move(stampSettings), seed))
{}

DrawStampCommand::~DrawStampCommand() = default;

void DrawStampCommand::addPoint(QPointF const& point)
{
    double const s = std::abs(d->scatterRange);
    double const dx = d->uniform(-s, s);
    double const dy = d->uniform(-s, s);
    d->pendingPoint = point + QPointF(dx, dy);
    d->pendingUsed = false;
}

void DrawStampCommand::redoCommand(QImage& image)
{
    if (isUnset(d->pendingPoint) || image.isNull())
        return;
    QSize const size = image.size();
    double const width = d->weight * size.width() / 230.0;
    bool place = d->stampPoints.isEmpty();
    if (!place && !d->pendingUsed) {
        double const distance =
            QLineF(floatPointToLocalPoint(d->lastStamp, size), floatPointToLocalPoint(d->pendingPoint, size)).length();
        if (distance < width) {
            // Too close to the last copy: the buffer already shows everything placed.
            d->pendingUsed = true;
            return;
        }
        place = true;
    }
    if (place) {
        d->lastStamp = d->pendingPoint;
        d->stampPoints.append(d->pendingPoint);
        d->stampImages.append(d->renderCopy(width, size));
    }

    d->restore(image);
    QRect const rect = d->backupRect(width, size);
    d->backupPos = rect.topLeft();
    d->backupImage = image.copy(rect);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < d->stampPoints.size(); ++i) {
        if (!d->stampImages[i].isNull())
            painter.drawImage(floatPointToLocalPoint(d->stampPoints[i], size), d->stampImages[i]);
    }
    painter.end();
    d->pendingUsed = true;
}

void DrawStampCommand::undoCommand(QImage& image)
{
    d->restore(image);
}

} // namespace core::video::paint
