#include "libcore/video/source/blank_source.h"

#include "libcore/media/i_video_sample.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/i_painter.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/none_info.h"

#include <QColor>
#include <QRgb>
#include <QRgba64>
#include <QtDebug>

#include <atomic>

namespace core::video::source {

struct Blank::Impl
{
    QColor color() const { return QColor(drawnColor.load()); }

    QSharedPointer<info::BlankInfo> info;
    // The descriptor's colour as the video thread draws it. The descriptor is the UI thread's: its colour changes
    // there, and only there is it read, to be copied here.
    std::atomic<QRgba64> drawnColor{QColor(Qt::black).rgba64()};
    std::shared_ptr<media::IVideoSample> texture;
    // The texture's pixel; kept for the source's life in case a back-end reads it later than createSample.
    char pixel[4] = {0, 0, 0, 0};
};

Blank::Blank(ICore* core, QSharedPointer<info::BlankInfo> info, int id)
    : DurationSource(core, info, id), d(std::make_unique<Impl>())
{
    d->info = std::move(info);
    if (d->info) {
        d->drawnColor.store(d->info->color().rgba64());
        // Direct, so that the copy is taken on the thread that changed the colour, before setColor returns.
        connect(
            d->info.data(), &info::BlankInfo::colorChanged, this,
            [this] { d->drawnColor.store(d->info->color().rgba64()); }, Qt::DirectConnection);
    }
    qDebug("core::video::source::Blank::Blank()");
}

Blank::~Blank()
{
    qDebug("core::video::source::Blank::~Blank()");
}

int Blank::state() const
{
    return Ready;
}

void Blank::draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect)
{
    QColor const color = d->color();
    if (sourceSize)
        *sourceSize = target.size();
    if (!painter)
        return;
    ICore* const core = videoCore();
    if (!core || core->renderType() == RenderType::Software) {
        painter->fillRect(target, color, paintedRect);
        return;
    }
    if (!d->texture)
        prepareBlankTexture(core->uiContext());
    if (!d->texture) {
        // Without a GPU context there is nothing to make the texture on; the colour still shows.
        painter->fillRect(target, color, paintedRect);
        return;
    }
    // Stretched, the one pixel covers the target whatever the layer's aspect handling.
    LayerTransform transform = painter->layerTransform();
    ScaleBehavior const behavior = transform.scaleBehavior;
    transform.scaleBehavior = ScaleBehavior::Stretch;
    painter->setLayerTransform(transform);
    painter->drawSample(target, d->texture, paintedRect);
    transform.scaleBehavior = behavior;
    painter->setLayerTransform(transform);
}

void Blank::prepareBlankTexture(render::IContext* context)
{
    if (!context || !context->isGpuAccelerated())
        return;
    QColor const color = d->color();
    char const red = char(color.red());
    char const green = char(color.green());
    char const blue = char(color.blue());
    char const alpha = char(color.alpha());
    switch (context->type()) {
    case render::Type::OpenGL:
        d->pixel[0] = red;
        d->pixel[1] = green;
        d->pixel[2] = blue;
        break;
    case render::Type::Metal: {
        // The Vulkan painter lays its textures over the frame as premultiplied pixels: a translucent colour is
        // handed over premultiplied, as the software back-end fills it.
        QRgb const premultiplied = qPremultiply(color.rgba());
        d->pixel[0] = char(qBlue(premultiplied));
        d->pixel[1] = char(qGreen(premultiplied));
        d->pixel[2] = char(qRed(premultiplied));
        break;
    }
    default:
        return;
    }
    d->pixel[3] = alpha;
    std::shared_ptr<render::IFactory> const factory = context->factory();
    if (!factory)
        return;
    d->texture.reset(factory->createSample(1, 1, d->pixel));
}

} // namespace core::video::source

#include "moc_blank_source.cpp"
