#include "ui/common/source_menu/source_menu.h"

#include "core/core/core.h"
#include "core/facade/facades.h"
#include "core/facade/sources.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/media/ndi/find/explorer.h"
#include "libcore/media/ndi/find/notifier.h"
#include "libcore/misc/colors.h"
#include "libcore/misc/file_kinds.h"
#include "libcore/misc/machine_info.h"
#include "libcore/misc/urls.h"
#include "libcore/settings/types/source_type.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/application_info.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/cursor_area_info.h"
#include "libcore/video/source/info/custom_area_info.h"
#include "libcore/video/source/info/full_screen_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/ip_camera_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/ndi_source_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/presentation_info.h"
#include "libcore/video/source/info/screen_info.h"
#include "libcore/video/source/info/youtube_info.h"
#include "ui/application.h"
#include "ui/common/registered_sign.h"
#include "ui/controls/menu/text_action.h"
#include "ui/helpers/file_dialog.h"
#include "ui/helpers/file_filters.h"
#include "ui/helpers/mime_types.h"
#include "ui/helpers/presentation_manager.h"
#include "ui/main/main_window.h"
#include "ui/shortcuts/app_shortcut.h"
#include "ui/shortcuts/shortcut.h"

#include "ui/desktop/custom_area_selection.h"
#include "ui/dialogs/youtube/dialog.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMimeData>
#include <QUrl>

#include <exception>
#include <functional>
#include <utility>

namespace ui::common {

namespace {

namespace info = core::video::source::info;
using core::video::IObjectItem;
using LayerPtr = QSharedPointer<core::video::layer::ILayer>;
using ui::controls::menu::Menu;
using ui::controls::menu::TextAction;

template <typename Kind, typename... Values> info::info_ptr make(Values&&... values)
{
    return QSharedPointer<Kind>::create(std::forward<Values>(values)...);
}

QString translated(char const* context, char const* text)
{
    return QCoreApplication::translate(context, text);
}

QString ndiPlaceholderText()
{
    return translated("SourceMenu", "No NDI%1 Inputs found (?)").arg(registeredSign());
}

QKeySequence shortcutText(ui::shortcuts::AppShortcut shortcut)
{
    return ui::shortcuts::AppShortcutManager::instance()->sequenceOfShortcut(shortcut);
}

core::facade::Facades* facades()
{
    ui::Application* const application = ui::app();
    return application ? application->core() : nullptr;
}

core::facade::Sources* sourcesFacade()
{
    core::facade::Facades* const root = facades();
    return root ? &root->sources() : nullptr;
}

core::video::box::ICollection* boxCollection()
{
    core::facade::Facades* const root = facades();
    core::video::ICore* const video = root ? root->videoCore() : nullptr;
    return video ? video->boxCollection() : nullptr;
}

// Whether the source the entry names is still on offer; without the facades nothing is.
bool onOffer(core::facade::SourceChoice const& choice)
{
    core::facade::Sources* const sources = sourcesFacade();
    return sources && sources->isOnOffer(choice);
}

bool hiddenVideoPlaylist()
{
    ui::Application* const application = ui::app();
    auto const* const features = application ? application->hiddenFeatures() : nullptr;
    return features && features->hideVideoPlaylist();
}

bool hiddenIpCameraSettings()
{
    ui::Application* const application = ui::app();
    auto const* const features = application ? application->hiddenFeatures() : nullptr;
    return features && features->hideIpCameraSettingsTab();
}

// A file that was renamed, removed or made unreadable after the dialog listed it, or a folder named like a file,
// would only turn into a source that fails: such paths are passed over like files of no known kind.
bool isOpenableFile(QString const& path)
{
    QFileInfo const file(path);
    return file.isFile() && file.isReadable();
}

bool hasExportedLayer()
{
    QMimeData const* const data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(ui::mimetypes::exportedLayerData());
}

// The strip of colour swatches; state n shows the n-th built-in colour, counted from 1.
QString const colorStrip = QStringLiteral(":images/common/source_menu/blank_colors");

// Whether "Properties" has something to show for the layer's current source.
bool offersProperties(LayerPtr const& layer)
{
    if (!layer)
        return false;
    core::video::player::Player* const player = layer->player();
    if (!player || player->isCreatingSomething())
        return false;
    auto const playlist = player->playlist();
    if (!playlist || !playlist->isItemExist(player->activatedItem()))
        return false;
    auto const item = playlist->item(player->activatedItem());
    return item && info::canSourceBeCropped(item->type()) && !player->currentSource().isNull();
}

} // namespace

class SourceMenu::Impl : public QObject
{
    Q_OBJECT

public:
    Impl(SourceMenu* owner, LayerMenuInfo const& info, QVariant const& content, QWidget* parent)
        : q(owner), content(content), info(info), parent(parent)
    {}

    ~Impl() override
    {
        if (notifier) {
            if (auto* const explorer = core::media::ndi::Explorer::instance())
                explorer->unsubscribeFromSourcesChanges(notifier);
            notifier.reset();
        }
    }

    void build(bool forceLayerActions, bool offerProperties, bool showObjectTools)
    {
        addCameras();
        q->addSeparator();
        if (showObjectTools) {
            createObjectsMenu();
            q->addSeparator();
        }
        connect(q->addAction(QStringLiteral("source_menu/picture"), translated("SourceMenu", "Images & Videos")),
                &QAction::triggered, this, &Impl::onMediaFilesMenuTriggered);
        connect(q->addAction(QStringLiteral("source_menu/presentation"), translated("SourceMenu", "PowerPoint")),
                &QAction::triggered, this, &Impl::onPresentationMenuTriggered);
        connect(q->addAction(QStringLiteral("source_menu/pdf"), translated("SourceMenu", "PDF")), &QAction::triggered,
                this, &Impl::onPdfMenuTriggered);
        addNdi();
        // Phone pairing is not part of this build: the entry shows the source exists but cannot be chosen yet.
        QAction* const mobile =
            q->addAction(QStringLiteral("source_menu/pocket_stage"), translated("SourceMenu", "Mobile Device"));
        mobile->setEnabled(false);
        connect(mobile, &QAction::triggered, this, &Impl::onPocketStageTriggered);
        addIpCameras();
        addDesktop();
        QAction* const youtube =
            q->addAction(QStringLiteral("source_menu/youtube"), translated("YoutubeDialog", "YouTube URL"));
        connect(youtube, &QAction::triggered, this, &Impl::onYoutubeMenuTriggered);
        addColors();
        // Video calls need the messaging core, which this build does not have: instant messaging counts as off.
        if (!hiddenVideoPlaylist())
            createPlaylistMenu();
        addLayerSection(forceLayerActions);
        if (offerProperties && offersProperties(info.layer)) {
            connect(q->addAction(QStringLiteral("common_settings"), translated("VideoWindow", "Properties")),
                    &QAction::triggered, this, [this] { emit q->itemTriggeredProperties(content); });
        }
    }

    void addCameras()
    {
        core::facade::Sources* const sources = sourcesFacade();
        QList<core::facade::CameraSource> const cameras =
            sources ? sources->cameras() : QList<core::facade::CameraSource>();
        if (cameras.isEmpty())
            return;
        Menu* target = q;
        if (cameras.size() >= 3)
            target = q->addMenu(QStringLiteral("source_menu/webcam"), translated("SourceMenu", "Cameras"));
        for (auto const& camera : cameras) {
            TextAction* const entry = target->addAction(camera.name);
            entry->setData(camera.deviceId);
            connect(entry, &QAction::triggered, this, &Impl::onCameraMenuTriggered);
        }
        if (cameras.size() < 3)
            q->addSeparator();
    }

    void createObjectsMenu()
    {
        core::video::box::ICollection* const collection = boxCollection();
        core::video::ObjectController* const controller = collection ? collection->objectController() : nullptr;
        QPointer<core::video::ObjectController> const guarded(controller);
        auto add = [&](char const* context, char const* text, char const* icon, std::function<void()> action) {
            QAction* const entry = q->addAction(QString::fromLatin1(icon), translated(context, text));
            entry->setEnabled(controller != nullptr);
            connect(entry, &QAction::triggered, this, [guarded, action] {
                if (guarded)
                    action();
            });
        };
        add("Mix", "Draw", "main_tools/draw_pencil", [guarded] { guarded->createObject(IObjectItem::Type::Draw); });
        add("Mix", "Text", "main_tools/text", [guarded] {
            guarded->resetTextCreation();
            guarded->createObject(IObjectItem::Type::Text);
        });
        add("Mix", "Effects", "main_tools/effects",
            [guarded] { guarded->createObject(IObjectItem::Type::EffectStack); });
        add("Mix", "Time", "main_tools/timer", [guarded] { guarded->createObject(IObjectItem::Type::Time); });
        add("LowerThirdTab", "Titles", "main_tools/thirds",
            [guarded] { guarded->createObject(IObjectItem::Type::Title); });
    }

    void addNdi()
    {
        ndiMenu = q->addMenu(QStringLiteral("source_menu/ndi"),
                             translated("SourceMenu", "NDI%1 Input").arg(registeredSign()));
        connect(ndiMenu, &Menu::triggered, this, &Impl::onNdiMenuTriggered);
        QStringList senders;
        if (auto* const explorer = core::media::ndi::Explorer::instance()) {
            notifier = explorer->subscribeOnSourcesChanges();
            // Queued: the hub holds its lock while notifying, and refilling may run while it does.
            if (notifier)
                connect(notifier.get(), &core::media::ndi::Notifier::sourceListChanged, this,
                        &Impl::onSourceListChanged, Qt::QueuedConnection);
            senders = explorer->sources();
        }
        fillNdi(senders);
    }

    void fillNdi(QStringList const& sources)
    {
        if (sources.isEmpty()) {
            ndiMenu->addAction(ndiPlaceholderText());
            return;
        }
        for (QString const& name : sources)
            ndiMenu->addAction(name);
    }

    void addIpCameras()
    {
        QStringList names;
        if (core::facade::Sources* const sources = sourcesFacade())
            for (auto const& camera : sources->ipCameras())
                names << camera.id;
        bool const hidden = hiddenIpCameraSettings();
        if (names.isEmpty() && hidden)
            return;
        Menu* const menu = q->addMenu(QStringLiteral("source_menu/ipcam"), translated("SourceMenu", "IP Cameras"));
        if (!hidden) {
            // Adding a camera belongs to a settings page this build does not have yet.
            QAction* const addNew = menu->addAction(QStringLiteral("menu_plus"), translated("Mix", "Add new"));
            addNew->setData(-1);
            addNew->setEnabled(false);
            if (!names.isEmpty())
                menu->addSeparator();
        }
        for (int i = 0; i < names.size(); ++i)
            menu->addAction(names.at(i))->setData(i);
        connect(menu, &Menu::triggered, this, &Impl::onIpCameraMenuTriggered);
    }

    void addDesktop()
    {
        Menu* const desktop =
            q->addMenu(QStringLiteral("source_menu/desktop"), translated("SettingsDialog", "Desktop"));
        core::facade::Sources* const sources = sourcesFacade();
        QList<core::facade::ScreenSource> const screens =
            sources ? sources->screens() : QList<core::facade::ScreenSource>();
        if (screens.size() < 2) {
            connect(desktop->addAction(translated("SourceMenu", "Fullscreen")), &QAction::triggered, this,
                    &Impl::onDesktopMenuonFullscreenTriggered);
        } else {
            connect(desktop->addAction(translated("SourceMenu", "All displays")), &QAction::triggered, this,
                    &Impl::onDesktopMenuonFullscreenTriggered);
            for (auto const& screen : screens) {
                QAction* const entry = desktop->addAction(screen.name);
                entry->setData(screen.number);
                connect(entry, &QAction::triggered, this, &Impl::onDesktopMenuCustomScreenTriggered);
            }
            desktop->addSeparator();
        }
        connect(desktop->addAction(translated("SourceMenu", "Area under cursor")), &QAction::triggered, this,
                &Impl::onDesktopMenuFloatingAreaTriggered);

        QList<core::facade::WindowSource> const windows =
            sources ? sources->windows() : QList<core::facade::WindowSource>();
        Menu* const appWindow = desktop->addMenu(translated("SourceMenu", "App Window"));
        Menu* const appArea = desktop->addMenu(translated("SourceMenu", "App Area"));
        for (auto const& window : windows) {
            for (auto [menu, slot] : {std::pair{appWindow, &Impl::onDesktopMenuAppWindowActionTriggered},
                                      std::pair{appArea, &Impl::onDesktopMenuAppAreaActionTriggered}}) {
                TextAction* const entry = window.icon.isNull()
                                              ? menu->addAction(window.caption)
                                              : menu->addAction(window.icon.pixmap(16, 16), window.caption);
                entry->setData(QVariant::fromValue<quint64>(window.id));
                connect(entry, &QAction::triggered, this, slot);
            }
        }

        QAction* const customArea = desktop->addAction(translated("SourceMenu", "Custom area"));
        connect(customArea, &QAction::triggered, this, &Impl::onDesktopMenuCustomAreaTriggered);
        desktop->addSeparator();
        // Drawing on the desktop is not part of this build yet.
        QAction* const draw = desktop->addAction(translated("SourceMenu", "Draw on desktop"));
        draw->setEnabled(false);
        connect(draw, &QAction::triggered, this, &Impl::onDesktopMenuDrawDesktopActionTriggered);
        QAction* const cursor = desktop->addAction(translated("SettingsDialog", "Capture cursor"));
        cursor->setCheckable(true);
        cursor->setChecked(sources && sources->cursorCapture());
        connect(cursor, &QAction::triggered, this, &Impl::onShowCursorTriggered);
    }

    void addColors()
    {
        Menu* const colors = q->addMenu(QStringLiteral("source_menu/blank"), translated("SourceMenu", "Color Source"));
        auto const& list = core::misc::embedColors();
        for (int i = 0; i < list.size(); ++i) {
            auto* const action = colors->addAction(colorStrip, i + 1, list[i].second);
            action->setIconPath(colorStrip, i + 1);
            action->setData(list[i].first);
        }
        connect(colors, &Menu::triggered, this, &Impl::onBlankMenuTriggered);
    }

    void createPlaylistMenu()
    {
        Menu* const playlist = q->addMenu(QStringLiteral("source_menu/playlist"), translated("Mix", "Playlist"));
        auto addNew = [&] {
            connect(playlist->addAction(QStringLiteral("menu_plus"), translated("Mix", "Add new")), &QAction::triggered,
                    this, [this] { emit q->itemTriggeredCreatePlaylist(content); });
        };
        auto openAndSettings = [&](bool withSave) {
            connect(playlist->addAction(translated("VideoPlaylist", "Open Playlist")), &QAction::triggered, this,
                    [this] { emit q->itemTriggeredOpenPlaylist(content); });
            if (withSave) {
                connect(playlist->addAction(translated("VideoPlaylist", "Save Playlist")), &QAction::triggered, this,
                        [this] { emit q->itemTriggeredSavePlaylist(content); });
            }
            connect(playlist->addAction(translated("PresetsTab", "Playlist Settings")), &QAction::triggered, this,
                    [this] { emit q->itemTriggeredPlaylistProperties(content); });
        };
        if (!info.layer) {
            addNew();
        } else if (!info.layer->isPlaylist()) {
            addNew();
            openAndSettings(false);
        } else {
            openAndSettings(true);
        }
    }

    void addLayerSection(bool forceLayerActions)
    {
        core::video::box::IBox* const box = info.box.data();
        bool const free =
            box && (box->pipMode() == core::video::pip::FreePip || box->pipMode() == core::video::pip::Global);
        if (!forceLayerActions && !free)
            return;
        q->addSeparator();
        using ui::shortcuts::AppShortcut;
        if (free) {
            QAction* const addLayer =
                q->addAction(QStringLiteral("source_menu/add_layer"), translated("SourceMenu", "Add new layer"),
                             shortcutText(AppShortcut::add_new_layer));
            ui::shortcuts::markAsShortcutEntry(addLayer, AppShortcut::add_new_layer);
            connect(addLayer, &QAction::triggered, this, &Impl::onCreateLayer);
            if (box->canRemoveLayers()) {
                connect(q->addAction(QStringLiteral("source_menu/remove_layer"),
                                     translated("SourceMenu", "Remove layer"), QKeySequence(Qt::Key_Backspace)),
                        &QAction::triggered, this, &Impl::onRemoveLayer);
            }
        }
        bool const pastable = hasExportedLayer();
        if (forceLayerActions) {
            if (pastable) {
                connect(q->addAction(translated("SourceMenu", "Paste layer"), QKeySequence(QKeySequence::Paste)),
                        &QAction::triggered, this, &Impl::onPasteLayer);
            }
            QAction* const clear =
                q->addAction(QStringLiteral("source_menu/clear"), translated("SourceMenu", "Clear layer"),
                             shortcutText(AppShortcut::clear_layer));
            ui::shortcuts::markAsShortcutEntry(clear, AppShortcut::clear_layer);
            connect(clear, &QAction::triggered, this, [this] { emit q->itemTriggeredClear(content); });
        }
        if (!free || !info.layer)
            return;
        Menu* const manage =
            q->addMenu(QStringLiteral("source_menu/manage_layers"), translated("SourceMenu", "Manage layers"));
        auto add = [&](char const* text, QKeySequence const& sequence, void (Impl::*slot)()) {
            connect(manage->addAction(translated("SourceMenu", text), sequence), &QAction::triggered, this, slot);
        };
        auto addShortcut = [&](char const* text, AppShortcut shortcut, void (Impl::*slot)()) {
            QAction* const entry = manage->addAction(translated("SourceMenu", text), shortcutText(shortcut));
            ui::shortcuts::markAsShortcutEntry(entry, shortcut);
            connect(entry, &QAction::triggered, this, slot);
        };
        addShortcut("Bring forward", AppShortcut::bring_layer_forward, &Impl::onBringForward);
        addShortcut("Bring to front", AppShortcut::bring_layer_to_front, &Impl::onBringToFront);
        addShortcut("Send backward", AppShortcut::send_layer_backward, &Impl::onSendBackward);
        addShortcut("Send to back", AppShortcut::send_layer_to_back, &Impl::onSendToBack);
        addShortcut("Fit to screen", AppShortcut::fit_layer_to_screen, &Impl::onFitToScreen);
        add("Scale to source size", QKeySequence(), &Impl::onScaleToNative);
        addShortcut(info.layer->isLocked() ? "Unlock layer" : "Lock layer", AppShortcut::lock_unlock_layer,
                    &Impl::onLockLayer);
        add("Copy layer", QKeySequence(QKeySequence::Copy), &Impl::onCopyLayer);
        if (pastable)
            add("Paste layer", QKeySequence(QKeySequence::Paste), &Impl::onPasteLayer);
    }

    // A choice that yields no source leaves the target layer as it is: the openers would clear its playlist for an
    // empty list.
    void emitSources(std::vector<info::info_ptr> items)
    {
        if (items.empty())
            return;
        emit q->itemTriggeredCreateSources(content, std::move(items));
    }

    void emitSource(info::info_ptr item) { emitSources({std::move(item)}); }

    // Slots run inside the menu's event loop: nothing may leave them.
    template <typename Action> void guarded(char const* what, Action action)
    {
        try {
            action();
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, vz::log::Channel::Ui) << "source menu: " << what << " failed: " << error.what();
        } catch (...) {
            VZ_LOG(P7::Error, vz::log::Channel::Ui) << "source menu: " << what << " failed";
        }
    }

    QList<LayerPtr> layers() const { return info.box ? info.box->layers() : QList<LayerPtr>(); }

public slots:
    void onCameraMenuTriggered()
    {
        auto* const entry = qobject_cast<QAction*>(sender());
        if (!entry)
            return;
        guarded("camera", [&] { emitSource(make<info::CameraInfo>(entry->data().toString())); });
    }

    void onMediaFilesMenuTriggered()
    {
        guarded("media files", [&] {
            QStringList const paths =
                ui::helpers::openFilesDialog(ui::helpers::FileKind::Media, ui::helpers::openMediaFilesFilter(), parent);
            std::vector<info::info_ptr> items;
            for (QString const& path : paths) {
                if (!isOpenableFile(path))
                    continue;
                if (core::misc::isImage(path))
                    items.push_back(make<info::ImageInfo>(path));
                else if (core::misc::isMovie(path))
                    items.push_back(make<info::MovieInfo>(path));
            }
            emitSources(std::move(items));
        });
    }

    void onPresentationMenuTriggered()
    {
        guarded("presentations", [&] {
            ui::Application* const application = ui::app();
            auto* const manager = application ? application->presentationManager() : nullptr;
            QStringList const paths = manager
                                          ? manager->getPathsUsingExplorer(parent)
                                          : ui::helpers::openFilesDialog(ui::helpers::FileKind::Presentations,
                                                                         ui::helpers::openPresentationFilter(), parent);
            std::vector<info::info_ptr> items;
            for (QString const& path : paths) {
                if (isOpenableFile(path) && core::misc::isPresentation(path))
                    items.push_back(make<info::PresentationInfo>(path));
            }
            emitSources(std::move(items));
        });
    }

    void onPdfMenuTriggered()
    {
        guarded("PDF", [&] {
            QStringList const paths =
                ui::helpers::openFilesDialog(ui::helpers::FileKind::Pdf, ui::helpers::openPdfFilter(), parent);
            std::vector<info::info_ptr> items;
            for (QString const& path : paths) {
                if (isOpenableFile(path) && core::misc::isPdf(path))
                    items.push_back(make<info::PdfInfo>(path));
            }
            emitSources(std::move(items));
        });
    }

    void onSourceListChanged(QStringList const& sources)
    {
        if (!ndiMenu)
            return;
        ndiMenu->clear();
        fillNdi(sources);
    }

    void onNdiMenuTriggered(QAction* entry)
    {
        if (!entry)
            return;
        QString const name = entry->text();
        if (name == ndiPlaceholderText()) {
            QDesktopServices::openUrl(QUrl(core::misc::urls::ndiHelpPage(), QUrl::TolerantMode));
            return;
        }
        // The list is refreshed only when the search reports, so a sender may have left a moment ago: a source
        // that is gone would only replace what the layer shows with nothing.
        core::facade::SourceChoice choice;
        choice.kind = info::Type::NDI;
        choice.id = name;
        if (!onOffer(choice))
            return;
        guarded("NDI", [&] { emitSource(make<info::NDISourceInfo>(name)); });
    }

    void onPocketStageTriggered()
    {
        // The entry stays disabled until phone pairing is part of the build.
    }

    void onIpCameraMenuTriggered(QAction* entry)
    {
        if (!entry)
            return;
        bool ok = false;
        int const index = entry->data().toInt(&ok);
        if (!ok || index == -1)
            return;
        guarded("IP camera", [&] {
            // The list may have changed since the menu was built, moving the others' indexes: the camera is the one
            // the entry named, and only while it is still configured.
            core::facade::SourceChoice choice;
            choice.kind = info::Type::IpCamera;
            choice.id = entry->text();
            QString const name = choice.id;
            if (index >= 0 && onOffer(choice))
                emitSource(make<info::IPCameraInfo>(name));
        });
    }

    void onDesktopMenuonFullscreenTriggered()
    {
        guarded("full screen", [&] { emitSource(make<info::FullScreenInfo>()); });
    }

    void onDesktopMenuCustomScreenTriggered()
    {
        auto* const entry = qobject_cast<QAction*>(sender());
        if (!entry)
            return;
        guarded("display", [&] { emitSource(make<info::ScreenInfo>(entry->text())); });
    }

    void onDesktopMenuFloatingAreaTriggered()
    {
        guarded("area under cursor", [&] { emitSource(make<info::CursorAreaInfo>()); });
    }

    void onDesktopMenuAppWindowActionTriggered() { emitWindow(qobject_cast<QAction*>(sender()), false); }

    void onDesktopMenuAppAreaActionTriggered() { emitWindow(qobject_cast<QAction*>(sender()), true); }

    void onDesktopMenuCustomAreaTriggered()
    {
        guarded("custom area", [&] {
            CustomAreaSelection selection(0);
            if (selection.exec() != QDialog::Accepted)
                return;
            auto const area = QSharedPointer<info::CustomAreaInfo>::create();
            area->setArea(selection.selectedArea());
            emitSource(area);
            selection.hide();
        });
    }

    void onDesktopMenuDrawDesktopActionTriggered()
    {
        // The entry stays disabled until desktop drawing is part of the build.
    }

    void onShowCursorTriggered()
    {
        guarded("capture cursor", [] {
            if (core::facade::Sources* const sources = sourcesFacade())
                sources->setCursorCapture(!sources->cursorCapture());
        });
    }

    void onYoutubeMenuTriggered()
    {
        guarded("web video", [&] {
            ui::Application* const application = ui::app();
            if (auto* const window = application ? application->window() : nullptr)
                window->bringToFront();
            ui::dialogs::youtube::Dialog dialog;
            if (dialog.showDialog(-1) == 0)
                return;
            ui::dialogs::youtube::Info const found = dialog.info();
            emitSource(make<info::YoutubeInfo>(
                found.url, found.title, static_cast<info::YoutubeInfo::Quality>(static_cast<int>(found.quality))));
        });
    }

    void onBlankMenuTriggered(QAction* entry)
    {
        if (!entry)
            return;
        QVariant const data = entry->data();
        QColor const color = data.canConvert<QColor>() ? data.value<QColor>() : QColor();
        guarded("colour", [&] { emitSource(make<info::BlankInfo>(color)); });
    }

    void onVideoCallsMenuTriggered(QAction* entry)
    {
        // There are no contacts without the messaging core, so no entry can reach here.
        Q_UNUSED(entry);
    }

    void onCreateLayer()
    {
        if (info.box)
            guarded("add layer", [&] { info.box->createLayer(); });
    }

    void onRemoveLayer()
    {
        if (info.box && info.layer)
            guarded("remove layer", [&] { info.box->removeLayer(info.layer); });
    }

    void onPasteLayer()
    {
        if (!info.box)
            return;
        QMimeData const* const data = QGuiApplication::clipboard()->mimeData();
        QByteArray const bytes = data ? data->data(ui::mimetypes::exportedLayerData()) : QByteArray();
        if (bytes.isEmpty())
            return;
        // Bytes that the box cannot read give no layer; the box keeps what it has.
        guarded("paste layer", [&] { info.box->importLayer(bytes); });
    }

    void onCopyLayer()
    {
        if (!info.box || !info.layer)
            return;
        guarded("copy layer", [&] {
            QByteArray const bytes = info.box->exportLayer(info.layer);
            if (bytes.isEmpty())
                return;
            auto* const data = new QMimeData;
            data->setData(ui::mimetypes::exportedLayerData(), bytes);
            QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
        });
    }

    void onBringForward()
    {
        if (!info.box)
            return;
        guarded("bring forward", [&] {
            QList<LayerPtr> order = layers();
            int const at = order.indexOf(info.layer);
            if (at < 0 || at == order.size() - 1)
                return;
            order.move(at, at + 1);
            info.box->setLayersOrder(order);
        });
    }

    void onBringToFront()
    {
        if (!info.box)
            return;
        guarded("bring to front", [&] {
            QList<LayerPtr> order = layers();
            int const at = order.indexOf(info.layer);
            if (at < 0)
                return;
            order.removeAt(at);
            info.box->setLayersOrder(order);
        });
    }

    void onSendBackward()
    {
        if (!info.box)
            return;
        guarded("send backward", [&] {
            QList<LayerPtr> order = layers();
            int const at = order.indexOf(info.layer);
            if (at <= 0)
                return;
            order.move(at, at - 1);
            info.box->setLayersOrder(order);
        });
    }

    void onSendToBack()
    {
        if (!info.box || !info.layer)
            return;
        guarded("send to back", [&] { info.box->setLayersOrder({info.layer}); });
    }

    void onFitToScreen()
    {
        if (info.layer)
            guarded("fit to screen", [&] { info.layer->setGeometryIfAllowed(QRectF(0, 0, 1.0, 1.0)); });
    }

    void onScaleToNative()
    {
        if (info.layer)
            guarded("scale to source size", [&] { info.layer->fitToNativeSize(); });
    }

    void onLockLayer()
    {
        if (info.layer)
            guarded("lock layer", [&] { info.layer->setLock(!info.layer->isLocked()); });
    }

private:
    void emitWindow(QAction* entry, bool byArea)
    {
        if (!entry)
            return;
        bool ok = false;
        quint64 const number = entry->data().toULongLong(&ok);
        quint64 const window = ok ? number : 0;
        guarded("window", [&] {
            // A window closed since the menu was built would give a source with nothing to capture in place of
            // what the layer shows.
            core::facade::SourceChoice choice;
            choice.kind = info::Type::Application;
            choice.number = window;
            if (!onOffer(choice))
                return;
            emitSource(make<info::ApplicationInfo>(window, byArea, entry->text()));
        });
    }

    SourceMenu* const q;
    QVariant const content;
    LayerMenuInfo const info;
    QWidget* const parent;
    std::shared_ptr<core::media::ndi::Notifier> notifier;
    QPointer<Menu> ndiMenu;
};

SourceMenu::SourceMenu(bool forceLayerActions, bool offerProperties, bool showObjectTools, LayerMenuInfo const& info,
                       QVariant const& content, QWidget* parent)
    : Menu(parent), d(new Impl(this, info, content, parent))
{
    d->build(forceLayerActions, offerProperties, showObjectTools);
}

bool playSourcesOnLayer(QSharedPointer<core::video::layer::ILayer> const& layer,
                        std::vector<core::video::source::info::info_ptr> const& sources)
{
    core::video::player::Player* const player = layer ? layer->player() : nullptr;
    if (sources.empty() || !player || !player->playlist())
        return false;
    player->playlist()->clear();
    player->playlist()->pushSources(sources);
    player->play();
    return true;
}

SourceMenu::~SourceMenu()
{
    delete d;
}

} // namespace ui::common

#include "source_menu.moc"

#include "moc_source_menu.cpp"
