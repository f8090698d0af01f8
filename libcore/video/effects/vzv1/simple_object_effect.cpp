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

#include <stdexcept>

namespace core::video::effects::vzv1 {

namespace {

// How long each picture of the sequence shows at least.
constexpr qint64 frameMilliseconds = 50;

} // namespace

struct SimpleObjectEffect::Impl
{
    DraggedArea area;
    std::int32_t frameIndex = 0;
    std::int32_t referenceWidth = 640;
    QVector<QImage> frames;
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
    QImage const& frame = d->frames.at(d->frameIndex);
    double const frameWidth = image->width();
    double const frameHeight = image->height();
    double const drawnWidth = frame.width() * frameWidth / d->referenceWidth;
    double const drawnHeight = drawnWidth / (double(frame.width()) / frame.height());
    QPointF const corner = d->area.topLeft();
    {
        QPainter painter(image);
        if (painter.isActive()) {
            // No smooth scaling: the pictures are small pixel art made for this scale.
            painter.setRenderHints(QPainter::RenderHints());
            painter.drawImage(QRectF(corner.x() * frameWidth, corner.y() * frameHeight, drawnWidth, drawnHeight),
                              frame);
        }
    }
    d->area.setSize(QSizeF(drawnWidth / frameWidth, drawnHeight / frameHeight));

    if (d->frameTimer.elapsed() > frameMilliseconds) {
        d->frameTimer.restart();
        d->frameIndex = (d->frameIndex + 1) % d->frames.size();
    }
}

QByteArray SimpleObjectEffect::saveSettings() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    d->area.saveSettings(stream);
    return bytes;
}

void SimpleObjectEffect::mouseMoveEvent(QPointF const& point)
{
    d->area.mouseMoveEvent(point);
}

bool SimpleObjectEffect::mouseLeftButtonPressEvent(QPointF const& point)
{
    return d->area.mouseLeftButtonPressEvent(point);
}

void SimpleObjectEffect::mouseLeftButtonReleaseEvent(QPointF const& point)
{
    d->area.mouseLeftButtonReleaseEvent(point);
}

void SimpleObjectEffect::updateEffectArea(QSize const& frameSize)
{
    applyAspectRule(d->area, frameSize, d->frames.at(d->frameIndex).size(), d->referenceWidth);
}

void SimpleObjectEffect::setRect(QRectF const& rect)
{
    d->area.setPosition(rect);
}

QRectF SimpleObjectEffect::rect() const
{
    return d->area.position();
}

} // namespace core::video::effects::vzv1
