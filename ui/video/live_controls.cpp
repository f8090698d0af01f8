#include "ui/video/live_controls.h"

#include "core/facade/effects.h"
#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/preview.h"
#include "core/facade/scenes.h"
#include "core/facade/settings.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/metrics/action.h"
#include "libcore/video/pip/type.h"
#include "ui/common/source_menu/source_menu.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/dialogs/playlist_settings_dialog.h"
#include "ui/helpers/crop.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/mime_types.h"
#include "ui/video/drop_area.h"
#include "ui/video/layer_controls/layer_controls_manager.h"
#include "ui/video/mouse_area.h"
#include "ui/video/playlist/load_save_playlist_dialog.h"
#include "ui/video/snapshot_animation.h"
#include "ui/video/stream_posters.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QKeySequence>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QShortcut>
#include <QVariant>
#include <QWidget>

#include <vector>

// The overlays' icons are compiled into this library; a static library's resources must be registered by hand.
static void initOverlayImages()
{
    Q_INIT_RESOURCE(overlays_images);
}

namespace ui::video {

namespace {

// An exported layer is a few kilobytes of settings; anything far beyond that is not one of ours, and is not
// parsed on the interface thread at all.
constexpr int maximumLayerBytes = 8 * 1024 * 1024;

QString const addSourceIcon = QStringLiteral(":/images/live_video_frame/addsource_icon");

void recordAction(char const* name)
{
    core::metrics::Action action(QString::fromLatin1(name), core::metrics::ActionTrackingType::Invoke,
                                 QStringLiteral("common"));
}

bool muteVideoLayerDisabled(core::feature::IHiddenFeatures const* hidden)
{
    return hidden && hidden->disableMuteVideoLayer();
}

// The Layers facade's ID a menu entry carries.
int layerOf(QVariant const& value)
{
    return value.toInt();
}

// The clipboard's exported layer, or nothing when it holds none of a sane size.
QByteArray clipboardLayerBytes()
{
    QMimeData const* const data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasFormat(ui::mimetypes::exportedLayerData()))
        return {};
    QByteArray bytes = data->data(ui::mimetypes::exportedLayerData());
    if (bytes.size() > maximumLayerBytes)
        return {};
    return bytes;
}

} // namespace

class LiveControls::Impl : public QObject
{
    Q_OBJECT

public:
    Impl(core::facade::Facades* core, Services const& services, QWidget* preview);
    ~Impl() override;

    void updateGeometry(QRect const& picture);
    void draw(QPainter* painter, QPoint mouse, bool underMouse) const;
    void enableContextMenu(bool enabled);
    void handleSnapshot();

    // The scene of the selected layer, else the live scene.
    int selectedScene(int layerId) const
    {
        std::optional<core::facade::LayerInfo> const info = layers ? layers->layer(layerId) : std::nullopt;
        return info ? info->sceneId : liveScene;
    }

public slots:
    void onLiveBoxChanged();
    void onCopyLayerTriggered();
    void onPasteLayerTriggered();
    void onRemoveLayerTriggered();
    void onSnapshotAnimationFinished();
    void onShowContextMenu();
    void showEmptySpaceMenu();
    void addLayer();
    void onMuteLayerTriggered();
    void onUnmuteLayerTriggered();
    void onCreateSourcesTriggered(int layerId, QList<core::facade::SourceChoice> const& choices);
    void onCreatePlaylistTriggered(int layerId);
    void onOpenPlaylistTriggered(int layerId);
    void onSavePlaylistTriggered(int layerId);
    void onPlaylistPropertiesTriggered(int layerId);
    void onClearLayer(int layerId);
    void onPropertiesTriggered(int layerId);

public:
    QWidget* const preview;
    core::facade::Facades* const core;
    // The source menu gets them too; snapshots sound their shutter on its player.
    Services const services;
    QPointer<core::facade::Preview> facade;
    QPointer<core::facade::Layers> layers;
    QPointer<core::facade::Scenes> scenes;
    QPointer<core::facade::Settings> settings;
    QRect picture{QPoint(0, 0), QPoint(-1, -1)};
    // The collection's ID of the live scene; -1 for none.
    int liveScene = -1;
    std::unique_ptr<SnapshotAnimation> snapshotAnimation;
    std::unique_ptr<PauseStreamPoster> pausePoster;
    std::unique_ptr<BroadcastStreamPoster> broadcastPoster;
    std::unique_ptr<ui::common::SvgIconRenderer> addSource;
    // Children of the preview, deleted here in the order below; guarded, as an owner that goes first takes them.
    QPointer<MouseArea> mouseArea;
    QPointer<DropArea> dropArea;
    QPointer<LayerControlsManager> layerControls;
    QPointer<QShortcut> copyShortcut;
    QPointer<QShortcut> pasteShortcut;
    QPointer<QShortcut> removeShortcut;
    QMetaObject::Connection contextMenuConnection;
};

LiveControls::Impl::Impl(core::facade::Facades* core, Services const& services, QWidget* preview)
    : preview(preview), core(core), services(services)
{
    initOverlayImages();
    addSource = std::make_unique<ui::common::SvgIconRenderer>(addSourceIcon);

    copyShortcut = new QShortcut(preview);
    pasteShortcut = new QShortcut(preview);
    removeShortcut = new QShortcut(preview);
    // A click on the picture gives it the keyboard, so that the shortcuts below reach it.
    preview->setFocusPolicy(Qt::ClickFocus);

    // Without an engine the view shows no picture and offers no menus.
    facade = core ? &core->preview() : nullptr;
    layers = core ? &core->layers() : nullptr;
    scenes = core ? &core->scenes() : nullptr;
    settings = core ? &core->settings() : nullptr;

    pausePoster = std::make_unique<PauseStreamPoster>(core);
    broadcastPoster = std::make_unique<BroadcastStreamPoster>(core);

    mouseArea = new MouseArea(facade, preview);
    dropArea = new DropArea(core, true, services.hiddenFeatures, mouseArea);
    layerControls = new LayerControlsManager(dropArea, core);

    if (facade)
        connect(facade, &core::facade::Preview::liveSceneChanged, this, &Impl::onLiveBoxChanged);

    copyShortcut->setKey(QKeySequence::Copy);
    pasteShortcut->setKey(QKeySequence::Paste);
    removeShortcut->setKey(QKeySequence(Qt::Key_Backspace));
    for (QShortcut* const shortcut : {copyShortcut.data(), pasteShortcut.data(), removeShortcut.data()})
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(copyShortcut, &QShortcut::activated, this, &Impl::onCopyLayerTriggered, Qt::QueuedConnection);
    connect(pasteShortcut, &QShortcut::activated, this, &Impl::onPasteLayerTriggered, Qt::QueuedConnection);
    connect(removeShortcut, &QShortcut::activated, this, &Impl::onRemoveLayerTriggered, Qt::QueuedConnection);

    onLiveBoxChanged();
}

LiveControls::Impl::~Impl()
{
    delete layerControls.data();
    delete dropArea.data();
    delete mouseArea.data();
    disconnect(contextMenuConnection);
    delete removeShortcut.data();
    delete pasteShortcut.data();
    delete copyShortcut.data();
    addSource.reset();
    broadcastPoster.reset();
    pausePoster.reset();
    snapshotAnimation.reset();
}

void LiveControls::Impl::updateGeometry(QRect const& rectangle)
{
    if (rectangle == picture)
        return;
    picture = rectangle;
    if (!mouseArea || !dropArea)
        return;
    int const dx = ui::helpers::considerDpiX(16);
    int const dy = ui::helpers::considerDpiY(16);
    mouseArea->setGeometry(rectangle.adjusted(-dx, -dy, dx, dy));
    dropArea->setGeometry(mouseArea->rect());
    if (layerControls)
        layerControls->setGeometry(dropArea->rect());
}

void LiveControls::Impl::draw(QPainter* painter, QPoint mouse, bool underMouse) const
{
    if (!painter || !layers || !scenes || !facade || !facade->hasScene(liveScene))
        return;
    QSize const iconSize(ui::helpers::considerDpiX(addSource->size().width()),
                         ui::helpers::considerDpiY(addSource->size().height()));

    QPainterPath clipBase;
    clipBase.addRect(picture);
    QPainterPath covered;
    covered.setFillRule(Qt::WindingFill);
    bool mouseTaken = false;

    QList<core::facade::LayerInfo> const shown = layers->layers(liveScene);
    painter->save();
    for (auto it = shown.crbegin(); it != shown.crend(); ++it) {
        QRectF const g = it->geometry;
        QRect const area(int(picture.left() + g.x() * picture.width()), int(picture.top() + g.y() * picture.height()),
                         int(picture.width() * g.width()), int(picture.height() * g.height()));
        bool const containsMouse = area.contains(mouse);
        if (layers->playlist(it->id).isEmpty()) {
            QRect const icon((area.left() + area.right()) / 2 - (iconSize.width() - 1) / 2,
                             (area.top() + area.bottom()) / 2 - (iconSize.height() - 1) / 2, iconSize.width(),
                             iconSize.height());
            bool const hover = containsMouse && !mouseTaken && underMouse;
            addSource->render(
                painter, icon,
                ui::common::State(0, hover ? ui::common::VisualState::hover : ui::common::VisualState::normal));
        }
        mouseTaken = mouseTaken || containsMouse;
        covered.addRect(area);
        painter->setClipPath(clipBase.subtracted(covered), Qt::ReplaceClip);
    }
    painter->setClipping(false);
    painter->restore();

    QRectF const pictureF(picture);
    painter->drawPicture(0, 0, facade->sceneDecorations(liveScene, pictureF));
    int const global = scenes->globalID();
    if (global >= 0)
        painter->drawPicture(0, 0, facade->sceneDecorations(global, pictureF));
    if (snapshotAnimation)
        snapshotAnimation->draw(painter, picture);
    pausePoster->draw(painter, picture);
    broadcastPoster->draw(painter, picture);
}

void LiveControls::Impl::enableContextMenu(bool enabled)
{
    disconnect(contextMenuConnection);
    contextMenuConnection = {};
    if (enabled)
        contextMenuConnection =
            connect(facade, &core::facade::Preview::contextMenuRequested, this, &Impl::onShowContextMenu);
}

void LiveControls::Impl::handleSnapshot()
{
    unsigned int const delay = settings ? unsigned(std::max(settings->snapshotDelay(), 0)) : 0;
    snapshotAnimation = std::make_unique<SnapshotAnimation>(delay, settings.data(), services.shutter);
    connect(snapshotAnimation.get(), &SnapshotAnimation::animationFinished, this, &Impl::onSnapshotAnimationFinished,
            Qt::QueuedConnection);
    recordAction("VideoLiveTakeSnapshot");
}

void LiveControls::Impl::onLiveBoxChanged()
{
    int const live = facade ? facade->liveScene() : -1;
    liveScene = facade && facade->hasScene(live) ? live : -1;
    if (dropArea)
        dropArea->setScene(liveScene);
    if (layerControls)
        layerControls->setScene(liveScene);
}

void LiveControls::Impl::onCopyLayerTriggered()
{
    int const layer = layers ? layers->activeLayer(liveScene) : 0;
    if (!layer)
        return;
    QByteArray const bytes = layers->exportLayer(layer);
    if (bytes.isEmpty())
        return;
    auto* const data = new QMimeData;
    data->setData(ui::mimetypes::exportedLayerData(), bytes);
    QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void LiveControls::Impl::onPasteLayerTriggered()
{
    if (!layers || liveScene < 0)
        return;
    QByteArray const bytes = clipboardLayerBytes();
    if (bytes.isEmpty())
        return;
    // The scene refuses bytes that do not import as a layer, and then makes none.
    if (int const layer = layers->importLayer(liveScene, bytes))
        layers->selectLayer(layer);
}

void LiveControls::Impl::onRemoveLayerTriggered()
{
    if (layers)
        layers->removeLayer(layers->selectedLayer());
}

void LiveControls::Impl::onSnapshotAnimationFinished()
{
    snapshotAnimation.reset();
}

void LiveControls::Impl::onShowContextMenu()
{
    int const layerId = layers ? layers->selectedLayer() : 0;
    std::optional<core::facade::LayerInfo> const layer = layerId ? layers->layer(layerId) : std::nullopt;
    if (!layer) {
        showEmptySpaceMenu();
        return;
    }
    recordAction("CreateSourceMenuInVideoLive");
    QVariant const content(layerId);
    ui::common::SourceMenu menu(core, true, true, true, {selectedScene(layerId), layerId}, content, services,
                                    nullptr);
    if (layer->hasAudio) {
        QString const gainIcon = QStringLiteral(":images/video/gray_mute_action_icon");
        if (layer->muted) {
            QAction* const unmute =
                menu.addAction(gainIcon, 0, QCoreApplication::translate("VideoControl", "Unmute layer"));
            unmute->setData(content);
            connect(unmute, &QAction::triggered, this, &Impl::onUnmuteLayerTriggered);
        } else if (!muteVideoLayerDisabled(services.hiddenFeatures)) {
            QAction* const mute =
                menu.addAction(gainIcon, 1, QCoreApplication::translate("VideoControl", "Mute layer"));
            mute->setData(content);
            connect(mute, &QAction::triggered, this, &Impl::onMuteLayerTriggered);
        }
    }
    connect(&menu, &ui::common::SourceMenu::itemTriggeredCreateSources, this,
            [this, layerId](QVariant const&, QList<core::facade::SourceChoice> const& choices) {
                onCreateSourcesTriggered(layerId, choices);
            });
    // The menu hands back the content it was given: the layer's ID.
    auto const onLayer = [this](void (Impl::*slot)(int)) {
        return [this, slot](QVariant const& value) { (this->*slot)(layerOf(value)); };
    };
    connect(&menu, &ui::common::SourceMenu::itemTriggeredCreatePlaylist, this,
            onLayer(&Impl::onCreatePlaylistTriggered));
    connect(&menu, &ui::common::SourceMenu::itemTriggeredOpenPlaylist, this, onLayer(&Impl::onOpenPlaylistTriggered));
    connect(&menu, &ui::common::SourceMenu::itemTriggeredSavePlaylist, this, onLayer(&Impl::onSavePlaylistTriggered));
    connect(&menu, &ui::common::SourceMenu::itemTriggeredPlaylistProperties, this,
            onLayer(&Impl::onPlaylistPropertiesTriggered));
    connect(&menu, &ui::common::SourceMenu::itemTriggeredClear, this, onLayer(&Impl::onClearLayer));
    connect(&menu, &ui::common::SourceMenu::itemTriggeredProperties, this, onLayer(&Impl::onPropertiesTriggered));
    menu.exec(QCursor::pos());
}

void LiveControls::Impl::showEmptySpaceMenu()
{
    if (!layers || layers->pipMode(liveScene) != core::video::pip::FreePip)
        return;
    ui::controls::menu::Menu menu;
    auto* const add = menu.addAction(QStringLiteral(":images/video/add_pip_layer"),
                                     QCoreApplication::translate("SourceMenu", "Add new layer"));
    connect(add, &QAction::triggered, this, &Impl::addLayer);
    QMimeData const* const data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (data && data->hasFormat(ui::mimetypes::exportedLayerData())) {
        auto* const paste = menu.addAction(QCoreApplication::translate("SourceMenu", "Paste layer"));
        connect(paste, &QAction::triggered, this, [this] {
            QByteArray const bytes = clipboardLayerBytes();
            if (layers && !bytes.isEmpty())
                layers->importLayer(liveScene, bytes);
        });
    }
    menu.exec(QCursor::pos());
}

void LiveControls::Impl::addLayer()
{
    if (layers)
        layers->addLayer(liveScene);
}

void LiveControls::Impl::onMuteLayerTriggered()
{
    auto* const action = qobject_cast<QAction*>(sender());
    if (action && layers)
        layers->setMuted(layerOf(action->data()), true);
}

void LiveControls::Impl::onUnmuteLayerTriggered()
{
    auto* const action = qobject_cast<QAction*>(sender());
    if (action && layers)
        layers->setMuted(layerOf(action->data()), false);
}

void LiveControls::Impl::onCreateSourcesTriggered(int layerId, QList<core::facade::SourceChoice> const& choices)
{
    if (layers)
        layers->placeSources(layerId, choices);
}

void LiveControls::Impl::onCreatePlaylistTriggered(int layerId)
{
    if (layers)
        layers->setAsPlaylist(layerId, true);
}

void LiveControls::Impl::onOpenPlaylistTriggered(int layerId)
{
    ui::video::playlist::LoadSavePlaylistDialog().execLoad(core, layerId);
}

void LiveControls::Impl::onSavePlaylistTriggered(int layerId)
{
    ui::video::playlist::LoadSavePlaylistDialog().execSave(core, layerId);
}

void LiveControls::Impl::onPlaylistPropertiesTriggered(int layerId)
{
    ui::dialogs::PlaylistSettingsDialog::showFor(core, layerId);
}

void LiveControls::Impl::onClearLayer(int layerId)
{
    if (layers)
        layers->clearPlaylist(layerId);
}

void LiveControls::Impl::onPropertiesTriggered(int layerId)
{
    ui::crop::showCropDialog(core, layerId);
}

LiveControls::LiveControls(core::facade::Facades* core, Services const& services, QWidget* preview)
    : d(std::make_unique<Impl>(core, services, preview))
{}

LiveControls::~LiveControls() = default;

void LiveControls::handleSnapshot()
{
    d->handleSnapshot();
}

void LiveControls::updateGeometry(QRect const& picture)
{
    d->updateGeometry(picture);
}

void LiveControls::retranslateUI()
{
    d->pausePoster->retranslateUI();
    d->broadcastPoster->retranslateUI();
}

void LiveControls::drawControls(QPainter* painter, QPoint mouse, bool underMouse) const
{
    d->draw(painter, mouse, underMouse);
}

void LiveControls::enableContextMenu(bool enabled)
{
    d->enableContextMenu(enabled);
}

void LiveControls::handleClickOff()
{
    if (d->facade)
        d->facade->endObjectEditing();
}

} // namespace ui::video

#include "live_controls.moc"
