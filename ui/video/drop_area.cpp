#include "ui/video/drop_area.h"

#include "core/facade/effects.h"
#include "libcore/misc/file_kinds.h"
#include "libcore/misc/geometry.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/info.h"
#include "ui/helpers/drag_and_drop.h"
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

using LayerPtr = QSharedPointer<core::video::layer::ILayer>;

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
bool applyDropToLayer(LayerPtr const& layer, QDropEvent* event)
{
    QMimeData const* const data = event->mimeData();
    if (data->hasFormat(uriList)) {
        if (!layer || !layer->player())
            return false;
        auto const infos = ui::helpers::sourceInfoByUrls(usableUrls(data));
        if (infos.empty())
            return false;
        auto const playlist = layer->player()->playlist();
        if (!playlist)
            return false;
        playlist->clear();
        for (auto const& info : infos)
            playlist->pushSource(info);
        layer->player()->play();
        return true;
    }
    // A dragged contact would put its video call on the layer; the messaging core's contacts are looked up here
    // once they exist, until then such a drop gives no source.
    return false;
}

} // namespace

struct DropArea::Impl
{
    LayerPtr illuminated;
    // The collection owns its boxes; the guard reads a deleted one as none.
    QPointer<core::video::box::IBox> boxObject;
    core::video::box::ICollection* collection = nullptr;
    bool coverGlobalBox = false;
    // Where dropped effect files go; the facades outlive the widget.
    core::facade::Effects* effects = nullptr;

    core::video::box::IBox* currentBox() const { return boxObject.data(); }
    core::video::box::IBox* globalBox() const
    {
        return coverGlobalBox && collection ? collection->globalBox() : nullptr;
    }
};

DropArea::DropArea(core::facade::Effects* effects, core::video::box::ICollection* collection, bool coverGlobalBox,
                   QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>())
{
    d->effects = effects;
    d->collection = collection;
    d->coverGlobalBox = coverGlobalBox;
    setAttribute(Qt::WA_MouseTracking);
    setAcceptDrops(false);
}

DropArea::~DropArea() = default;

void DropArea::setBox(core::video::box::IBox* box)
{
    d->boxObject = box;
    if (d->illuminated) {
        d->illuminated.reset();
        update();
    }
    setAcceptDrops(box != nullptr || d->coverGlobalBox);
    update();
}

void DropArea::setIllumination(LayerPtr const& layer)
{
    if (d->illuminated == layer)
        return;
    d->illuminated = layer;
    update();
}

LayerPtr DropArea::layerUnderPoint(QPoint const& point) const
{
    core::video::box::IBox* const box = d->currentBox();
    if (!box && !d->coverGlobalBox)
        return {};
    QPointF const relative = core::misc::globalPositionToRelative(QPointF(point), QRectF(QWidget::rect()));
    if (core::video::box::IBox* const global = d->globalBox())
        if (LayerPtr layer = global->layerAtPoint(relative))
            return layer;
    return box ? box->layerAtPoint(relative) : LayerPtr();
}

core::video::box::IBox* DropArea::boxUnderPoint(QPoint const& point) const
{
    core::video::box::IBox* const box = d->currentBox();
    if (!box && !d->coverGlobalBox)
        return nullptr;
    QPointF const relative = core::misc::globalPositionToRelative(QPointF(point), QRectF(QWidget::rect()));
    if (core::video::box::IBox* const global = d->globalBox())
        if (global->layerAtPoint(relative))
            return global;
    if (box && box->layerAtPoint(relative))
        return box;
    return nullptr;
}

void DropArea::paintEvent(QPaintEvent*)
{
    core::video::box::IBox* const box = d->currentBox();
    if (!box || !d->illuminated)
        return;
    QList<LayerPtr> layers = box->layers();
    if (core::video::box::IBox* const global = d->globalBox())
        layers += global->layers();

    std::vector<QRect> rectangles;
    rectangles.reserve(static_cast<std::size_t>(layers.size()));
    long index = -1;
    for (int i = 0; i < layers.size(); ++i) {
        rectangles.push_back(core::misc::relativePositionToGlobal(layers[i]->geometry(), QWidget::rect()));
        if (layers[i] == d->illuminated)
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
    if (!d->currentBox() && !d->coverGlobalBox) {
        event->ignore();
        return;
    }
    QMimeData const* const data = event->mimeData();
    if (data && data->hasFormat(ui::mimetypes::effectHash())) {
        setIllumination({});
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
    setIllumination({});
}

void DropArea::dropEvent(QDropEvent* event)
{
    if (!d->currentBox())
        return;
    setIllumination({});
    if (!hasDroppableItems(event->mimeData()))
        return;
    DropMenu menu(event, !layerUnderPoint(event->pos()).isNull());
    connect(&menu, &DropMenu::selectedLayerMenuPicked, this, &DropArea::onSelectedLayerMenuPicked);
    connect(&menu, &DropMenu::newLayerMenuPicked, this, &DropArea::onNewLayerMenuPicked);
    connect(&menu, &DropMenu::effectMenuPicked, this, &DropArea::onEffectMenuPicked);
    // Every choice runs inside exec, while the drop event still lives.
    menu.exec(QCursor::pos());
    event->acceptProposedAction();
}

void DropArea::onSelectedLayerMenuPicked(QDropEvent* event)
{
    if (!event || !d->currentBox())
        return;
    LayerPtr const layer = layerUnderPoint(event->pos());
    if (layer && applyDropToLayer(layer, event) && d->collection)
        d->collection->objectController()->selectLayer(layer);
}

void DropArea::onNewLayerMenuPicked(QDropEvent* event)
{
    if (!event || !d->currentBox())
        return;
    core::video::box::IBox* const box = boxUnderPoint(event->pos());
    if (!box)
        return;
    LayerPtr const layer = box->createLayer();
    if (!layer)
        return;
    if (!applyDropToLayer(layer, event)) {
        // Nothing of the drop could be shown: the layer made for it would be an empty leftover.
        box->removeLayer(layer);
        return;
    }
    if (d->collection)
        d->collection->objectController()->selectLayer(layer);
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
