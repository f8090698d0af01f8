#include "libcore/video/effects/vzv1/face_effect.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/effects/face/face_description.h"
#include "libcore/video/effects/face/face_effect_context.h"
#include "libcore/video/effects/video_box_effect_context.h"
#include "libcore/video/effects/vzv1/animation.h"
#include "libcore/video/effects/vzv1/object_placement.h"
#include "libcore/video/effects/vzv1/reader.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

namespace core::video::effects::vzv1 {

namespace {

constexpr double AccessoryPi = 3.141592653589793;
// Beyond this tilt the eyes are more likely misread than the head turned so far: the accessory stays upright.
constexpr double MaxTiltDegrees = 50;
// Far beyond any frame, well inside what the raster painter's fixed-point coordinates hold.
constexpr double MaxEyeCoordinate = 100000;
// The eye distance, in pixels of the accessory's frames, that the animated accessories are drawn for.
constexpr double ReferenceEyeDistance = 46.0;

QString accessoryText(QByteArray const& bytes)
{
    int const end = bytes.indexOf('\0');
    return QString::fromUtf8(bytes.constData(), end < 0 ? bytes.size() : end);
}

bool usableEye(QPointF const& point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y()) && std::abs(point.x()) < MaxEyeCoordinate &&
           std::abs(point.y()) < MaxEyeCoordinate;
}

QImage decodedAccessory(QByteArray const& bytes)
{
    QImage image = decodeEffectImage(bytes);
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

struct FaceEffect::Impl
{
    double widthFactor = 2.0;
    double offsetFactor = 0.0;
    QImage accessoryImage;
    QElapsedTimer frameTimer;
    std::unique_ptr<Reader> reader;
    std::unique_ptr<Animation> animation;
    // A frame member that fails later is logged once per effect, not at every step that reaches it.
    bool frameFailureLogged = false;

    void loadAnimated()
    {
        animation = std::make_unique<Animation>(
            accessoryText(reader->readFileData(QStringLiteral("FaceAccessoriesFiles.xml"))));
        accessoryImage = decodedAccessory(reader->readFileData(animation->currentFrameFile()));
        frameTimer.start();
        double const imageWidth = accessoryImage.width();
        double const imageHeight = accessoryImage.height();
        // Only the vertical place of the first loop counts; the frames are drawn for an eye distance of 46 pixels.
        double const y = animation->currentFramePosition().y();
        widthFactor = imageWidth / ReferenceEyeDistance;
        offsetFactor = (y + 0.45) * imageHeight / ReferenceEyeDistance;
    }

    void loadStill()
    {
        QString const text = accessoryText(reader->readFileData(QStringLiteral("Settings.xml")));
        static QRegularExpression const element(QStringLiteral("<Settings type=\"([0-9])\" image=\"([^\"]+)\""));
        QRegularExpressionMatch const match = element.match(text);
        if (!match.hasMatch())
            throw std::runtime_error("Invalid face effect options.");
        accessoryImage = decodedAccessory(reader->readFileData(match.captured(2)));
        int const type = match.captured(1).toInt();
        switch (type) {
        case 1:
            widthFactor = 4.0, offsetFactor = -1.0;
            break;
        case 2:
            widthFactor = 4.0, offsetFactor = 0.1;
            break;
        case 4:
            widthFactor = 2.0, offsetFactor = -0.4;
            break;
        case 8:
            widthFactor = 4.4, offsetFactor = -0.8;
            break;
        default:
            widthFactor = 2.0, offsetFactor = 0.0;
            break;
        }
        VZ_LOG(P7::Debug, vz::log::Channel::Effects) << "It is simple face effect. " << type;
    }

    void step()
    {
        if (!animation || frameTimer.elapsed() <= qint64(animation->currentFrameDuration()))
            return;
        frameTimer.restart();
        animation->gotoNextFrame();
        try {
            accessoryImage = decodedAccessory(reader->readFileData(animation->currentFrameFile()));
        } catch (std::exception const& error) {
            // The video thread goes on; this frame shows nothing and the next step tries the next one.
            accessoryImage = QImage();
            if (!frameFailureLogged) {
                frameFailureLogged = true;
                VZ_LOG(P7::Error, vz::log::Channel::Effects) << "vzv1 face accessory frame failed: " << error.what();
            }
        }
    }
};

FaceEffect::FaceEffect(EffectHash const& hash, QString const& path)
    : AbstractEffect(EffectType::Vzv1Face, EngineType::Face, hash), d(std::make_unique<Impl>())
{
    d->reader = std::make_unique<Reader>(path);
    try {
        d->loadAnimated();
    } catch (...) {
        // No script, one without frames, or a first frame that is missing: the still form.
        d->animation.reset();
        d->accessoryImage = QImage();
        d->loadStill();
    }
}

FaceEffect::~FaceEffect() = default;

void FaceEffect::draw(QImage* image, VideoBoxEffectContext* context)
{
    if (!image || !context)
        return;
    FaceEffectContext* const faces = context->faceEffectContext();
    if (!faces)
        return;
    drawAtEyes(image, faces->getFaceDescription());
}

void FaceEffect::drawAtEyes(QImage* image, FaceDescription const& face)
{
    QPointF const e0 = face.leftEye;
    QPointF const e1 = face.rightEye;
    QImage const& accessory = d->accessoryImage;
    if (image && !image->isNull() && !accessory.isNull() && usableEye(e0) && usableEye(e1)) {
        // The eye line's own angle, whichever eye comes first: with the horizontal difference merely made positive,
        // eyes given the other way round would turn the accessory against the head.
        double dx = e1.x() - e0.x();
        double dy = e1.y() - e0.y();
        if (dx < 0)
            dx = -dx, dy = -dy;
        double tilt = std::atan2(dy, dx) * 180 / AccessoryPi;
        if (std::abs(tilt) > MaxTiltDegrees)
            tilt = 0;
        double const distance = std::hypot(e1.x() - e0.x(), e1.y() - e0.y());
        QPointF const centre = (e0 + e1) / 2;
        double const width = d->widthFactor * distance;
        double const height = width * accessory.height() / accessory.width();
        // Coinciding eyes (no face) give an accessory of no size: nothing to draw.
        if (width > 0 && height > 0 && width < MaxEyeCoordinate && height < MaxEyeCoordinate) {
            QPainter painter(image);
            if (painter.isActive()) {
                painter.setRenderHints(QPainter::RenderHints());
                painter.translate(centre);
                painter.rotate(tilt);
                painter.drawImage(QRectF(-width / 2, -height / 2 + distance * d->offsetFactor, width, height),
                                  accessory);
            }
        }
    }
    d->step();
}

double FaceEffect::widthFactor() const
{
    return d->widthFactor;
}

double FaceEffect::offsetFactor() const
{
    return d->offsetFactor;
}

bool FaceEffect::isAnimated() const
{
    return d->animation != nullptr;
}

QImage FaceEffect::accessoryImage() const
{
    return d->accessoryImage;
}

} // namespace core::video::effects::vzv1
