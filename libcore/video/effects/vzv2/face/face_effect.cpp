/*
 * Draws one package picture over a face, sized, placed and turned by the two eye positions. The
 * constructor reads the picture and its placement from the package and rejects unusable
 * properties, so drawing can rely on finite numbers and a positive size. Draw fetches the face
 * from the box's context and hands it to drawAtEyes, which does the geometry and the painting.
 * Exceptions derived from std::exception end in draw, and only the first is logged for each
 * effect.
 */
#include "libcore/video/effects/vzv2/face/face_effect.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/effects/effect_picture.h"
#include "libcore/video/effects/face/face_description.h"
#include "libcore/video/effects/face/face_effect_context.h"
#include "libcore/video/effects/video_box_effect_context.h"
#include "libcore/video/effects/vzv2/reader.h"

#include <QPainter>

#include <rapidjson/document.h>

#include <atomic>
#include <cmath>
#include <stdexcept>

namespace core::video::effects::vzv2 {

namespace {

// 67,108,864 pixels, which is 256 MiB at the four bytes per pixel of the converted format.
constexpr qint64 maxPicturePixels = qint64(8192) * 8192;
// Eyes and targets beyond this are damage, not a face: no frame is that large.
constexpr double coordinateBound = 1 << 20;
constexpr double maxTurnDegrees = 50;

// Converts once here, to a format QPainter blends quickly, rather than on every frame. A null
// picture passes through and later makes drawing a no-op.
QImage decodePicture(QByteArray const& bytes)
{
    QImage picture = decodePictureWithin(bytes, maxPicturePixels);
    if (picture.isNull())
        return picture;
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The properties must already be known to be an object, as FindMember requires. Elements after the
// second are ignored: [0.1, -0.2, 9] gives 0.1 and -0.2. The outputs mean something only when the
// result is true.
bool readPair(rapidjson::Value const& properties, char const* key, double& first, double& second)
{
    auto const member = properties.FindMember(key);
    if (member == properties.MemberEnd() || !member->value.IsArray() || member->value.Size() < 2)
        return false;
    auto const& array = member->value;
    if (!array[0].IsNumber() || !array[1].IsNumber())
        return false;
    first = array[0].GetDouble();
    second = array[1].GetDouble();
    return std::isfinite(first) && std::isfinite(second);
}

bool usable(double value)
{
    return std::isfinite(value) && std::abs(value) <= coordinateBound;
}

} // namespace

struct FaceEffect::Impl
{
    QImage picture;
    // Offset of the picture's centre from the midpoint of the eyes, then its width and height, all
    // in units of the eye distance. The offset may be negative.
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    std::atomic<bool> failureLogged{false};
};

FaceEffect::FaceEffect(EffectHash const& hash, QString const& path)
    : AbstractEffect(EffectType::Vzv2Face, EngineType::Face, hash), d(std::make_unique<Impl>())
{
    Reader const reader(path);
    // The first member under "images/main/" in archive order is the picture, a bare directory entry included.
    int found = -1;
    for (int i = 0; i < reader.fileCount() && found < 0; ++i) {
        if (reader.fileName(unsigned(i)).startsWith(QLatin1String("images/main/")))
            found = i;
    }
    if (found < 0)
        throw std::runtime_error("Did not find effect images");
    d->picture = decodePicture(reader.readFileData(unsigned(found)));

    QByteArray const bytes = reader.readFileData(QStringLiteral("properties.json"));
    rapidjson::Document properties;
    properties.Parse(bytes.constData(), std::size_t(bytes.size()));
    if (properties.HasParseError() || !properties.IsObject())
        throw std::runtime_error("Face effect properties are not a JSON object");
    if (!readPair(properties, "position", d->x, d->y) || !readPair(properties, "size", d->w, d->h) || d->w <= 0 ||
        d->h <= 0)
        throw std::runtime_error("Face effect properties need a position and a size of two numbers each");
}

FaceEffect::~FaceEffect() = default;

QImage const& FaceEffect::picture() const
{
    return d->picture;
}

void FaceEffect::draw(QImage* image, VideoBoxEffectContext* context)
{
    if (!image || image->isNull() || !context || d->picture.isNull())
        return;
    FaceEffectContext* const faces = context->faceEffectContext();
    if (!faces)
        return;
    // A tracking failure must not reach the video thread: the frame goes without the picture.
    try {
        drawAtEyes(image, faces->getFaceDescription());
    } catch (std::exception const& error) {
        // The exchange returns the old value, so just one caller sees false and logs; a lasting
        // failure does not fill the log frame by frame.
        if (!d->failureLogged.exchange(true))
            VZ_LOG(P7::Warning, vz::log::Channel::Effects)
                << "A face effect could not follow the face: " << error.what();
    }
}

void FaceEffect::drawAtEyes(QImage* image, FaceDescription const& face) const
{
    if (!image || image->isNull() || d->picture.isNull())
        return;
    QPointF const p1 = face.leftEye;
    QPointF const p2 = face.rightEye;
    if (!usable(p1.x()) || !usable(p1.y()) || !usable(p2.x()) || !usable(p2.y()))
        return;
    // The absolute value keeps the angle between -90 and 90 degrees, whichever eye has the larger
    // x.
    double const angle = std::atan2(p2.y() - p1.y(), std::abs(p2.x() - p1.x()));
    // Whole pixels only: 100.7 counts as 100, and eyes less than one pixel apart draw nothing.
    double const distance = std::trunc(std::hypot(p2.x() - p1.x(), p2.y() - p1.y()));
    if (distance <= 0)
        return;
    QPointF const centre = (p1 + p2) * 0.5;
    QSizeF const size(d->w * distance, d->h * distance);
    // Relative to the midpoint. For eyes at (300, 200) and (380, 260) the distance is 100; a size
    // of 2 by 1 and a position of (0, -0.5) give 200x100 pixels with the corner at (-100, -100).
    QPointF const topLeft = QPointF(d->x * distance, d->y * distance) - QPointF(size.width(), size.height()) * 0.5;
    // Checked again because the package's factors have no upper limit and can push the products
    // out of range.
    if (!usable(size.width()) || !usable(size.height()) || !usable(topLeft.x()) || !usable(topLeft.y()))
        return;

    QPainter painter;
    // Indexed and other formats a painter cannot open stay as they are.
    if (!painter.begin(image))
        return;
    // Moving the origin to the midpoint before rotating makes the picture turn about that point,
    // its offset included.
    painter.translate(centre);
    double const degrees = angle * 180 / M_PI;
    painter.rotate(std::abs(degrees) > maxTurnDegrees ? 0 : degrees);
    painter.drawImage(QRectF(topLeft, size), d->picture, QRectF(0, 0, d->picture.width(), d->picture.height()));
}

} // namespace core::video::effects::vzv2
