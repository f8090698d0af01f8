/*
 * Lays one picture from a container file over a face. The constructor reads the mask type and the
 * first PNG; drawing then only reads that state. For each frame, draw fetches the eyes from the
 * box's face context and drawAtEyes derives size, tilt and offset from the line between them.
 * Lengths are multiples of the eye distance, so the picture grows and shrinks with the face.
 */
#include "libcore/video/effects/vze/face_effect.h"

#include "libcore/video/effects/face/face_description.h"
#include "libcore/video/effects/face/face_effect_context.h"
#include "libcore/video/effects/video_box_effect_context.h"
#include "libcore/video/effects/vze/effect_pictures.h"
#include "libcore/video/effects/vze/reader.h"

#include <QPainter>
#include <QRegExp>
#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

namespace core::video::effects::vze {

namespace {

constexpr double Pi = 3.141592653589793;
// Beyond this tilt the eyes are more likely misread than the head turned so far: the picture stays upright.
constexpr double MaxTurnDegrees = 50;
// Far beyond any frame, well inside what the raster painter's fixed-point coordinates hold.
constexpr double MaxCoordinate = 100000;

// Both are multiples of the eye distance. A negative verticalOffset moves the picture up, because
// y grows downwards in an image.
struct Factors
{
    double width;
    double verticalOffset;
};

// The factors of the mask types that have their own; the others keep the defaults.
bool factorsOfMaskType(int maskType, Factors& factors)
{
    switch (maskType) {
    case 1:
        factors = {4.0, -1.0};
        return true;
    case 2:
        factors = {4.0, 0.1};
        return true;
    case 3:
        factors = {2.0, 0.0};
        return true;
    case 4:
        factors = {2.0, -0.4};
        return true;
    case 8:
        factors = {4.4, -0.8};
        return true;
    default:
        return false;
    }
}

bool finite(QPointF const& point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

} // namespace

struct FaceEffect::Impl
{
    double widthFactor = 2.0;
    double verticalOffsetFactor = 0.0;
    QImage picture;
};

FaceEffect::FaceEffect(EffectHash const& hash, QString const& path)
    : AbstractEffect(EffectType::VzeFace, EngineType::Face, hash), d(std::make_unique<Impl>())
{
    Reader reader(path);
    QByteArray properties = reader.readFileData(QStringLiteral("properties"));
    // The text ends at the first zero byte, so a match can't come from bytes behind it.
    int const end = properties.indexOf('\0');
    if (end >= 0)
        properties.truncate(end);
    QString const text = QString::fromLatin1(properties);
    // Captures a single digit: "mask_type=12" reads as 1.
    QRegularExpressionMatch const match = QRegularExpression(QStringLiteral("mask_type=(\\d)")).match(text);
    if (!match.hasMatch())
        throw std::runtime_error("nvalid face effect options.");
    // Starts from the defaults, so a type without its own factors, such as 5, keeps 2.0 and 0.0.
    Factors factors{d->widthFactor, d->verticalOffsetFactor};
    if (factorsOfMaskType(match.captured(1).toInt(), factors)) {
        d->widthFactor = factors.width;
        d->verticalOffsetFactor = factors.verticalOffset;
    }

    QStringList const pictures = reader.fileNames(QRegExp(QStringLiteral(".*\\.png")));
    if (pictures.isEmpty())
        throw std::runtime_error("Did not find effect images.");
    // A picture that does not decode is no error here: it stays null and drawAtEyes draws nothing.
    d->picture = decodePicture(reader.readFileData(pictures.front()));
}

FaceEffect::~FaceEffect() = default;

void FaceEffect::draw(QImage* image, VideoBoxEffectContext* context)
{
    if (!image || !context)
        return;
    drawAtEyes(image, context->faceEffectContext()->getFaceDescription());
}

void FaceEffect::drawAtEyes(QImage* image, FaceDescription const& face) const
{
    if (!image || image->isNull() || d->picture.isNull())
        return;
    QPointF const left = face.leftEye;
    QPointF const right = face.rightEye;
    if (!finite(left) || !finite(right))
        return;
    double const distance = std::hypot(right.x() - left.x(), right.y() - left.y());
    // Coinciding eyes give neither a scale nor a direction.
    if (!(distance > 0))
        return;
    // The absolute horizontal difference keeps the angle within -90 to 90 degrees, so the picture
    // is never turned upside down. Eyes at (100, 100) and (200, 150) give about 26.6 degrees.
    double const angle = std::atan2(right.y() - left.y(), std::abs(right.x() - left.x()));
    double degrees = angle * 180 / Pi;
    if (std::abs(degrees) > MaxTurnDegrees)
        degrees = 0;
    QPointF const centre = (left + right) / 2;
    double const width = d->widthFactor * distance;
    // Keeps the picture's proportions: with eyes 60 apart and a factor of 4, a 200 x 100 picture
    // becomes 240 x 120.
    double const height = width * d->picture.height() / d->picture.width();

    // Eyes that a tracker misread by far would give coordinates the painter cannot take.
    if (std::abs(centre.x()) > MaxCoordinate || std::abs(centre.y()) > MaxCoordinate || width > MaxCoordinate ||
        height > MaxCoordinate)
        return;

    QPainter painter(image);
    if (!painter.isActive())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Moving the origin to the eye centre before rotating makes the picture turn about that point,
    // and the vertical offset follows the tilted face.
    painter.translate(centre);
    painter.rotate(degrees);
    // For mask type 1, distance 60 and height 120, the top is -60 - 60 = -120, so the lower edge
    // lies on the eye line.
    painter.drawImage(QRectF(-width / 2, -height / 2 + distance * d->verticalOffsetFactor, width, height), d->picture);
    painter.resetTransform();
}

double FaceEffect::widthFactor() const
{
    return d->widthFactor;
}

double FaceEffect::verticalOffsetFactor() const
{
    return d->verticalOffsetFactor;
}

QImage FaceEffect::picture() const
{
    return d->picture;
}

} // namespace core::video::effects::vze
