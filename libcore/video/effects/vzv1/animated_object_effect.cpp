#include "libcore/video/effects/vzv1/animated_object_effect.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/effects/dragged_area.h"
#include "libcore/video/effects/vzv1/animation.h"
#include "libcore/video/effects/vzv1/object_placement.h"
#include "libcore/video/effects/vzv1/reader.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <stdexcept>

namespace core::video::effects::vzv1 {

namespace {

QString scriptText(QByteArray const& bytes)
{
    int const end = bytes.indexOf('\0');
    return QString::fromUtf8(bytes.constData(), end < 0 ? bytes.size() : end);
}

} // namespace

struct AnimatedObjectEffect::Impl
{
    Impl(AnimatedObjectEffect* owner, QString const& path) : owner(owner), reader(std::make_unique<Reader>(path)) {}

    void loadCurrentFrame()
    {
        bool left = false, top = false, right = false, bottom = false;
        animation->currentFrameAnchors(&left, &top, &right, &bottom);
        anchorsChanged = left != firstLeft || top != firstTop || right != firstRight || bottom != firstBottom;
        frameImage = decodeEffectImage(reader->readFileData(animation->currentFrameFile()));
        scaledImage = frameImage.isNull() ? QImage() : frameImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    // A loop whose anchors differ from the first loop's is shown at its natural size for the frame's width,
    // against the edges it names and its position away from them; on an axis without anchors it keeps to the
    // area's corner.
    QRect anchoredRect(QSize const& frameSize) const
    {
        bool left = false, top = false, right = false, bottom = false;
        animation->currentFrameAnchors(&left, &top, &right, &bottom);
        QPointF const offset = animation->currentFramePosition();
        double const scale = frameSize.width() / referenceWidth;
        QSize const size(int(std::lround(frameImage.width() * scale)), int(std::lround(frameImage.height() * scale)));
        QPointF const corner = area.topLeft();
        double x = corner.x() * frameSize.width() + offset.x() * scale;
        if (left)
            x = offset.x() * scale;
        else if (right)
            x = frameSize.width() - size.width() - offset.x() * scale;
        double y = corner.y() * frameSize.height() + offset.y() * scale;
        if (top)
            y = offset.y() * scale;
        else if (bottom)
            y = frameSize.height() - size.height() - offset.y() * scale;
        return QRect(QPoint(int(std::trunc(x)), int(std::trunc(y))), size);
    }

    AnimatedObjectEffect* const owner;
    bool firstLeft = false;
    bool firstTop = false;
    bool firstRight = false;
    bool firstBottom = false;
    bool anchorsChanged = false;
    double const referenceWidth = 640.0;
    DraggedArea area;
    QImage frameImage;
    QImage scaledImage;
    QElapsedTimer frameTimer;
    std::unique_ptr<Reader> reader;
    std::unique_ptr<Animation> animation;
    // A frame member that fails later is logged once per effect, not at every step that reaches it.
    bool frameFailureLogged = false;
};

AnimatedObjectEffect::AnimatedObjectEffect(EffectHash const& hash, QString const& path, QByteArray const& configuration)
    : AbstractEffect(EffectType::Vzv1AnimatedObject, EngineType::Object, hash), d(std::make_unique<Impl>(this, path))
{
    d->animation =
        std::make_unique<Animation>(scriptText(d->reader->readFileData(QStringLiteral("AnimationFiles.xml"))));
    d->animation->currentFrameAnchors(&d->firstLeft, &d->firstTop, &d->firstRight, &d->firstBottom);
    d->loadCurrentFrame();
    if (!d->firstLeft && !d->firstTop && !d->firstRight && !d->firstBottom && !d->frameImage.isNull())
        d->area.updatePosition(QRect(QPoint(0, 0), d->frameImage.size()), d->referenceWidth);
    QDataStream stream(configuration);
    d->area.loadSettings(stream);
    d->frameTimer.start();
}

AnimatedObjectEffect::~AnimatedObjectEffect() = default;

void AnimatedObjectEffect::show()
{
    setVisualState(VisualState::Shown);
}

void AnimatedObjectEffect::hide()
{
    setVisualState(VisualState::Hidden);
}

void AnimatedObjectEffect::draw(QImage* image, VideoBoxEffectContext*)
{
    if (!image || image->isNull())
        return;
    QSize const frameSize = image->size();
    if (!d->frameImage.isNull()) {
        QRect target;
        if (!d->anchorsChanged) {
            applyAspectRule(d->area, frameSize, d->frameImage.size(), d->referenceWidth);
            QRectF const place = d->area.position();
            target = QRect(
                QPoint(int(std::trunc(place.x() * frameSize.width())), int(std::trunc(place.y() * frameSize.height()))),
                QSize(int(std::lround(place.width() * frameSize.width())),
                      int(std::lround(place.height() * frameSize.height()))));
        } else {
            target = d->anchoredRect(frameSize);
        }
        if (!target.isEmpty()) {
            if (d->scaledImage.size() != target.size()) {
                d->scaledImage = d->frameImage.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            }
            QPainter painter(image);
            if (painter.isActive())
                painter.drawImage(target.topLeft(), d->scaledImage);
        }
    }

    if (d->frameTimer.elapsed() > qint64(d->animation->currentFrameDuration())) {
        d->frameTimer.restart();
        d->animation->gotoNextFrame();
        try {
            d->loadCurrentFrame();
        } catch (std::exception const& error) {
            // Drawing goes on with the frames that are there; this one shows nothing.
            d->frameImage = QImage();
            d->scaledImage = QImage();
            if (!d->frameFailureLogged) {
                d->frameFailureLogged = true;
                VZ_LOG(P7::Error, "video_effects") << "vzv1 animation frame failed: " << error.what();
            }
        }
    }
}

QByteArray AnimatedObjectEffect::saveSettings() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    d->area.saveSettings(stream);
    return bytes;
}

void AnimatedObjectEffect::drawForUser(QPainter* painter, QRectF const& previewRect)
{
    d->area.drawForUser(painter, previewRect);
}

void AnimatedObjectEffect::mouseMoveEvent(QPointF const& point)
{
    if (!d->anchorsChanged)
        d->area.mouseMoveEvent(point);
}

bool AnimatedObjectEffect::mouseLeftButtonPressEvent(QPointF const& point)
{
    return !d->anchorsChanged && d->area.mouseLeftButtonPressEvent(point);
}

void AnimatedObjectEffect::mouseLeftButtonReleaseEvent(QPointF const& point)
{
    d->area.mouseLeftButtonReleaseEvent(point);
}

misc::CursorShape AnimatedObjectEffect::cursorShape() const
{
    return d->area.cursorShape();
}

void AnimatedObjectEffect::updateEffectArea(QSize const& frameSize)
{
    applyAspectRule(d->area, frameSize, d->frameImage.size(), d->referenceWidth);
}

void AnimatedObjectEffect::setRect(QRectF const& rect)
{
    d->area.setPosition(rect);
}

QRectF AnimatedObjectEffect::rect() const
{
    return d->area.position();
}

} // namespace core::video::effects::vzv1
