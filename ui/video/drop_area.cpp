#include "ui/video/drop_area.h"

#include "core/facade/effects.h"
#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/preview.h"
#include "libcore/misc/file_kinds.h"
#include "libcore/misc/geometry.h"
#include "ui/helpers/mime_types.h"
#include "ui/video/drop_menu.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>

#include <memory>

namespace ui::video {

namespace {

QString const uriList = QStringLiteral("text/uri-list");

bool hasDroppableItems(QMimeData const* data)
{
    return data && (data->hasFormat(uriList) || data->hasFormat(ui::mimetypes::im::contactID()));
}

// A dropped URL is taken only when it names a local file that can become a picture: a folder, a file that cannot
// be read or holds nothing, and an image or document whose content is not what its name says are left out here,
// so that no layer is given a source that can never show.
bool isUsableFile(QUrl const& url)
{
    if (!url.isValid() || !url.isLocalFile())
        return false;
    QString const path = url.toLocalFile();
    QFileInfo const info(path);
    if (!info.isFile() || info.size() <= 0)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (core::misc::isImage(path)) {
        QImageReader reader(&file);
        return reader.canRead() && reader.size().isValid();
    }
    if (core::misc::isPdf(path))
        return file.read(5) == "%PDF-";
    return true;
}

QList<QUrl> usableUrls(QMimeData const* data)
{
    QList<QUrl> urls;
    for (QUrl const& url : data->urls())
        if (isUsableFile(url))
            urls.push_back(url);
    return urls;
}

// Puts the dropped items on the layer; whether any became its source.
bool applyDropToLayer(core::facade::Layers* layers, int layerId, QDropEvent* event)
{
    QMimeData const* const data = event->mimeData();
    if (data->hasFormat(uriList)) {
        if (!layers || !layerId)
            return false;
        QStringList paths;
        for (QUrl const& url : usableUrls(data))
            paths << url.toLocalFile();
        return layers->playFiles(layerId, paths);
    }
    // A dragged contact would put its video call on the layer; the messaging core's contacts are looked up here
    // once they exist, until then such a drop gives no source.
    return false;
}

} // namespace

struct DropArea::Impl
{
    int illuminated = 0;
    int sceneId = -1;
    bool coverGlobalBox = false;
    // Guarded: a widget kept past its engine (a window taken down after it) reads every scene as gone.
    QPointer<core::facade::Layers> layers;
    QPointer<core::facade::Preview> preview;
    // Where dropped effect files go.
    QPointer<core::facade::Effects> effects;

    // The set scene while it exists, else -1.
    int currentScene() const { return preview && preview->hasScene(sceneId) ? sceneId : -1; }
    int globalScene() const { return coverGlobalBox && layers ? layers->globalScene() : -1; }

    core::feature::IHiddenFeatures const* hiddenFeatures = nullptr;
};

DropArea::DropArea(core::facade::Facades* core, bool coverGlobalBox, core::feature::IHiddenFeatures const* hiddenFeatures,
                   QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>())
{
    d->layers = core ? &core->layers() : nullptr;
    d->preview = core ? &core->preview() : nullptr;
    d->effects = core ? &core->effects() : nullptr;
    d->coverGlobalBox = coverGlobalBox;
    d->hiddenFeatures = hiddenFeatures;
    setAttribute(Qt::WA_MouseTracking);
    setAcceptDrops(false);
}

DropArea::~DropArea() = default;

void DropArea::setScene(int sceneId)
{
    d->sceneId = sceneId;
    d->illuminated = 0;
    setAcceptDrops(d->currentScene() >= 0 || d->coverGlobalBox);
    update();
}

void DropArea::setIllumination(int layerId)
{
    if (d->illuminated == layerId)
        return;
    d->illuminated = layerId;
    update();
}

int DropArea::layerUnderPoint(QPoint const& point) const
{
    int const scene = d->currentScene();
    if ((scene < 0 && !d->coverGlobalBox) || !d->layers)
        return 0;
    QPointF const relative = core::misc::globalPositionToRelative(QPointF(point), QRectF(QWidget::rect()));
    int const global = d->globalScene();
    if (int const layer = global >= 0 ? d->layers->layerAt(global, relative) : 0)
        return layer;
    return scene >= 0 ? d->layers->layerAt(scene, relative) : 0;
}

int DropArea::sceneUnderPoint(QPoint const& point) const
{
    int const scene = d->currentScene();
    if ((scene < 0 && !d->coverGlobalBox) || !d->layers)
        return -1;
    QPointF const relative = core::misc::globalPositionToRelative(QPointF(point), QRectF(QWidget::rect()));
    int const global = d->globalScene();
    if (global >= 0 && d->layers->layerAt(global, relative))
        return global;
    if (scene >= 0 && d->layers->layerAt(scene, relative))
        return scene;
    return -1;
}

void DropArea::paintEvent(QPaintEvent*)
{
    int const scene = d->currentScene();
    if (scene < 0 || !d->illuminated || !d->layers)
        return;
    QList<core::facade::LayerInfo> layers = d->layers->layers(scene);
    int const global = d->globalScene();
    if (global >= 0)
        layers += d->layers->layers(global);
    std::vector<QRect> rectangles;
    rectangles.reserve(static_cast<std::size_t>(layers.size()));
    long index = -1;
    for (int i = 0; i < layers.size(); ++i) {
        rectangles.push_back(core::misc::relativePositionToGlobal(layers[i].geometry, QWidget::rect()));
        if (layers[i].id == d->illuminated)
            index = i;
    }
    if (index < 0)
        return;
    QPainter painter(this);
    drawLayerIllumination(&painter, QWidget::rect(), rectangles, static_cast<unsigned long>(index));
}

void DropArea::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void DropArea::dragMoveEvent(QDragMoveEvent* event)
{
    if (d->currentScene() < 0 && !d->coverGlobalBox) {
        event->ignore();
        return;
    }
    QMimeData const* const data = event->mimeData();
    if (data && data->hasFormat(ui::mimetypes::effectHash())) {
        setIllumination(0);
        event->acceptProposedAction();
        return;
    }
    if (!hasDroppableItems(data)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setIllumination(layerUnderPoint(event->pos()));
}

void DropArea::dragLeaveEvent(QDragLeaveEvent*)
{
    setIllumination(0);
}

void DropArea::dropEvent(QDropEvent* event)
{
    if (d->currentScene() < 0)
        return;
    setIllumination(0);
    if (!hasDroppableItems(event->mimeData()))
        return;
    DropMenu menu(event, layerUnderPoint(event->pos()) != 0, d->hiddenFeatures);
    connect(&menu, &DropMenu::selectedLayerMenuPicked, this, &DropArea::onSelectedLayerMenuPicked);
    connect(&menu, &DropMenu::newLayerMenuPicked, this, &DropArea::onNewLayerMenuPicked);
    connect(&menu, &DropMenu::effectMenuPicked, this, &DropArea::onEffectMenuPicked);
    // Every choice runs inside exec, while the drop event still lives.
    menu.exec(QCursor::pos());
    event->acceptProposedAction();
}

void DropArea::onSelectedLayerMenuPicked(QDropEvent* event)
{
    if (!event || d->currentScene() < 0)
        return;
    int const layer = layerUnderPoint(event->pos());
    if (layer && applyDropToLayer(d->layers, layer, event))
        d->layers->selectLayer(layer);
}

void DropArea::onNewLayerMenuPicked(QDropEvent* event)
{
    if (!event || d->currentScene() < 0 || !d->layers)
        return;
    int const scene = sceneUnderPoint(event->pos());
    if (scene < 0)
        return;
    int const layer = d->layers->addLayer(scene);
    if (!layer)
        return;
    if (!applyDropToLayer(d->layers, layer, event)) {
        // Nothing of the drop could be shown: the layer made for it would be an empty leftover.
        d->layers->removeLayer(layer);
        return;
    }
    d->layers->selectLayer(layer);
}

void DropArea::onEffectMenuPicked(QDropEvent* event)
{
    if (!event || !d->effects || !event->mimeData())
        return;
    QStringList const effects = core::misc::videoEffectFileExtensions() + core::misc::videoCustomEffectFileExtensions();
    QStringList const packs = core::misc::videoEffectPackFileExtensions();
    for (QUrl const& url : event->mimeData()->urls()) {
        if (!isUsableFile(url))
            continue;
        QString const path = url.toLocalFile();
        QString const suffix = core::misc::fileExtension(path);
        if (effects.contains(suffix, Qt::CaseInsensitive))
            d->effects->addEffectToStack(path);
        else if (packs.contains(suffix, Qt::CaseInsensitive))
            d->effects->addEffectPack(path);
    }
}

} // namespace ui::video

#include "moc_drop_area.cpp"
