/*
 * Loads a package's picture sequence and paints the current picture into each video frame. The
 * constructor restores the movable area from the saved configuration, picks the folder and decodes
 * everything, so draw needs no package access. Draw copies the corner and picture under the lock,
 * paints without it, then locks again to store the drawn size and perhaps advance the index. The
 * pointer and rectangle methods work on that same area under the same lock.
 */
#include "libcore/video/effects/vzv1/simple_object_effect.h"

#include "libcore/video/effects/dragged_area.h"
#include "libcore/video/effects/vzv1/object_placement.h"
#include "libcore/video/effects/vzv1/reader.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRegExp>
#include <QVector>

#include <mutex>
#include <stdexcept>

namespace core::video::effects::vzv1 {

namespace {

// How long each picture of the sequence shows at least.
constexpr qint64 frameMilliseconds = 50;

} // namespace

struct SimpleObjectEffect::Impl
{
    // Guards the area and the frame index: the pointer handling and the frame-size change come from the user
    // interface thread while the video thread draws. The frames do not change after construction.
    mutable std::mutex lock;
    DraggedArea area;
    // Stays within 0 to frames.size() - 1; the constructor refuses an empty list, so frames.at and
    // the modulo in draw hold.
    std::int32_t frameIndex = 0;
    // Set only in the constructor, to 640 or 352 with the folder, so draw may read it without the
    // lock.
    std::int32_t referenceWidth = 640;
    QVector<QImage> frames;
    // The video thread's alone.
    QElapsedTimer frameTimer;
};

SimpleObjectEffect::SimpleObjectEffect(EffectHash const& hash, QString const& path, QByteArray const& configuration)
    : AbstractEffect(EffectType::Vzv1SimpleObject, EngineType::Object, hash), d(std::make_unique<Impl>())
{
    {
        QDataStream stream(configuration);
        d->area.loadSettings(stream);
    }
    Reader const reader(path);
    QStringList names = reader.fileNames(QRegExp(QStringLiteral("640x480/.*")));
    if (!names.isEmpty()) {
        d->referenceWidth = 640;
    } else {
        names = reader.fileNames(QRegExp(QStringLiteral("352x288/.*")));
        d->referenceWidth = 352;
    }
    for (QString const& name : names) {
        QImage image = decodeEffectImage(reader.readFileData(name));
        // An entry that is no picture (the folder itself) has no proportions to size the area by.
        if (!image.isNull())
            d->frames.append(image);
    }
    if (d->frames.isEmpty())
        throw std::runtime_error("Did not find effect images");
    d->frameTimer.start();
}

SimpleObjectEffect::~SimpleObjectEffect() = default;

void SimpleObjectEffect::draw(QImage* image, VideoBoxEffectContext*)
{
    if (!image || image->isNull())
        return;
    double const frameWidth = image->width();
    double const frameHeight = image->height();
    QImage frame;
    QPointF corner;
    {
        std::lock_guard<std::mutex> guard(d->lock);
        frame = d->frames.at(d->frameIndex);
        corner = d->area.topLeft();
    }
    // In a 1280x720 frame with a reference width of 640, a 100x50 picture is drawn 200 wide and
    // 200 / (100 / 50) = 100 high. The height follows the picture's own proportions, not the
    // frame's.
    double const drawnWidth = frame.width() * frameWidth / d->referenceWidth;
    double const drawnHeight = drawnWidth / (double(frame.width()) / frame.height());
    {
        QPainter painter(image);
        if (painter.isActive()) {
            // No smooth scaling: the pictures are small pixel art made for this scale.
            painter.setRenderHints(QPainter::RenderHints());
            painter.drawImage(QRectF(corner.x() * frameWidth, corner.y() * frameHeight, drawnWidth, drawnHeight),
                              frame);
        }
    }

    // The restart drops any overrun: with draws 40 ms apart, 40 does not step but 80 does, so each
    // picture then shows for 80 ms.
    bool const step = d->frameTimer.elapsed() > frameMilliseconds;
    if (step)
        d->frameTimer.restart();
    // Only the size goes back, as fractions of the frame, not the corner read earlier, which a
    // drag may have changed during painting.
    std::lock_guard<std::mutex> guard(d->lock);
    d->area.setSize(QSizeF(drawnWidth / frameWidth, drawnHeight / frameHeight));
    if (step)
        d->frameIndex = (d->frameIndex + 1) % d->frames.size();
}

// Writes what the constructor's loadSettings reads. The picture index is not stored, so a restored
// effect starts at the first picture.
QByteArray SimpleObjectEffect::saveSettings() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    std::lock_guard<std::mutex> guard(d->lock);
    d->area.saveSettings(stream);
    return bytes;
}

void SimpleObjectEffect::mouseMoveEvent(QPointF const& point)
{
    std::lock_guard<std::mutex> guard(d->lock);
    d->area.mouseMoveEvent(point);
}

bool SimpleObjectEffect::mouseLeftButtonPressEvent(QPointF const& point)
{
    std::lock_guard<std::mutex> guard(d->lock);
    return d->area.mouseLeftButtonPressEvent(point);
}

void SimpleObjectEffect::mouseLeftButtonReleaseEvent(QPointF const& point)
{
    std::lock_guard<std::mutex> guard(d->lock);
    d->area.mouseLeftButtonReleaseEvent(point);
}

void SimpleObjectEffect::updateEffectArea(QSize const& frameSize)
{
    std::lock_guard<std::mutex> guard(d->lock);
    applyAspectRule(d->area, frameSize, d->frames.at(d->frameIndex).size(), d->referenceWidth);
}

// The size given here lasts until the next completed draw, which sets it from the picture again.
void SimpleObjectEffect::setRect(QRectF const& rect)
{
    std::lock_guard<std::mutex> guard(d->lock);
    d->area.setPosition(rect);
}

QRectF SimpleObjectEffect::rect() const
{
    std::lock_guard<std::mutex> guard(d->lock);
    return d->area.position();
}

} // namespace core::video::effects::vzv1
