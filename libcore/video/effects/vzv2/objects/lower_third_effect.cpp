#include "libcore/video/effects/vzv2/objects/lower_third_effect.h"

#include "libcore/video/effects/vzv2/objects/package_members.h"
#include "libcore/video/effects/vzv2/reader.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <stdexcept>

namespace core::video::effects::vzv2 {

namespace {

// One step per drawn frame: a fade takes 20 frames.
constexpr double fadeStep = 0.05;

} // namespace

struct LowerThirdEffect::Impl
{
    double opacity = 0;
    QImage image;
    double inverseCanvasAspect = 1;
    objects::Placement placement;
    // The picture at the size last drawn: scaling a full-width picture on every frame would cost more than the
    // rest of the stack.
    QImage scaled;
};

LowerThirdEffect::LowerThirdEffect(EffectHash const& hash, QString path)
    : AbstractEffect(EffectType::Vzv2LowerThird, EngineType::Lowers, hash), d(std::make_unique<Impl>())
{
    Reader const reader(path);
    d->image = objects::decodeImage(objects::mainImageBytes(reader));
    rapidjson::Document document;
    objects::parseProperties(reader.readFileData(QStringLiteral("properties.json")), document);
    double const canvasAspect = objects::readNumber(document, "canvas_aspect", 0);
    if (canvasAspect <= 0)
        throw std::runtime_error("Effect properties need a canvas_aspect above 0");
    d->inverseCanvasAspect = 1 / canvasAspect;
    d->placement = objects::readPlacement(document);
}

LowerThirdEffect::~LowerThirdEffect() = default;

void LowerThirdEffect::show()
{
    setVisualState(VisualState::Showing);
}

void LowerThirdEffect::hide()
{
    setVisualState(VisualState::Hiding);
}

void LowerThirdEffect::draw(QImage* image, VideoBoxEffectContext*)
{
    if (image && !image->isNull() && !d->image.isNull() && d->opacity > 0) {
        double const width = image->width();
        double const height = image->height();
        auto const& p = d->placement;
        // The horizontal place is a fraction of the frame width, the width one of the frame height times the canvas
        // aspect: the picture keeps its designed proportions on any frame.
        QRect const target(objects::truncatedPixels(width * p.x), objects::truncatedPixels(height * p.y),
                           objects::truncatedPixels((height / width) / d->inverseCanvasAspect * (p.w * width)),
                           objects::truncatedPixels(height * p.h));
        if (!target.isEmpty()) {
            if (d->scaled.size() != target.size())
                d->scaled = d->image.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter painter(image);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.setOpacity(std::clamp(d->opacity, 0.0, 1.0));
            painter.drawImage(target.topLeft(), d->scaled);
        }
    }

    // The opacity is not held to 0..1: a show during a fade-out goes on from where the fade stands.
    switch (visualState()) {
    case VisualState::Showing:
        d->opacity += fadeStep;
        if (d->opacity >= 1)
            setVisualState(VisualState::Shown);
        break;
    case VisualState::Hiding:
        d->opacity -= fadeStep;
        if (d->opacity <= 0)
            setVisualState(VisualState::Hidden);
        break;
    default:
        break;
    }
}

} // namespace core::video::effects::vzv2
