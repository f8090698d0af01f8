#include "libcore/video/effects/vzv1/border_effect.h"

#include "libcore/video/effects/vzv1/animation.h"
#include "libcore/video/effects/vzv1/object_placement.h"
#include "libcore/video/effects/vzv1/reader.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QRect>
#include <QRegularExpression>
#include <QTransform>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace core::video::effects::vzv1 {

namespace {

// Text members end at their first NUL byte.
QString borderScriptText(QByteArray const& bytes)
{
    int const end = bytes.indexOf('\0');
    return QString::fromUtf8(bytes.constData(), end < 0 ? bytes.size() : end);
}

// Corners this far outside the frame already put it out of sight; beyond it the painter's fixed-point coordinates
// would overflow.
constexpr double MaxCornerFraction = 100.0;

// A value that is no number puts the corner on the edge.
double cornerCoordinate(QString const& text)
{
    bool ok = false;
    double const value = text.toDouble(&ok);
    if (!ok || std::isnan(value))
        return 0.0;
    return std::clamp(value, -MaxCornerFraction, MaxCornerFraction);
}

struct BorderProjection
{
    // Null at first, so that the first draw computes the transform.
    QRect cachedRect;
    QPointF corners[4];
    QTransform transform;
};

} // namespace

struct BorderEffect::Impl
{
    QImage borderImage;
    QVector<BorderProjection> projections;
};

BorderEffect::BorderEffect(EffectHash const& hash, QString const& path)
    : AbstractEffect(EffectType::Vzv1Border, EngineType::Border, hash), d(std::make_unique<Impl>())
{
    Reader const reader(path);
    QString const text = borderScriptText(reader.readFileData(QStringLiteral("Settings.xml")));
    {
        Animation const animation(text);
        d->borderImage = decodeEffectImage(reader.readFileData(animation.currentFrameFile()));
        if (!d->borderImage.isNull())
            d->borderImage = d->borderImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    // The packages write the attributes in this one order; an element written otherwise is not a projection.
    static QRegularExpression const element(QStringLiteral(
        "<Projection p3x=\"([^\"]+)\" p2x=\"([^\"]+)\" p3y=\"([^\"]+)\" p1x=\"([^\"]+)\" p2y=\"([^\"]+)\" "
        "p0x=\"([^\"]+)\" p1y=\"([^\"]+)\" p0y=\"([^\"]+)\"/>"));
    auto matches = element.globalMatch(text);
    while (matches.hasNext()) {
        QRegularExpressionMatch const match = matches.next();
        BorderProjection projection;
        projection.corners[3] = QPointF(cornerCoordinate(match.captured(1)), cornerCoordinate(match.captured(3)));
        projection.corners[2] = QPointF(cornerCoordinate(match.captured(2)), cornerCoordinate(match.captured(5)));
        projection.corners[1] = QPointF(cornerCoordinate(match.captured(4)), cornerCoordinate(match.captured(7)));
        projection.corners[0] = QPointF(cornerCoordinate(match.captured(6)), cornerCoordinate(match.captured(8)));
        d->projections.append(projection);
    }
    if (d->projections.isEmpty())
        throw std::runtime_error("Invalid border effect settings.");
}

BorderEffect::~BorderEffect() = default;

void BorderEffect::draw(QImage* image, VideoBoxEffectContext*)
{
    if (!image || image->isNull())
        return;
    int const width = image->width();
    int const height = image->height();
    // Every projection shows the frame as it came, not as the ones before it left it.
    QImage const original = image->copy();
    QPainter painter(image);
    if (!painter.isActive())
        return;
    painter.setRenderHints(QPainter::RenderHints());
    QRect const frameRect(QPoint(0, 0), QPoint(width - 1, height - 1));
    for (BorderProjection& projection : d->projections) {
        if (projection.cachedRect != frameRect) {
            QPolygonF target;
            for (QPointF const& corner : projection.corners)
                target << QPointF(corner.x() * width, corner.y() * height);
            QPolygonF source;
            source << QPointF(0, 0) << QPointF(width - 1, 0) << QPointF(width - 1, height - 1)
                   << QPointF(0, height - 1);
            QTransform transform;
            // A degenerate quadrilateral (or a frame one pixel wide) has no such mapping: the last one stays.
            if (QTransform::quadToQuad(source, target, transform))
                projection.transform = transform;
            projection.cachedRect = frameRect;
        }
        painter.save();
        painter.setTransform(projection.transform, false);
        painter.drawImage(QPointF(0, 0), original);
        painter.restore();
    }
    if (!d->borderImage.isNull())
        painter.drawImage(QRectF(0, 0, width, height), d->borderImage, QRectF(d->borderImage.rect()));
}

QVector<QVector<QPointF>> BorderEffect::projections() const
{
    QVector<QVector<QPointF>> all;
    for (BorderProjection const& projection : d->projections)
        all.append({projection.corners[0], projection.corners[1], projection.corners[2], projection.corners[3]});
    return all;
}

QImage BorderEffect::borderImage() const
{
    return d->borderImage;
}

} // namespace core::video::effects::vzv1
