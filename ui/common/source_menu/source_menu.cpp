/*
 * Builds the menu of things a layer can show and turns a picked entry into SourceChoice values
 * that leave by signal. The constructor fills the menu once, section by section, from what the
 * facades offer at that moment; the NDI list alone is refreshed later. Slots gather choices,
 * checking again where a source may have gone, and hand them to emitSources(), while layer entries
 * act on the Layers facade directly. The opener's content value goes back to it unchanged in the
 * signals. Without the facades, entries that depend on them are empty, disabled or without effect.
 */
#include "ui/common/source_menu/source_menu.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/objects.h"
#include "core/facade/service.h"
#include "core/facade/sources.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/misc/colors.h"
#include "libcore/misc/file_kinds.h"
#include "libcore/misc/machine_info.h"
#include "libcore/misc/urls.h"
#include "libcore/settings/types/source_type.h"
#include "ui/application.h"
#include "ui/common/registered_sign.h"
#include "ui/controls/menu/text_action.h"
#include "ui/helpers/file_dialog.h"
#include "ui/helpers/file_filters.h"
#include "ui/helpers/im_feature.h"
#include "ui/helpers/mime_types.h"
#include "ui/helpers/presentation_manager.h"
#include "ui/main/main_window.h"
#include "ui/settings/view_id.h"
#include "ui/shortcuts/app_shortcut.h"
#include "ui/shortcuts/shortcut.h"

#include "ui/desktop/custom_area_selection.h"
#include "ui/desktop/drawing/manager.h"
#include "ui/dialogs/pocket_stage/dialog.h"
#include "ui/dialogs/youtube/dialog.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <utility>

namespace ui::common {

namespace {

namespace info = core::video::source::info;
using core::facade::SourceChoice;
using ui::controls::menu::Menu;
using ui::controls::menu::TextAction;

// Fields not set here keep the defaults of SourceChoice; callers add a number, title, area or
// colour where the kind needs one.
SourceChoice choiceOf(info::Type kind, QString const& id = QString())
{
    SourceChoice choice;
    choice.kind = kind;
    choice.id = id;
    return choice;
}

// The context is a parameter because entries take their texts from several translation contexts,
// such as "Mix", "VideoWindow" and "SettingsDialog". Under a wrong context the text stays
// untranslated.
QString translated(char const* context, char const* text)
{
    return QCoreApplication::translate(context, text);
}

// Used to build the placeholder entry and again to recognise it when it is clicked, so the two
// texts have to come from this one place.
QString ndiPlaceholderText()
{
    return translated("SourceMenu", "No NDI%1 Inputs found (?)").arg(registeredSign());
}

// The shortcut's sequence as it stands (the user may have changed it); none without a manager.
QKeySequence shortcutText(ui::shortcuts::AppShortcutManager const* manager, ui::shortcuts::AppShortcut shortcut)
{
    return manager ? manager->sequenceOfShortcut(shortcut) : QKeySequence();
}

// The layer as the facade shows it now; nothing for none, or one gone.
std::optional<core::facade::LayerInfo> layerInfo(core::facade::Layers* layers, int layerId)
{
    // An ID of 0 or less stands for no layer, and the facade is not asked about it.
    return layers && layerId > 0 ? layers->layer(layerId) : std::nullopt;
}

// Whether the source the entry names is still on offer; without the facades nothing is.
bool onOffer(core::facade::Sources* sources, core::facade::SourceChoice const& choice)
{
    return sources && sources->isOnOffer(choice);
}

bool hiddenVideoPlaylist(core::feature::IHiddenFeatures const* features)
{
    // A null feature object hides nothing, so the menu is then complete.
    return features && features->hideVideoPlaylist();
}

bool hiddenIpCameraSettings(core::feature::IHiddenFeatures const* features)
{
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
    // Looks only for the format, without reading the bytes; onPasteLayer() fetches them when the
    // entry is used.
    QMimeData const* const data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(ui::mimetypes::exportedLayerData());
}

// The strip of colour swatches; state n shows the n-th built-in colour, counted from 1.
QString const colorStrip = QStringLiteral(":images/common/source_menu/blank_colors");

// Whether "Properties" has something to show for the layer's current source.
bool offersProperties(core::facade::Layers* layers, int layerId)
{
    return layers && layerId > 0 && layers->canCropActiveItem(layerId);
}

} // namespace

// Being a QObject, it can be the receiver of the entries' signals and use sender() in its slots.
// Q_OBJECT inside a .cpp file is the reason source_menu.moc is included at the end.
class SourceMenu::Impl : public QObject
{
    Q_OBJECT

public:
    Impl(SourceMenu* owner, core::facade::Facades* core, LayerMenuInfo const& info, QVariant const& content,
         Services const& services, QWidget* parent)
        : q(owner), core(core), content(content), info(info), services(services), parent(parent)
    {}

    ~Impl() override = default;

    // Entries appear in the order of the calls made here. It runs once, from the constructor, so
    // what it reads about the scene, the layer and the clipboard stays as it was then for as long
    // as the menu lives.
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
        // A phone of the account, picked in the phone-app device dialog; without the facades there is no account.
        QAction* const mobile =
            q->addAction(QStringLiteral("source_menu/pocket_stage"), translated("SourceMenu", "Mobile Device"));
        // Only the facade decides whether the entry is enabled. Whether the user is signed in is
        // settled on the click, so a signed-out user can still reach the login from here.
        mobile->setEnabled(serviceFacade() != nullptr);
        connect(mobile, &QAction::triggered, this, &Impl::onPocketStageTriggered);
        addIpCameras();
        addDesktop();
        QAction* const youtube =
            q->addAction(QStringLiteral("source_menu/youtube"), translated("YoutubeDialog", "YouTube URL"));
        connect(youtube, &QAction::triggered, this, &Impl::onYoutubeMenuTriggered);
        addColors();
        if (ui::misc::isIMFeatureEnabled())
            addVideoCalls();
        if (!hiddenVideoPlaylist(services.hiddenFeatures))
            createPlaylistMenu();
        addLayerSection(forceLayerActions);
        // Two conditions meet here: the opener wants the entry, and the facade says the layer's
        // active item can be cropped.
        if (offerProperties && offersProperties(layersFacade(), info.layerId)) {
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
        // One or two cameras stand directly in the menu; from three on they move into a submenu,
        // which keeps the top level short.
        if (cameras.size() >= 3)
            target = q->addMenu(QStringLiteral("source_menu/webcam"), translated("SourceMenu", "Cameras"));
        for (auto const& camera : cameras) {
            TextAction* const entry = target->addAction(camera.name);
            // The slot reads the device ID from here and not the name on the entry, so two cameras
            // with the same name stay apart.
            entry->setData(camera.deviceId);
            connect(entry, &QAction::triggered, this, &Impl::onCameraMenuTriggered);
        }
        if (cameras.size() < 3)
            q->addSeparator();
    }

    void createObjectsMenu()
    {
        using core::facade::SelectedKind;
        // Without the objects facade the entries are still listed, but greyed out.
        bool const available = objectsFacade() != nullptr;
        auto add = [&](char const* context, char const* text, char const* icon, SelectedKind kind) {
            QAction* const entry = q->addAction(QString::fromLatin1(icon), translated(context, text));
            entry->setEnabled(available);
            // The kind is captured by value because this lambda runs long after the function has
            // returned; the outer one may capture by reference since it is used only within it.
            connect(entry, &QAction::triggered, this, [this, kind] {
                if (core::facade::Objects* const objects = objectsFacade())
                    objects->createObject(kind);
            });
        };
        add("Mix", "Draw", "main_tools/draw_pencil", SelectedKind::Drawing);
        add("Mix", "Text", "main_tools/text", SelectedKind::Text);
        add("Mix", "Effects", "main_tools/effects", SelectedKind::Effects);
        add("Mix", "Time", "main_tools/timer", SelectedKind::Time);
        add("LowerThirdTab", "Titles", "main_tools/thirds", SelectedKind::LowerThird);
    }

    void addNdi()
    {
        ndiMenu = q->addMenu(QStringLiteral("source_menu/ndi"),
                             translated("SourceMenu", "NDI%1 Input").arg(registeredSign()));
        // Connected to the submenu and not to its entries, so the connection survives when
        // onSourceListChanged() throws the entries away and adds new ones.
        connect(ndiMenu, &Menu::triggered, this, &Impl::onNdiMenuTriggered);
        QStringList senders;
        if (core::facade::Sources* const sources = sourcesFacade()) {
            // The search runs while the menu listens, and stops once the menu is gone.
            connect(sources, &core::facade::Sources::ndiSourcesChanged, this, &Impl::onSourceListChanged);
            // The first filling uses the senders known already; a later report from the search
            // replaces the whole list.
            senders = sources->ndiSources();
        }
        fillNdi(senders);
    }

    void fillNdi(QStringList const& sources)
    {
        // An empty list puts in the placeholder, so the submenu has something to show and to
        // click. It is wiped with the other entries at the next refresh.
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
        bool const hidden = hiddenIpCameraSettings(services.hiddenFeatures);
        // With no camera and no way to add one the submenu would be empty, so it is left out. With
        // cameras present it stays, even when the entry for adding is hidden.
        if (names.isEmpty() && hidden)
            return;
        Menu* const menu = q->addMenu(QStringLiteral("source_menu/ipcam"), translated("SourceMenu", "IP Cameras"));
        if (!hidden) {
            // Cameras are added on the IP camera tab of the settings, which this entry brings up.
            connect(menu->addAction(QStringLiteral("menu_plus"), translated("Mix", "Add new")), &QAction::triggered,
                    this, &Impl::onAddIpCameraTriggered);
            if (!names.isEmpty())
                menu->addSeparator();
        }
        // The index also marks an entry as a camera. "Add new" carries no data, so when the
        // submenu's own signal reports it, the number conversion in onIpCameraMenuTriggered()
        // fails and the slot does nothing.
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
        // With fewer than two displays there is nothing to choose between, and one entry is
        // enough. "Fullscreen" and "All displays" run the same slot, which sends no display
        // number; the entries for single displays add theirs.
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
            // A window gets an entry in both submenus. The pair ties each submenu to its slot, and
            // the slot alone decides whether the window or its area is captured.
            for (auto [menu, slot] : {std::pair{appWindow, &Impl::onDesktopMenuAppWindowActionTriggered},
                                      std::pair{appArea, &Impl::onDesktopMenuAppAreaActionTriggered}}) {
                TextAction* const entry = window.icon.isNull()
                                              ? menu->addAction(window.caption)
                                              : menu->addAction(window.icon.pixmap(16, 16), window.caption);
                // Stored as a 64-bit unsigned number, the type emitWindow() reads back, so a large
                // window ID is not cut short on the way.
                entry->setData(QVariant::fromValue<quint64>(window.id));
                connect(entry, &QAction::triggered, this, slot);
            }
        }

        QAction* const customArea = desktop->addAction(translated("SourceMenu", "Custom area"));
        connect(customArea, &QAction::triggered, this, &Impl::onDesktopMenuCustomAreaTriggered);
        desktop->addSeparator();
        QAction* const draw = desktop->addAction(translated("SourceMenu", "Draw on desktop"));
        // Greyed out where there is no drawing manager; the slot asks for the manager again
        // instead of keeping this pointer.
        draw->setEnabled(drawingManager() != nullptr);
        connect(draw, &QAction::triggered, this, &Impl::onDesktopMenuDrawDesktopActionTriggered);
        QAction* const cursor = desktop->addAction(translated("SettingsDialog", "Capture cursor"));
        cursor->setCheckable(true);
        cursor->setChecked(sources && sources->cursorCapture());
        connect(cursor, &QAction::triggered, this, &Impl::onShowCursorTriggered);
    }

    // The contacts a layer can call: linked ones that are online now.
    void addVideoCalls()
    {
        Menu* const calls =
            q->addMenu(QStringLiteral("source_menu/video_calls"), translated("ImWindow", "Video Calls"));
        // The number on the entry is what identifies the contact later. The name is only shown, so
        // contacts of the same name do not get mixed up.
        if (core::facade::Sources* const sources = sourcesFacade())
            for (core::facade::ContactSource const& contact : sources->callableContacts())
                calls->addAction(contact.name)->setData(contact.contactId);
        connect(calls, &Menu::triggered, this, &Impl::onVideoCallsMenuTriggered);
    }

    void addColors()
    {
        Menu* const colors = q->addMenu(QStringLiteral("source_menu/blank"), translated("SourceMenu", "Color Source"));
        auto const& list = core::misc::embedColors();
        for (int i = 0; i < list.size(); ++i) {
            auto* const action = colors->addAction(colorStrip, i + 1, list[i].second);
            action->setIconPath(colorStrip, i + 1);
            // The colour itself travels in the entry's data. The slot reads it from there and
            // needs neither the index nor the table again.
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
        // Three cases follow. Without a known layer a playlist can only be started; a layer
        // without a playlist may start one, open one or go to the settings; a layer that has one
        // may also save it, but is not offered "Add new".
        std::optional<core::facade::LayerInfo> const layer = layerInfo(layersFacade(), info.layerId);
        if (!layer) {
            addNew();
        } else if (!layer->playlist) {
            addNew();
            openAndSettings(false);
        } else {
            openAndSettings(true);
        }
    }

    void addLayerSection(bool forceLayerActions)
    {
        core::facade::Layers* const layers = layersFacade();
        std::optional<core::video::pip::Type> const mode =
            layers ? layers->pipMode(info.sceneId) : std::optional<core::video::pip::Type>();
        // No facade or no mode makes this false. Code below that runs only when it is true may
        // therefore use the layers pointer without a check of its own.
        bool const free = mode && (*mode == core::video::pip::FreePip || *mode == core::video::pip::Global);
        // In the other modes the section appears only when the opener forces it, and then holds
        // just pasting and clearing.
        if (!forceLayerActions && !free)
            return;
        q->addSeparator();
        using ui::shortcuts::AppShortcut;
        if (free) {
            QAction* const addLayer =
                q->addAction(QStringLiteral("source_menu/add_layer"), translated("SourceMenu", "Add new layer"),
                             shortcutText(services.shortcuts, AppShortcut::add_new_layer));
            ui::shortcuts::markAsShortcutEntry(addLayer, AppShortcut::add_new_layer);
            connect(addLayer, &QAction::triggered, this, &Impl::onCreateLayer);
            // Asked of the scene, not of the layer, so the entry is missing when the facade allows
            // no removal there. Its Backspace is a fixed key, unlike the sequences taken from the
            // shortcut manager.
            if (layers->canRemoveLayers(info.sceneId)) {
                connect(q->addAction(QStringLiteral("source_menu/remove_layer"),
                                     translated("SourceMenu", "Remove layer"), QKeySequence(Qt::Key_Backspace)),
                        &QAction::triggered, this, &Impl::onRemoveLayer);
            }
        }
        // Read once for both places that can offer "Paste layer": the section itself when it is
        // forced, and the "Manage layers" submenu. The two therefore agree.
        bool const pastable = hasExportedLayer();
        if (forceLayerActions) {
            if (pastable) {
                connect(q->addAction(translated("SourceMenu", "Paste layer"), QKeySequence(QKeySequence::Paste)),
                        &QAction::triggered, this, &Impl::onPasteLayer);
            }
            QAction* const clear =
                q->addAction(QStringLiteral("source_menu/clear"), translated("SourceMenu", "Clear layer"),
                             shortcutText(services.shortcuts, AppShortcut::clear_layer));
            ui::shortcuts::markAsShortcutEntry(clear, AppShortcut::clear_layer);
            connect(clear, &QAction::triggered, this, [this] { emit q->itemTriggeredClear(content); });
        }
        std::optional<core::facade::LayerInfo> const layer = layerInfo(layersFacade(), info.layerId);
        // Managing needs a free mode and a layer the facade still knows. A menu opened with layer
        // ID 0 ends here, after the entries that concern the scene.
        if (!free || !layer)
            return;
        Menu* const manage =
            q->addMenu(QStringLiteral("source_menu/manage_layers"), translated("SourceMenu", "Manage layers"));
        // This helper takes a fixed key sequence, or an empty one for none, while addShortcut
        // below shows the sequence the user has set and marks the entry with its shortcut.
        auto add = [&](char const* text, QKeySequence const& sequence, void (Impl::*slot)()) {
            connect(manage->addAction(translated("SourceMenu", text), sequence), &QAction::triggered, this, slot);
        };
        auto addShortcut = [&](char const* text, AppShortcut shortcut, void (Impl::*slot)()) {
            QAction* const entry =
                manage->addAction(translated("SourceMenu", text), shortcutText(services.shortcuts, shortcut));
            ui::shortcuts::markAsShortcutEntry(entry, shortcut);
            connect(entry, &QAction::triggered, this, slot);
        };
        addShortcut("Bring forward", AppShortcut::bring_layer_forward, &Impl::onBringForward);
        addShortcut("Bring to front", AppShortcut::bring_layer_to_front, &Impl::onBringToFront);
        addShortcut("Send backward", AppShortcut::send_layer_backward, &Impl::onSendBackward);
        addShortcut("Send to back", AppShortcut::send_layer_to_back, &Impl::onSendToBack);
        addShortcut("Fit to screen", AppShortcut::fit_layer_to_screen, &Impl::onFitToScreen);
        add("Scale to source size", QKeySequence(), &Impl::onScaleToNative);
        // The text tells the lock state at the time the menu was built; onLockLayer() reads the
        // state again before changing it.
        addShortcut(layer->locked ? "Unlock layer" : "Lock layer", AppShortcut::lock_unlock_layer, &Impl::onLockLayer);
        add("Copy layer", QKeySequence(QKeySequence::Copy), &Impl::onCopyLayer);
        if (pastable)
            add("Paste layer", QKeySequence(QKeySequence::Paste), &Impl::onPasteLayer);
    }

    // A choice that yields no source leaves the target layer as it is: the openers would clear its playlist for an
    // empty list.
    void emitSources(QList<SourceChoice> const& choices)
    {
        if (choices.isEmpty())
            return;
        emit q->itemTriggeredCreateSources(content, choices);
    }

    void emitSource(SourceChoice const& choice) { emitSources({choice}); }

    // Slots run inside the menu's event loop: nothing may leave them.
    template <typename Action> void guarded(char const* what, Action action)
    {
        // The action runs before this returns, which is why callers can capture their locals by
        // reference. A failure is logged under the name given and goes no further, so the menu's
        // opener does not hear of it.
        try {
            action();
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, vz::log::Channel::Ui) << "source menu: " << what << " failed: " << error.what();
        } catch (...) {
            VZ_LOG(P7::Error, vz::log::Channel::Ui) << "source menu: " << what << " failed";
        }
    }

    // Runs a layer action through the Layers facade; a scene or layer gone since the menu was built is refused there
    // without effect.
    template <typename Action> void onLayers(char const* what, Action action)
    {
        // Without the facades the action is dropped silently; exceptions from the facade end in
        // the log through guarded().
        guarded(what, [&] {
            if (core::facade::Layers* const layers = layersFacade())
                action(*layers);
        });
    }

public slots:
    void onCameraMenuTriggered()
    {
        // The slot is shared by all camera entries, and sender() tells which one was clicked. It
        // is null when the slot is called in another way than by a signal, and then nothing
        // happens.
        auto* const entry = qobject_cast<QAction*>(sender());
        if (!entry)
            return;
        guarded("camera", [&] { emitSource(choiceOf(info::Type::Camera, entry->data().toString())); });
    }

    void onMediaFilesMenuTriggered()
    {
        guarded("media files", [&] {
            QStringList const paths =
                ui::helpers::openFilesDialog(ui::helpers::FileKind::Media, ui::helpers::openMediaFilesFilter(), parent);
            // Pictures and movies may be picked together: the kind is settled file by file and the
            // order of the list is kept. Three paths of which one is of neither kind give two
            // choices; if none is left, emitSources() sends nothing.
            QList<SourceChoice> items;
            for (QString const& path : paths) {
                if (!isOpenableFile(path))
                    continue;
                if (core::misc::isImage(path))
                    items << choiceOf(info::Type::Image, path);
                else if (core::misc::isMovie(path))
                    items << choiceOf(info::Type::Movie, path);
            }
            emitSources(std::move(items));
        });
    }

    void onPresentationMenuTriggered()
    {
        guarded("presentations", [&] {
            // With a presentation manager its own file picker is used, otherwise the general file
            // dialog. Paths from either go through the same checks below.
            auto* const manager = services.application ? services.application->presentationManager() : nullptr;
            QStringList const paths = manager
                                          ? manager->getPathsUsingExplorer(parent)
                                          : ui::helpers::openFilesDialog(ui::helpers::FileKind::Presentations,
                                                                         ui::helpers::openPresentationFilter(), parent);
            QList<SourceChoice> items;
            for (QString const& path : paths) {
                if (isOpenableFile(path) && core::misc::isPresentation(path))
                    items << choiceOf(info::Type::Presentation, path);
            }
            emitSources(std::move(items));
        });
    }

    void onPdfMenuTriggered()
    {
        guarded("PDF", [&] {
            QStringList const paths =
                ui::helpers::openFilesDialog(ui::helpers::FileKind::Pdf, ui::helpers::openPdfFilter(), parent);
            // A path that fails the check is dropped alone; the others still go out together as
            // one list.
            QList<SourceChoice> items;
            for (QString const& path : paths) {
                if (isOpenableFile(path) && core::misc::isPdf(path))
                    items << choiceOf(info::Type::Pdf, path);
            }
            emitSources(std::move(items));
        });
    }

    void onSourceListChanged(QStringList const& sources)
    {
        // The guarded pointer is null once the submenu has been deleted, and a late report from
        // the search then has nowhere to go.
        if (!ndiMenu)
            return;
        ndiMenu->clear();
        fillNdi(sources);
    }

    void onNdiMenuTriggered(QAction* entry)
    {
        if (!entry)
            return;
        // The entry's text is the sender's name and becomes the ID of the choice. It has to stay
        // exactly as the search reported it, or the source would not be found on offer.
        QString const name = entry->text();
        // The placeholder opens the help page and ends here, so its text is not taken for the name
        // of a sender.
        if (name == ndiPlaceholderText()) {
            QDesktopServices::openUrl(QUrl(core::misc::urls::ndiHelpPage(), QUrl::TolerantMode));
            return;
        }
        // The list is refreshed only when the search reports, so a sender may have left a moment ago: a source
        // that is gone would only replace what the layer shows with nothing.
        SourceChoice const choice = choiceOf(info::Type::NDI, name);
        if (!onOffer(sourcesFacade(), choice))
            return;
        guarded("NDI", [&] { emitSource(choice); });
    }

    // The phones are the signed-in account's: signed out, the login comes first, and a user who does not sign in
    // gets no dialog. Connect in the dialog puts the marked phone on the layer.
    void onPocketStageTriggered()
    {
        guarded("phone", [&] {
            core::facade::Service* const service = serviceFacade();
            if (!service)
                return;
            if (service->accountStatus() != core::facade::AccountStatus::SignedIn) {
                if (auto* const window = services.application ? services.application->window() : nullptr)
                    window->showLoginDialog(false, false);
                // The outcome of the login is read from the account itself. This relies on
                // showLoginDialog() returning only when the login is over; if it returned at once,
                // the status would still be the old one.
                if (service->accountStatus() != core::facade::AccountStatus::SignedIn)
                    return;
            }
            ui::dialogs::pocket_stage::Dialog dialog(service);
            // Any result but 1 leaves the layer as it is, and so does a dialog that closes with 1
            // but has no phone selected.
            if (dialog.showDialog(-1) != 1)
                return;
            std::optional<core::facade::AccountDevice> const device = dialog.selectedDevice();
            if (!device)
                return;
            SourceChoice choice = choiceOf(info::Type::PocketStage, device->id);
            choice.title = device->name;
            // The number is unsigned, so a negative version would wrap round to a huge value. It
            // is raised to 0 first: -1 becomes 0, and 3 stays 3.
            choice.number = std::uint64_t(std::max(0, device->apiVersion));
            emitSource(choice);
        });
    }

    void onIpCameraMenuTriggered(QAction* entry)
    {
        if (!entry)
            return;
        bool ok = false;
        int const index = entry->data().toInt(&ok);
        if (!ok)
            return;
        guarded("IP camera", [&] {
            // The list may have changed since the menu was built, moving the others' indexes: the camera is the one
            // the entry named, and only while it is still configured.
            SourceChoice const choice = choiceOf(info::Type::IpCamera, entry->text());
            if (index >= 0 && onOffer(sourcesFacade(), choice))
                emitSource(choice);
        });
    }

    void onAddIpCameraTriggered()
    {
        if (auto* const window = services.application ? services.application->window() : nullptr)
            window->showSettingsDialog(ui::settings::ViewId::ipCamera);
    }

    void onDesktopMenuonFullscreenTriggered()
    {
        guarded("full screen", [&] { emitSource(choiceOf(info::Type::FullScreen)); });
    }

    void onDesktopMenuCustomScreenTriggered()
    {
        auto* const entry = qobject_cast<QAction*>(sender());
        if (!entry)
            return;
        bool ok = false;
        int const number = entry->data().toInt(&ok);
        // Negative numbers are refused before the cast below, which would turn -1 into the largest
        // 64-bit value.
        if (!ok || number < 0)
            return;
        guarded("display", [&] {
            SourceChoice choice = choiceOf(info::Type::Screen);
            choice.number = std::uint64_t(number);
            emitSource(choice);
        });
    }

    void onDesktopMenuFloatingAreaTriggered()
    {
        guarded("area under cursor", [&] { emitSource(choiceOf(info::Type::CursorArea)); });
    }

    // This slot and the next share emitWindow(); the flag they pass ends up as byArea in the
    // choice.
    void onDesktopMenuAppWindowActionTriggered() { emitWindow(qobject_cast<QAction*>(sender()), false); }

    void onDesktopMenuAppAreaActionTriggered() { emitWindow(qobject_cast<QAction*>(sender()), true); }

    void onDesktopMenuCustomAreaTriggered()
    {
        guarded("custom area", [&] {
            CustomAreaSelection selection(0);
            // exec() waits in a loop of its own. A result other than Accepted sends no choice, so
            // what the layer shows is kept.
            if (selection.exec() != QDialog::Accepted)
                return;
            SourceChoice choice = choiceOf(info::Type::CustomArea);
            choice.area = selection.selectedArea();
            emitSource(choice);
            selection.hide();
        });
    }

    // The program's one drawing manager; none where the application object makes none (widget tests).
    desktop::drawing::Manager* drawingManager() const
    {
        return services.application ? services.application->desktopDrawingManager() : nullptr;
    }

    void onDesktopMenuDrawDesktopActionTriggered()
    {
        // The manager is looked up at the moment of the click, and a missing one makes the entry
        // do nothing.
        if (desktop::drawing::Manager* const manager = drawingManager())
            manager->activateDrawing();
    }

    void onShowCursorTriggered()
    {
        guarded("capture cursor", [this] {
            // Flips the stored setting and does not copy the entry's check mark, so a setting
            // changed elsewhere since the menu was built is still turned into its opposite.
            if (core::facade::Sources* const sources = sourcesFacade())
                sources->setCursorCapture(!sources->cursorCapture());
        });
    }

    void onYoutubeMenuTriggered()
    {
        guarded("web video", [&] {
            if (auto* const window = services.application ? services.application->window() : nullptr)
                window->bringToFront();
            ui::dialogs::youtube::Dialog dialog;
            // A result of 0 ends here without a choice; any other goes on to read the address,
            // title and quality from the dialog.
            if (dialog.showDialog(-1) == 0)
                return;
            ui::dialogs::youtube::Info const found = dialog.info();
            SourceChoice choice = choiceOf(info::Type::Youtube, found.url);
            choice.title = found.title;
            // The quality travels as a plain int, so the choice does not depend on the dialog's
            // own type.
            choice.quality = static_cast<int>(found.quality);
            emitSource(choice);
        });
    }

    void onBlankMenuTriggered(QAction* entry)
    {
        if (!entry)
            return;
        QVariant const data = entry->data();
        // Data that is missing or cannot become a colour gives an invalid QColor, and the choice
        // is sent with it all the same.
        QColor const color = data.canConvert<QColor>() ? data.value<QColor>() : QColor();
        guarded("colour", [&] {
            SourceChoice choice = choiceOf(info::Type::Blank);
            choice.color = color;
            emitSource(choice);
        });
    }

    void onVideoCallsMenuTriggered(QAction* entry)
    {
        if (!entry)
            return;
        bool valid = false;
        int const contactId = entry->data().toInt(&valid);
        guarded("video call", [&] {
            SourceChoice choice = choiceOf(info::Type::VideoCall);
            // The choice is built before the check because onOffer() needs it. A failed conversion
            // leaves the number 0; the valid flag then refuses the entry, whatever contact 0 might
            // match.
            choice.number = std::uint64_t(contactId);
            // The contact may have left the list while the menu was open.
            if (!valid || !onOffer(sourcesFacade(), choice)) {
                VZ_LOG(P7::Error, vz::log::Channel::Ui) << "Contact not found";
                return;
            }
            emitSource(choice);
        });
    }

    void onCreateLayer()
    {
        onLayers("add layer", [&](core::facade::Layers& layers) { layers.addLayer(info.sceneId); });
    }

    void onRemoveLayer()
    {
        onLayers("remove layer", [&](core::facade::Layers& layers) { layers.removeLayer(info.layerId); });
    }

    void onPasteLayer()
    {
        // The clipboard may have changed since the entry was made, so it is read again here, and
        // without layer bytes the scene is left alone.
        QMimeData const* const data = QGuiApplication::clipboard()->mimeData();
        QByteArray const bytes = data ? data->data(ui::mimetypes::exportedLayerData()) : QByteArray();
        if (bytes.isEmpty())
            return;
        // Bytes that the scene cannot read give no layer; the scene keeps what it has.
        onLayers("paste layer", [&](core::facade::Layers& layers) { layers.importLayer(info.sceneId, bytes); });
    }

    void onCopyLayer()
    {
        onLayers("copy layer", [&](core::facade::Layers& layers) {
            // Exported before the clipboard is touched: a layer that yields no bytes leaves there
            // what the user had copied earlier.
            QByteArray const bytes = layers.exportLayer(info.layerId);
            if (bytes.isEmpty())
                return;
            auto* const data = new QMimeData;
            data->setData(ui::mimetypes::exportedLayerData(), bytes);
            // The clipboard takes ownership of the data object, so it is not deleted here.
            QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
        });
    }

    void onBringForward()
    {
        onLayers("bring forward", [&](core::facade::Layers& layers) { layers.bringForward(info.layerId); });
    }

    void onBringToFront()
    {
        onLayers("bring to front", [&](core::facade::Layers& layers) { layers.bringToFront(info.layerId); });
    }

    void onSendBackward()
    {
        onLayers("send backward", [&](core::facade::Layers& layers) { layers.sendBackward(info.layerId); });
    }

    void onSendToBack()
    {
        onLayers("send to back", [&](core::facade::Layers& layers) { layers.sendToBack(info.layerId); });
    }

    void onFitToScreen()
    {
        onLayers("fit to screen", [&](core::facade::Layers& layers) { layers.fitToScreen(info.layerId); });
    }

    void onScaleToNative()
    {
        onLayers("scale to source size", [&](core::facade::Layers& layers) { layers.fitToNativeSize(info.layerId); });
    }

    void onLockLayer()
    {
        onLayers("lock layer", [&](core::facade::Layers& layers) {
            // The present state is asked for and reversed. If the layer was locked by other means
            // while the menu was open, the click unlocks it, even though the entry still reads
            // "Lock layer"; a layer that has gone gives no info and nothing is changed.
            if (std::optional<core::facade::LayerInfo> const layer = layers.layer(info.layerId))
                layers.setLocked(info.layerId, !layer->locked);
        });
    }

private:
    // Without the facades every engine entry shows nothing and does nothing.
    core::facade::Sources* sourcesFacade() const { return core ? &core->sources() : nullptr; }
    core::facade::Layers* layersFacade() const { return core ? &core->layers() : nullptr; }
    core::facade::Objects* objectsFacade() const { return core ? &core->objects() : nullptr; }
    core::facade::Service* serviceFacade() const { return core ? &core->service() : nullptr; }

    void emitWindow(QAction* entry, bool byArea)
    {
        if (!entry)
            return;
        bool ok = false;
        quint64 const number = entry->data().toULongLong(&ok);
        // Data that is not a number becomes window 0, which goes through the same check as the
        // others before anything is sent.
        quint64 const window = ok ? number : 0;
        guarded("window", [&] {
            // A window closed since the menu was built would give a source with nothing to capture in place of
            // what the layer shows.
            SourceChoice choice = choiceOf(info::Type::Application);
            choice.number = window;
            choice.byArea = byArea;
            choice.title = entry->text();
            if (!onOffer(sourcesFacade(), choice))
                return;
            emitSource(choice);
        });
    }

    // The menu that owns this object and deletes it in its destructor, so the pointer is valid for
    // as long as the slots can run.
    SourceMenu* const q;
    // Not owned, and null when the program runs without the facades. It is kept as a plain
    // pointer, so the facades have to outlive the menu.
    core::facade::Facades* const core;
    // Never read here, only handed back in the signals.
    QVariant const content;
    // A copy of the IDs given at construction. They stay the same while the menu is open, even if
    // the scene or layer behind them goes away.
    LayerMenuInfo const info;
    // The application's window and presentation manager are asked for when an entry runs: they may come after the
    // menu's opener.
    Services const services;
    QWidget* const parent;
    // The only submenu kept as a member, because its entries are replaced while the menu lives.
    QPointer<Menu> ndiMenu;
};

SourceMenu::SourceMenu(core::facade::Facades* core, bool forceLayerActions, bool offerProperties, bool showObjectTools,
                       LayerMenuInfo const& info, QVariant const& content, Services const& services, QWidget* parent)
    : Menu(parent), d(new Impl(this, core, info, content, services, parent))
{
    d->build(forceLayerActions, offerProperties, showObjectTools);
}

SourceMenu::~SourceMenu()
{
    // Runs before the Menu base class takes its entries down. With the Impl gone its connections
    // are cut, so no signal sent during that teardown reaches a slot.
    delete d;
}

} // namespace ui::common

#include "source_menu.moc"

#include "moc_source_menu.cpp"
