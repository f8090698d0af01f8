// What the source properties dialog reaches of a layer: the crop of the source it plays, a camera's shared crop, the
// source's uncropped picture, and the player held on its item.

#include "core/facade/layers.h"

#include "core/core/core.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/helpers/painter.h"
#include "libcore/video/helpers/pure_noise.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/i_painter.h"
#include "libcore/video/interfaces/render/back_end_objects.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/interfaces/whole_frame_crop.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/i_player.h"
#include "libcore/video/player/player.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/source.h"

#include <QHash>
#include <QPainter>
#include <QSharedPointer>
#include <QWeakPointer>

namespace core::facade {

namespace {

using core::video::source::Source;
namespace source_info = core::video::source::info;

// The screen kinds draw themselves for a settings view at its size; the others are previewed from their frame.
bool drawsForSettingsView(source_info::Type kind)
{
    switch (kind) {
    case source_info::Type::FullScreen:
    case source_info::Type::Screen:
    case source_info::Type::CustomArea:
    case source_info::Type::CursorArea:
    case source_info::Type::Application:
        return true;
    default:
        return false;
    }
}

using core::video::source::info::isCropInsideFrame;

QSharedPointer<Source> playingSource(QSharedPointer<core::video::layer::ILayer> const& layer)
{
    core::video::player::Player* const player = layer ? layer->player() : nullptr;
    return player ? player->currentSource() : nullptr;
}

} // namespace

// Each source is connected once; a source gone leaves the list by itself.
class Layers::CropWatch : public QObject
{
public:
    explicit CropWatch(Layers& owner) : QObject(&owner), owner(owner) {}

    void watch(int layerId, Source* source)
    {
        if (watched.contains(source))
            return;
        watched.insert(source, layerId);
        connect(source, &QObject::destroyed, this, [this, source] { watched.remove(source); });
        connect(source, &Source::croppedAtHubLevelChanged, this,
                [this, source] { emit owner.cropSharedChanged(watched.value(source), source->isCroppedAtHubLevel()); });
    }

private:
    Layers& owner;
    QHash<Source*, int> watched;
};

Layers::CropWatch& Layers::cropWatch() const
{
    if (!m_cropWatch)
        m_cropWatch = new CropWatch(const_cast<Layers&>(*this));
    return *m_cropWatch;
}

std::optional<CropSourceInfo> Layers::cropSource(int layerId) const
{
    QSharedPointer<Source> const source = playingSource(livingLayer(layerId));
    // A layer that plays nothing shows the None kind.
    if (!source || source->type() == source_info::Type::None)
        return std::nullopt;
    cropWatch().watch(layerId, source.data());
    CropSourceInfo info;
    info.kind = source->type();
    if (info.kind == source_info::Type::Camera && source->info())
        info.cameraName = source->info()->name();
    QRectF const crop = source->croppedRect();
    if (isCropInsideFrame(crop))
        info.crop = crop;
    info.cropShared = source->isCroppedAtHubLevel();
    return info;
}

bool Layers::applyCrop(int layerId, QRectF const& crop, QSizeF const& sourceSize)
{
    QSharedPointer<core::video::layer::ILayer> const layer = livingLayer(layerId);
    QSharedPointer<Source> const source = playingSource(layer);
    if (!source || !isCropInsideFrame(crop))
        return false;
    QRectF const old = source->croppedRect();
    source->setCroppedRect(crop);
    // An unusable stored crop showed the whole frame, so the layer's shape follows from there.
    layer->updateGeometryForNewCropRect(sourceSize, isCropInsideFrame(old) ? old : Source::defaultCroppedRect(),
                                        source->croppedRect());
    return true;
}

bool Layers::setCropShared(int layerId, bool shared)
{
    QSharedPointer<Source> const source = playingSource(livingLayer(layerId));
    if (!source || source->type() != source_info::Type::Camera)
        return false;
    source->setCroppedAtHubLevel(shared);
    return true;
}

bool Layers::holdCurrentItem(int layerId, bool hold)
{
    QSharedPointer<core::video::layer::ILayer> const layer = livingLayer(layerId);
    core::video::player::Player* const player = layer ? layer->player() : nullptr;
    if (!player)
        return false;
    player->setLoopCurrentItem(hold);
    return true;
}

struct SourcePicture::Impl
{
    QWeakPointer<Source> source;
    core::video::render::IContext* context = nullptr;
    bool screenKind = false;
    // For a GPU context: the read-back of the frames, and for the screen kinds the two targets they draw into
    // in turn, so that one is read back while the other is drawn.
    std::unique_ptr<core::video::render::IImageDownloader> downloader;
    std::unique_ptr<core::video::IPainter> gpuPainter;
    std::shared_ptr<core::media::IVideoSample> targets[2];
    int nextTarget = 0;
    QImage downloaded;
    // The sample whose download was started last, and the size of its source's frame.
    std::shared_ptr<core::media::IVideoSample> pendingSample;
    QSizeF pendingSize{-1, -1};
    // The CPU target of the screen kinds.
    QImage cpuTarget;

    std::shared_ptr<core::video::render::IFactory> factory() const { return context ? context->factory() : nullptr; }
    bool gpu() const { return context && context->isGpuAccelerated() && factory(); }

    // The download started at the call before, read back within the wait, and the sample's download started for
    // the next call: the picture shown lags one call behind, so that a paint never waits for the GPU long.
    QImage readBack(std::shared_ptr<core::media::IVideoSample> sample, QSizeF const& size, QSizeF* sourceSize)
    {
        if (!downloader)
            downloader.reset(factory()->createDownloader());
        if (!downloader)
            return {};
        constexpr unsigned long long kWaitNs = 10'000'000;
        QImage shown;
        if (pendingSample && downloader->waitLatestReady(kWaitNs) && downloader->copyLatestReady(downloaded)) {
            shown = downloaded;
            if (sourceSize)
                *sourceSize = pendingSize;
        }
        pendingSample = std::move(sample);
        pendingSize = size;
        downloader->startDownloading(pendingSample);
        return shown;
    }

    QImage screenPicture(Source& src, QSize const& size, QSizeF* sourceSize)
    {
        if (size.isEmpty())
            return {};
        QSizeF drawnSize(-1, -1);
        QRectF const target(0, 0, size.width(), size.height());
        if (gpu()) {
            std::shared_ptr<core::media::IVideoSample>& slot = targets[nextTarget];
            nextTarget = 1 - nextTarget;
            if (!slot || slot->size() != size)
                slot.reset(factory()->createSample(unsigned(size.width()), unsigned(size.height()), nullptr));
            if (!gpuPainter)
                gpuPainter.reset(factory()->createPainter(nullptr));
            auto const* const texture = dynamic_cast<core::media::TextureSample const*>(slot.get());
            if (!texture || !gpuPainter)
                return {};
            gpuPainter->resetTexture(texture->texture());
            gpuPainter->fillRect(target, Qt::black);
            src.drawForSettingsUI(gpuPainter.get(), target, &drawnSize);
            return readBack(slot, drawnSize, sourceSize);
        }
        if (cpuTarget.size() != size)
            cpuTarget = QImage(size, QImage::Format_ARGB32_Premultiplied);
        cpuTarget.fill(Qt::black);
        {
            core::video::helpers::Painter painter(&cpuTarget, nullptr);
            src.drawForSettingsUI(&painter, target, &drawnSize);
        }
        if (sourceSize)
            *sourceSize = drawnSize;
        return cpuTarget;
    }

    QImage framePicture(Source& src, QSizeF* sourceSize)
    {
        std::shared_ptr<core::media::IVideoSample> const frame = src.currentFrame();
        if (!frame)
            return {};
        if (auto const* const image = dynamic_cast<core::media::ImageSample const*>(frame.get())) {
            if (image->image().isNull())
                return {};
            if (sourceSize)
                *sourceSize = QSizeF(image->image().size());
            return image->image();
        }
        if (!gpu())
            return {};
        return readBack(frame, QSizeF(frame->size()), sourceSize);
    }
};

SourcePicture::SourcePicture(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

SourcePicture::~SourcePicture() = default;

QImage SourcePicture::picture(QSize const& previewSize, QSizeF* sourceSize)
{
    QSharedPointer<Source> const source = d->source.toStrongRef();
    if (!source)
        return {};
    return d->screenKind ? d->screenPicture(*source, previewSize, sourceSize) : d->framePicture(*source, sourceSize);
}

bool SourcePicture::drawnAtPreviewSize() const
{
    return d->screenKind;
}

void SourcePicture::paintNoise(QPainter* painter, QRectF const& rect)
{
    if (painter && rect.width() > 0 && rect.height() > 0)
        core::video::helpers::pure_noise(painter, rect);
}

std::unique_ptr<SourcePicture> Layers::sourcePicture(int layerId) const
{
    QSharedPointer<Source> const source = playingSource(livingLayer(layerId));
    if (!source)
        return nullptr;
    auto impl = std::make_unique<SourcePicture::Impl>();
    impl->source = source.toWeakRef();
    impl->screenKind = drawsForSettingsView(source->type());
    if (core::video::ICore* const video = engineRoot().videoCore())
        impl->context = video->uiContext();
    return std::unique_ptr<SourcePicture>(new SourcePicture(std::move(impl)));
}

} // namespace core::facade
