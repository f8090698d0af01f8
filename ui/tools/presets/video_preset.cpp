/*
 * Shows one scene's objects and layers as two stacked lists of draggable rows in a scroll area,
 * under a header and, for a preview, two buttons. Impl is the passive view: the presenter adds,
 * fills, selects and removes rows through IVideoPresetView, naming them by the row IDs the
 * containers hand out. Clicks, deletions and drops go back to the presenter, translated from rows
 * to the engine's object and layer IDs. The view must exist before the presenter, so the presenter
 * is attached last, and the handlers that call it check for it first.
 */
#include "ui/tools/presets/video_preset.h"

#include "ui/application.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/drag_and_drop/container.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/flat_button.h"
#include "ui/tools/presets/i_video_preset_view.h"
#include "ui/tools/presets/video_layer_item.h"
#include "ui/tools/presets/video_object_item.h"
#include "ui/tools/presets/video_preset_header.h"
#include "ui/tools/presets/video_preset_presenter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMap>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace ui::tools::presets {

namespace {

using ui::containers::drag_and_drop::Container;
using ui::controls::FlatButton;

// Makes one of the two lists, without margins or gaps between its rows.
Container* makeRowContainer(QWidget* parent)
{
    auto* const container = new Container(parent);
    container->setContentsMargins(0, 0, 0, 0);
    container->setItemSpacing(0);
    // A drop only asks; the presenter changes the engine's order and the rows follow it.
    container->setAutoOrderMode(false);
    return container;
}

} // namespace

// Implements the view for the presenter and is also a QObject, so that connections can use it as
// their context and end when it is destroyed.
class VideoPreset::Impl : public IVideoPresetView, public QObject
{
public:
    Impl(VideoPreset* owner, core::facade::Facades* core, int sceneId, VideoPresetType type, Services const& services)
        : owner(owner), core(core), services(services), sceneId(sceneId), type(type)
    {
        // Only a preview has these buttons. In other types both pointers stay null, which is why
        // retranslate() tests them.
        if (type == VideoPresetType::Preview) {
            transButton = new FlatButton(QString(), owner, FlatButton::Accent);
            closeButton = new FlatButton(QString(), owner, FlatButton::Second);
            transButton->setFixedHeight(int(30_dpy));
            closeButton->setFixedHeight(int(30_dpy));
            connect(transButton, &FlatButton::clicked, this, &Impl::transToPreviewPreset);
            connect(closeButton, &FlatButton::clicked, this, &Impl::closePreviewPreset);
        }

        auto* const mainLayout = new QVBoxLayout();
        mainLayout->setContentsMargins(0, 0, 0, 0);
        mainLayout->setSpacing(0);
        // Left empty here to hold the place above everything else; createHeader() fills it when
        // the presenter asks.
        headerRow = new QHBoxLayout();
        headerRow->setContentsMargins(0, 0, 0, 0);
        headerRow->setSpacing(0);
        mainLayout->addLayout(headerRow);
        if (type == VideoPresetType::Preview) {
            auto* const buttons = new QHBoxLayout();
            buttons->setContentsMargins(int(16_dpx), 0, int(16_dpx), int(8_dpy));
            buttons->setSpacing(int(8_dpx));
            buttons->addWidget(transButton);
            buttons->addWidget(closeButton);
            mainLayout->addLayout(buttons);
        }

        // Made without a parent; the scroll area takes ownership in setWidget() below. Both
        // containers sit in this one widget, so objects and layers scroll together, objects first.
        auto* const list = new QWidget();
        objectsContainer = makeRowContainer(list);
        layersContainer = makeRowContainer(list);
        connect(objectsContainer, &Container::wantToChangePosition, this, &Impl::objectsWantToChangePos);
        connect(layersContainer, &Container::wantToChangePosition, this, &Impl::layersWantToChangePos);
        auto* const listLayout = new QVBoxLayout(list);
        listLayout->setContentsMargins(int(1_dpx), 0, 0, int(8_dpy));
        listLayout->setSpacing(0);
        listLayout->addWidget(objectsContainer);
        listLayout->addWidget(layersContainer);
        auto* const scroll = ui::containers::scrolling::ScrollArea::createDefault(owner);
        scroll->setScrollBackColor(Qt::transparent);
        scroll->setWidget(list);
        mainLayout->addWidget(scroll);
        owner->setLayout(mainLayout);

        // Later theme changes arrive queued. The direct call after it fetches the first background
        // colour, so that the first paint does not use the transparent default.
        connect(ui::app()->themeManager(), &ui::common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme,
                Qt::QueuedConnection);
        updateTheme();
        retranslate();
    }

    void retranslate()
    {
        if (transButton)
            transButton->setText(QCoreApplication::translate("Mix", "Trans"));
        if (closeButton)
            closeButton->setText(QCoreApplication::translate("Mix", "Close"));
    }

    // Adds a row that has a scene but no object yet; setObjectItem() supplies that. The returned
    // ID is the container's name for the row and is unrelated to the object's ID, so the two must
    // not be mixed up.
    int addObjectItem() override
    {
        auto* const row = new VideoObjectItem(core);
        row->setScene(sceneId);
        int const id = objectsContainer->addDragable(row);
        // A queued request can arrive after its row has been deleted. The guarded pointer is null
        // by then, where a raw one would dangle.
        QPointer<VideoObjectItem> const guarded(row);
        // Queued, so that a request may remove its own row without deleting it under the row's handler.
        connect(
            row, &VideoObjectItem::clicked, this, [this, guarded] { objectItemClicked(guarded); },
            Qt::QueuedConnection);
        connect(
            row, &VideoObjectItem::deletionRequired, this, [this, guarded] { onObjectDeleteClicked(guarded); },
            Qt::QueuedConnection);
        connect(
            row, &VideoObjectItem::propertiesRequired, this, [this, guarded] { onObjectPropertiesRequired(guarded); },
            Qt::QueuedConnection);
        objectRows.insert(id, row);
        return id;
    }
    void setObjectItem(int id, int objectId) override
    {
        // A lookup with an unknown ID yields a null pointer from QMap::value(), so a call for a
        // row already removed does nothing.
        if (VideoObjectItem* const row = objectRows.value(id))
            row->setObject(objectId);
    }
    int objectItem(int id) const override
    {
        VideoObjectItem* const row = objectRows.value(id);
        // 0 stands for no object here, and objectsWantToChangePos() relies on it.
        return row ? row->objectId() : 0;
    }
    void setObjectItemSelected(int id, bool selected) override
    {
        if (VideoObjectItem* const row = objectRows.value(id))
            row->setSelected(selected);
    }
    void removeObjectItem(int id) override
    {
        // The map forgets the row before the container drops it, so a lookup made meanwhile finds
        // nothing. A second call with the same ID removes nothing from the map and leaves the
        // container alone.
        if (objectRows.remove(id) > 0)
            objectsContainer->deleteDragable(id, false, false);
    }

    // Works like addObjectItem(), except that the scene comes from the caller instead of from
    // sceneId, so layer rows may belong to a different scene than the panel.
    int addLayerItem(int forScene) override
    {
        auto* const row = new VideoLayerItem(core, services);
        row->setScene(forScene);
        int const id = layersContainer->addDragable(row);
        QPointer<VideoLayerItem> const guarded(row);
        connect(
            row, &VideoLayerItem::clicked, this, [this, guarded] { layerItemClicked(guarded); }, Qt::QueuedConnection);
        connect(
            row, &VideoLayerItem::propertiesRequired, this, [this, guarded] { onLayerPropertiesRequested(guarded); },
            Qt::QueuedConnection);
        connect(
            row, &VideoLayerItem::deletionRequired, this, [this, guarded] { onLayerDeleteClicked(guarded); },
            Qt::QueuedConnection);
        layerRows.insert(id, row);
        return id;
    }
    void setLayerItem(int id, int layerId) override
    {
        if (VideoLayerItem* const row = layerRows.value(id))
            row->setLayer(layerId);
    }
    int layerItem(int id) const override
    {
        VideoLayerItem* const row = layerRows.value(id);
        return row ? row->layerId() : 0;
    }
    void setLayerItemState(int id, VideoLayerState state) override
    {
        if (VideoLayerItem* const row = layerRows.value(id))
            row->setState(state);
    }
    void removeLayerItem(int id) override
    {
        if (layerRows.remove(id) > 0)
            layersContainer->deleteDragable(id, false, false);
    }

    // The first call decides: later ones return early and keep the existing header, even for
    // another scene.
    void createHeader(int forScene) override
    {
        if (header)
            return;
        header = new VideoPresetHeader(core, forScene, type, services, owner);
        headerRow->addWidget(header, 1, Qt::AlignVCenter);
    }
    void setBoxName(QString const& name) override
    {
        // A name that comes before the header exists is dropped, so createHeader() has to be
        // called first.
        if (header)
            header->setBoxName(name);
    }

    // The rows' requests. A row that went before its queued request arrived asks for nothing.
    void objectItemClicked(QPointer<VideoObjectItem> const& row)
    {
        if (row && presenter)
            presenter->selectObject(row->objectId());
    }
    void onObjectDeleteClicked(QPointer<VideoObjectItem> const& row)
    {
        if (row && presenter)
            presenter->removeObject(row->objectId());
    }
    void onObjectPropertiesRequired(QPointer<VideoObjectItem> const& row)
    {
        if (row && presenter)
            presenter->editObject(row->objectId());
    }
    void layerItemClicked(QPointer<VideoLayerItem> const& row)
    {
        if (row && presenter)
            presenter->selectLayer(row->layerId());
    }
    void onLayerPropertiesRequested(QPointer<VideoLayerItem> const& row)
    {
        if (row && presenter)
            presenter->editLayer(row->layerId());
    }
    void onLayerDeleteClicked(QPointer<VideoLayerItem> const& row)
    {
        if (row && presenter)
            presenter->removeLayer(row->layerId());
    }

    // Objects move by an offset: a drop from 3 to 1 sends -2, from 1 to 4 sends 3. An unknown row
    // or one without an object sends nothing.
    void objectsWantToChangePos(int id, int from, int to)
    {
        VideoObjectItem* const row = objectRows.value(id);
        int const object = row ? row->objectId() : 0;
        if (object && presenter)
            presenter->changeObjectPos(object, to - from);
    }
    // Layers, unlike objects, are sent the target position itself, so a drop from 3 to 1 sends 1
    // and the starting position goes unused.
    void layersWantToChangePos(int id, int, int to)
    {
        VideoLayerItem* const row = layerRows.value(id);
        if (row && presenter)
            presenter->changeLayerPos(row->layerId(), to);
    }

    void transToPreviewPreset()
    {
        if (presenter)
            presenter->transToPreview();
    }
    void closePreviewPreset()
    {
        if (presenter)
            presenter->closePreview();
    }

    // Keeps the colour in a field for paintEvent() and schedules a repaint.
    void updateTheme()
    {
        background = ui::app()->themeManager()->currentTheme()->backgroundLight();
        owner->update();
    }

    VideoPreset* const owner;
    // Not owned; null means no engine.
    core::facade::Facades* const core;
    // A copy, not a reference, because rows and the header are created long after the
    // constructor's argument may be gone.
    Services const services;
    int const sceneId;
    // Null until the VideoPreset constructor assigns it, and still null while the presenter's own
    // constructor runs.
    std::unique_ptr<VideoPresetPresenter> presenter;
    QColor background = Qt::transparent;
    VideoPresetHeader* header = nullptr;
    Container* objectsContainer = nullptr;
    Container* layersContainer = nullptr;
    // Rows by the ID their container gave them. The two containers number their rows separately,
    // so an ID is looked up only in the map of its own list.
    QMap<int, VideoObjectItem*> objectRows;
    QMap<int, VideoLayerItem*> layerRows;
    QHBoxLayout* headerRow = nullptr;
    FlatButton* transButton = nullptr;
    FlatButton* closeButton = nullptr;
    VideoPresetType const type;
};

VideoPreset::VideoPreset(core::facade::Facades* core, int sceneId, VideoPresetType type, Services const& services,
                         QWidget* parent)
    : QWidget(parent), d(new Impl(this, core, sceneId, type, services))
{
    // A separate step, because the presenter takes the finished Impl as its view and d is not set
    // until the initialiser list is done.
    d->presenter = std::make_unique<VideoPresetPresenter>(d, core, sceneId);
}

VideoPreset::~VideoPreset()
{
    // Impl goes while the child widgets still exist; QWidget's destructor deletes those
    // afterwards, when the connections into Impl are already cut.
    delete d;
    d = nullptr;
}

void VideoPreset::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Fills only the area being repainted, with the colour updateTheme() stored.
    painter.fillRect(event->rect(), d->background);
}

// Hovering anywhere over the panel counts for the header. Qt sends no leave event when the pointer
// moves onto a child widget, so the header stays hovered while the pointer is over the rows.
void VideoPreset::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    if (d && d->header)
        d->header->setHovered(true);
}

void VideoPreset::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (d && d->header)
        d->header->setHovered(false);
}

// A language switch renews the texts of the preview buttons, which Impl set itself. The event then
// goes on to QWidget in either case.
void VideoPreset::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && d)
        d->retranslate();
    QWidget::changeEvent(event);
}

} // namespace ui::tools::presets

#include "moc_video_preset.cpp"
