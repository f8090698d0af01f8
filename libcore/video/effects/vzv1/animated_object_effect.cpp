/*
 * Plays a scripted frame animation over the video and lets the user place it. Each draw paints the
 * picture loaded earlier and then, once that picture's delay has run out, steps the animation and
 * loads the next one, so a new frame is first seen one draw later. Pointer and settings calls work
 * on the same area that draw reads, under one mutex. While a loop with anchors unlike the first
 * loop's plays, a rectangle computed from the script replaces the area's own.
 */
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
#include <mutex>
#include <stdexcept>

namespace core::video::effects::vzv1 {

namespace {

// Stops at the first zero byte, so nothing after it reaches the parser; without one the whole
// array is taken as UTF-8.
QString scriptText(QByteArray const& bytes)
{
    int const end = bytes.indexOf('\0');
    return QString::fromUtf8(bytes.constData(), end < 0 ? bytes.size() : end);
}

} // namespace

struct AnimatedObjectEffect::Impl
{
    Impl(AnimatedObjectEffect* owner, QString const& path) : owner(owner), reader(std::make_unique<Reader>(path)) {}

    // Reads and decodes the current frame outside the lock, then hands it over under it.
    void loadCurrentFrame()
    {
        bool left = false, top = false, right = false, bottom = false;
        animation->currentFrameAnchors(&left, &top, &right, &bottom);
        // Compared with the first loop's anchors, not the previous loop's, so the area takes over
        // again as soon as the first loop returns.
        bool const changed = left != firstLeft || top != firstTop || right != firstRight || bottom != firstBottom;
        // A throw here leaves the old picture and flag in place although the animation has already
        // moved on, which is why draw's handler sets both itself.
        QImage decoded = decodeEffectImage(reader->readFileData(animation->currentFrameFile()));
        setFrame(decoded, changed);
    }

    void setFrame(QImage const& image, bool changed)
    {
        frameImage = image;
        // Starts out unscaled but already in the format that is painted; draw rescales it only
        // when the target size differs.
        scaledImage = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        std::lock_guard<std::mutex> guard(lock);
        anchorsChanged = changed;
        frameSize = image.size();
    }

    // A loop whose anchors differ from the first loop's is shown at its natural size for the frame's width,
    // against the edges it names and its position away from them; on an axis without anchors it keeps to the
    // area's corner.
    QRect anchoredRect(QSize const& frameSize, QPointF const& corner) const
    {
        bool left = false, top = false, right = false, bottom = false;
        animation->currentFrameAnchors(&left, &top, &right, &bottom);
        QPointF const offset = animation->currentFramePosition();
        // The width alone sets the scale for both axes: in a frame 1280 wide it is 2, so a 100x50
        // picture becomes 200x100.
        double const scale = frameSize.width() / referenceWidth;
        QSize const size(int(std::lround(frameImage.width() * scale)), int(std::lround(frameImage.height() * scale)));
        double x = corner.x() * frameSize.width() + offset.x() * scale;
        // Left wins over right when a loop names both. Anchored right with an offset of 10 in that
        // 1280 wide frame, the 200 wide picture starts at 1280 - 200 - 20 = 1060.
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
    // The first loop's anchors, set once in the constructor and the measure for anchorsChanged
    // from then on.
    bool firstLeft = false;
    bool firstTop = false;
    bool firstRight = false;
    bool firstBottom = false;
    // Guards the area, anchorsChanged and frameSize, which the pointer handling reads and changes on the user
    // interface thread while the video thread draws.
    mutable std::mutex lock;
    bool anchorsChanged = false;
    double const referenceWidth = 640.0;
    DraggedArea area;
    QSize frameSize;
    // The video thread's alone from here on.
    QImage frameImage;
    // The current picture at the last target size. Its size is the only sign that it is up to
    // date, so it must be replaced whenever frameImage is, as setFrame does.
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
    // Must come before the first load, which compares against these values and so leaves
    // anchorsChanged false.
    d->animation->currentFrameAnchors(&d->firstLeft, &d->firstTop, &d->firstRight, &d->firstBottom);
    d->loadCurrentFrame();
    // Only a decoded picture of a first loop without anchors gives a starting place. The settings
    // are read afterwards, so that a saved place can replace it.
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
        {
            std::lock_guard<std::mutex> guard(d->lock);
            if (!d->anchorsChanged) {
                applyAspectRule(d->area, frameSize, d->frameImage.size(), d->referenceWidth);
                // The area holds fractions of the frame. Corners are truncated and sizes rounded:
                // 0.25 of a width of 642 is 160.5, which gives x 160 but width 161.
                QRectF const place = d->area.position();
                target = QRect(QPoint(int(std::trunc(place.x() * frameSize.width())),
                                      int(std::trunc(place.y() * frameSize.height()))),
                               QSize(int(std::lround(place.width() * frameSize.width())),
                                     int(std::lround(place.height() * frameSize.height()))));
            } else {
                target = d->anchoredRect(frameSize, d->area.topLeft());
            }
        }
        if (!target.isEmpty()) {
            // Smooth scaling is costly, so it is done once for a picture and target size, not at
            // every draw.
            if (d->scaledImage.size() != target.size()) {
                d->scaledImage = d->frameImage.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            }
            QPainter painter(image);
            if (painter.isActive())
                painter.drawImage(target.topLeft(), d->scaledImage);
        }
    }

    // Lateness is not carried over: with a draw every 33 ms, a 40 ms frame stays for about 66 ms.
    // This stands outside the picture test above, so the animation also gets past a frame that has
    // no picture.
    if (d->frameTimer.elapsed() > qint64(d->animation->currentFrameDuration())) {
        d->frameTimer.restart();
        d->animation->gotoNextFrame();
        try {
            d->loadCurrentFrame();
        } catch (std::exception const& error) {
            // Drawing goes on with the frames that are there; this one shows nothing.
            bool left = false, top = false, right = false, bottom = false;
            // The failed frame may be the first of another loop, and pointer handling depends on
            // the flag, so the anchors are still compared.
            d->animation->currentFrameAnchors(&left, &top, &right, &bottom);
            d->setFrame(QImage(), left != d->firstLeft || top != d->firstTop || right != d->firstRight ||
                                      bottom != d->firstBottom);
            if (!d->frameFailureLogged) {
                d->frameFailureLogged = true;
                VZ_LOG(P7::Error, vz::log::Channel::Effects) << "vzv1 animation frame failed: " << error.what();
            }
        }
    }
}

QByteArray AnimatedObjectEffect::saveSettings() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    std::lock_guard<std::mutex> guard(d->lock);
    d->area.saveSettings(stream);
    return bytes;
}

void AnimatedObjectEffect::drawForUser(QPainter* painter, QRectF const& previewRect)
{
    std::lock_guard<std::mutex> guard(d->lock);
    d->area.drawForUser(painter, previewRect);
}

void AnimatedObjectEffect::mouseMoveEvent(QPointF const& point)
{
    std::lock_guard<std::mutex> guard(d->lock);
    if (!d->anchorsChanged)
        d->area.mouseMoveEvent(point);
}

bool AnimatedObjectEffect::mouseLeftButtonPressEvent(QPointF const& point)
{
    std::lock_guard<std::mutex> guard(d->lock);
    // The flag is tested first, so the area never starts a drag while its place is not the one
    // shown.
    return !d->anchorsChanged && d->area.mouseLeftButtonPressEvent(point);
}

void AnimatedObjectEffect::mouseLeftButtonReleaseEvent(QPointF const& point)
{
    std::lock_guard<std::mutex> guard(d->lock);
    // Passed on whatever loop plays, so that a drag begun before an anchored loop can still end.
    d->area.mouseLeftButtonReleaseEvent(point);
}

misc::CursorShape AnimatedObjectEffect::cursorShape() const
{
    std::lock_guard<std::mutex> guard(d->lock);
    return d->area.cursorShape();
}

void AnimatedObjectEffect::updateEffectArea(QSize const& frameSize)
{
    std::lock_guard<std::mutex> guard(d->lock);
    // Takes the guarded copy of the picture's size, since frameImage itself belongs to the video
    // thread and may be changing.
    applyAspectRule(d->area, frameSize, d->frameSize, d->referenceWidth);
}

void AnimatedObjectEffect::setRect(QRectF const& rect)
{
    std::lock_guard<std::mutex> guard(d->lock);
    d->area.setPosition(rect);
}

QRectF AnimatedObjectEffect::rect() const
{
    std::lock_guard<std::mutex> guard(d->lock);
    return d->area.position();
}

} // namespace core::video::effects::vzv1
