/*
 * Plays a looping series of pictures over the frame, either filling it (avatar) or inside an area
 * the user can drag. The constructor loads pictures, category, saved placement and clock; the
 * picture list does not change afterwards and needs no lock. Each draw fits the area to the
 * current picture, scales and paints it, then lets the clock decide whether to step on. Pointer,
 * settings and area calls go to the same placement under its lock.
 */
#include "libcore/video/effects/vze/object_effect.h"

#include "libcore/misc/cursor.h"
#include "libcore/video/effects/dragged_area.h"
#include "libcore/video/effects/vze/effect_pictures.h"
#include "libcore/video/effects/vze/info.h"
#include "libcore/video/effects/vze/reader.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRegExp>

#include <atomic>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace core::video::effects::vze {

namespace {

// The frames advance when more than this has passed since the last step.
constexpr std::int64_t FrameStepMs = 50;
// All frames of one effect together; beyond it further frames are left out rather than taking the memory.
constexpr std::int64_t MaxFramePixels = 64 * 1024 * 1024;

// Compared exactly, including case.
QString const AvatarsCategory = QStringLiteral("Avatars");

ObjectEffect::Clock defaultClock()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    // The function shares ownership of the timer, so copies of the clock read the same running
    // time.
    return [timer] { return static_cast<std::int64_t>(timer->elapsed()); };
}

} // namespace

struct ObjectEffect::Impl
{
    explicit Impl(ObjectEffect* owner) : owner(owner) {}

    ObjectEffect* owner;
    // Guards the placement, which the UI thread edits while the video thread draws. A standard mutex, which
    // ThreadSanitizer follows, as in the base class.
    mutable std::mutex placementLock;
    DraggedArea placement;
    // Stepped by the drawing thread; atomic because updateEffectArea also reads it, through
    // relativeSize.
    std::atomic<int> currentFrameIndex{0};
    bool avatar = false;
    // The frame width the pictures were made for; a picture's width divided by it gives its share
    // of the frame.
    int referenceWidth = 640;
    std::vector<QImage> frames;
    Clock clock;
    // Clock reading at the last step, in milliseconds.
    std::int64_t frameStart = 0;
    // The current frame at the size last drawn (drawing thread only).
    QImage currentImage;

    void loadFrames(QString const& path);
    // The proportions the area must have for the current frame on a frame of the given size; invalid for a size
    // that gives none.
    QSizeF relativeSize(QSize const& frameSize) const;
    void makeCurrentImage(QSize const& size);
    void advance();
};

// The 352x288 pictures are used only when there are no 640x480 ones; the two sets are never mixed,
// since one reference width serves all frames.
void ObjectEffect::Impl::loadFrames(QString const& path)
{
    Reader reader(path);
    QStringList names = reader.fileNames(QRegExp(QStringLiteral("640x480/.*")));
    referenceWidth = 640;
    if (names.isEmpty()) {
        names = reader.fileNames(QRegExp(QStringLiteral("352x288/.*")));
        referenceWidth = 352;
    }
    if (names.isEmpty())
        throw std::runtime_error("Did not find effect images");
    std::int64_t budget = MaxFramePixels;
    for (QString const& name : names) {
        // The budget shrinks with each picture: one of 640 x 480 takes 307200 pixels, so 218 of
        // them fit. A picture that fails or exceeds the rest is skipped, and a smaller one after
        // it may still be loaded.
        QImage const image = decodePicture(reader.readFileData(name), budget);
        if (image.isNull())
            continue;
        budget -= static_cast<std::int64_t>(image.width()) * image.height();
        frames.push_back(image);
    }
    // The other methods index the list and divide by its size, so it must hold at least one
    // picture.
    if (frames.empty())
        throw std::runtime_error("Did not find effect images");
    placement.updatePosition(frames.front().rect(), referenceWidth);
    currentImage = frames.front();
}

QSizeF ObjectEffect::Impl::relativeSize(QSize const& frameSize) const
{
    if (frameSize.width() <= 0 || frameSize.height() <= 0)
        return {};
    QImage const& frame = frames[static_cast<std::size_t>(currentFrameIndex.load())];
    double const widthFraction = static_cast<double>(frame.width()) / referenceWidth;
    double const pictureAspect = static_cast<double>(frame.width()) / frame.height();
    double const frameAspect = static_cast<double>(frameSize.width()) / frameSize.height();
    // Fractions of the frame that keep the picture's shape: a 320 x 240 picture with reference
    // width 640 on a 1280 x 720 frame gives 0.5 x 0.667, which is 640 x 480 pixels.
    return QSizeF(widthFraction, frameAspect * widthFraction / pictureAspect);
}

void ObjectEffect::Impl::makeCurrentImage(QSize const& size)
{
    // Avoids scaling again while neither the picture nor the target size has changed.
    if (currentImage.size() == size)
        return;
    currentImage = frames[static_cast<std::size_t>(currentFrameIndex.load())]
                       .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void ObjectEffect::Impl::advance()
{
    std::int64_t const now = clock();
    // At exactly 50 ms the picture stays; at 51 it steps.
    if (now - frameStart <= FrameStepMs)
        return;
    // Restarts from now instead of adding 50, so a long pause moves on by one picture rather than
    // racing to catch up.
    frameStart = now;
    int const next = (currentFrameIndex.load() + 1) % static_cast<int>(frames.size());
    currentFrameIndex.store(next);
    // Replaces the scaled copy of the old picture; otherwise an unchanged target size would keep
    // showing it.
    currentImage = frames[static_cast<std::size_t>(next)];
}

ObjectEffect::ObjectEffect(EffectHash const& hash, QString const& path, QByteArray const& settings, Clock clock)
    : AbstractEffect(EffectType::VzeObject, EngineType::Object, hash), d(std::make_unique<Impl>(this))
{
    // Must come before the settings are loaded: it sets the starting placement, which saved
    // settings then change.
    d->loadFrames(path);
    d->avatar = generateInfoByEffectPath(path, false).category == AvatarsCategory;
    if (!settings.isEmpty()) {
        QDataStream stream(settings);
        d->placement.loadSettings(stream);
    }
    d->clock = clock ? std::move(clock) : defaultClock();
    // Taken last, so loading time does not count towards the first picture.
    d->frameStart = d->clock();
}

ObjectEffect::~ObjectEffect() = default;

void ObjectEffect::draw(QImage* image, VideoBoxEffectContext*)
{
    if (d->frames.empty() || !image || image->isNull())
        return;
    QPainter painter(image);
    if (!painter.isActive())
        return;
    QSize const frameSize = image->size();
    // An avatar covers the whole frame, ignoring its proportions and the placement.
    if (d->avatar) {
        d->makeCurrentImage(frameSize);
        painter.drawImage(QPoint(0, 0), d->currentImage);
    } else {
        QRectF area;
        {
            QSizeF const relative = d->relativeSize(frameSize);
            std::lock_guard<std::mutex> const lock(d->placementLock);
            // Repeated on each draw because both the frame size and the current picture's shape
            // can change. Only the area is copied under the lock, so scaling and painting do not
            // hold up the user interface.
            d->placement.updateAspectRatio(relative);
            area = d->placement.position();
        }
        // Turns fractions into pixels. The size is rounded and the corner truncated: on a width of
        // 641, 0.5 gives 321 pixels and an x of 0.1 gives 64.
        QSize const target(static_cast<int>(std::lround(area.width() * frameSize.width())),
                           static_cast<int>(std::lround(area.height() * frameSize.height())));
        // A tiny area can round to zero pixels; nothing is painted then, but the animation still
        // advances.
        if (!target.isEmpty()) {
            d->makeCurrentImage(target);
            painter.drawImage(QPoint(static_cast<int>(std::trunc(area.x() * frameSize.width())),
                                     static_cast<int>(std::trunc(area.y() * frameSize.height()))),
                              d->currentImage);
        }
    }
    painter.end();
    // Stepping after painting lets the first picture be shown before any change.
    d->advance();
}

QByteArray ObjectEffect::saveSettings() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Keeps a drag from changing the placement halfway through the write.
    std::lock_guard<std::mutex> const lock(d->placementLock);
    d->placement.saveSettings(stream);
    return bytes;
}

void ObjectEffect::drawForUser(QPainter* painter, QRectF const& previewRect)
{
    if (!focus())
        return;
    std::lock_guard<std::mutex> const lock(d->placementLock);
    d->placement.drawForUser(painter, previewRect);
}

void ObjectEffect::mouseMoveEvent(QPointF const& point)
{
    if (!focus())
        return;
    std::lock_guard<std::mutex> const lock(d->placementLock);
    d->placement.mouseMoveEvent(point);
}

bool ObjectEffect::mouseLeftButtonPressEvent(QPointF const& point)
{
    // An avatar fills the frame, so there is nothing to drag and the press is declined.
    if (d->avatar)
        return false;
    std::lock_guard<std::mutex> const lock(d->placementLock);
    return d->placement.mouseLeftButtonPressEvent(point);
}

void ObjectEffect::mouseLeftButtonReleaseEvent(QPointF const& point)
{
    // Passed on whatever the focus, unlike a move, so the area learns of the release even if focus
    // was lost after the press.
    std::lock_guard<std::mutex> const lock(d->placementLock);
    d->placement.mouseLeftButtonReleaseEvent(point);
}

misc::CursorShape ObjectEffect::cursorShape() const
{
    std::lock_guard<std::mutex> const lock(d->placementLock);
    return d->placement.cursorShape();
}

void ObjectEffect::updateEffectArea(QSize const& frameSize)
{
    QSizeF const relative = d->relativeSize(frameSize);
    // A frame size without positive sides leaves the area as it was.
    if (!relative.isValid())
        return;
    std::lock_guard<std::mutex> const lock(d->placementLock);
    d->placement.updateAspectRatio(relative);
}

void ObjectEffect::setRect(QRectF const& rect)
{
    std::lock_guard<std::mutex> const lock(d->placementLock);
    // In fractions of the frame, not pixels; the next non-avatar draw fits the area to the
    // picture's proportions again.
    d->placement.setPosition(rect);
}

QRectF ObjectEffect::rect() const
{
    std::lock_guard<std::mutex> const lock(d->placementLock);
    return d->placement.position();
}

int ObjectEffect::frameCount() const
{
    return static_cast<int>(d->frames.size());
}

int ObjectEffect::referenceWidth() const
{
    return d->referenceWidth;
}

bool ObjectEffect::isAvatar() const
{
    return d->avatar;
}

} // namespace core::video::effects::vze
