/*
 * Drives the panel of output controls: it builds the stream, record, snapshot, folders, quality
 * and full-screen buttons that the hidden features leave visible, and turns clicks and shortcuts
 * into calls on the engine's outputs. Results come back as signals from those outputs and end in a
 * notice, an error box or a new state of the stream button. VideoPanel is a thin shell; its Impl
 * holds the buttons, shortcuts, open menu, streaming dialog and compact state. Construction has a
 * fixed order: buttons, then layout, texts, measurement and finally colours, each step relying on
 * the one before. Dialogs and menus run nested event loops, so several members exist to survive or
 * refuse what may arrive meanwhile.
 */
#include "ui/video/video_panel.h"

#include "core/facade/facades.h"
#include "core/facade/outputs.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/misc/urls.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/controls/tabs/context_button.h"
#include "ui/dialogs/rtmp_connect/error.h"
#include "ui/dialogs/rtmp_connect/rtmp_connect_dialog.h"
#include "ui/dialogs/video_overlay/overlay.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/screens.h"
#include "ui/main/main_window.h"
#include "ui/shortcuts/shortcut.h"
#include "ui/video/fullscreen_button.h"
#include "ui/video/output_notice.h"
#include "ui/video/quality_button.h"
#include "ui/video/record_button.h"
#include "ui/video/stream_button_style_applier.h"
#include "ui/video/stream_menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QMargins>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace ui::video {

namespace {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

// Looks the text up in the translation context “VideoWindow”, whatever class asks for it. A text
// moved to another context would no longer find its translation and would appear as written here.
QString trVideo(char const* text)
{
    return QCoreApplication::translate("VideoWindow", text);
}

// Takes the flag as a pointer to a member function, so one helper serves each feature test.
// Without a features object nothing counts as hidden.
bool featureHidden(core::feature::IHiddenFeatures const* features, bool (core::feature::IHiddenFeatures::*flag)() const)
{
    return features && (features->*flag)();
}

void bringWindowToFront(ui::Application* application)
{
    if (ui::main::MainWindow* const window = application ? application->window() : nullptr)
        window->bringToFront();
}

} // namespace

// Both values go through a single two-argument arg() call, which replaces the markers in one pass.
// With two chained calls a file named “shot%2.png” would have its own “%2” replaced by the cause.
QString snapshotFailureText(QString const& file, QString const& cause)
{
    return trVideo("The snapshot could not be saved as “%1”: %2.").arg(QDir::toNativeSeparators(file), cause);
}

// Owned by VideoPanel and deleted before the panel's child widgets are. As a QObject it is the
// receiver or context of the connections made here, so Qt drops them when it goes, and the buttons
// that briefly outlive it can't call into it. It needs no Q_OBJECT, because its slots are
// connected by member pointer or lambda.
class VideoPanel::Impl : public QObject
{
public:
    Impl(VideoPanel* panel, core::facade::Facades* core, VideoPanelConfig const& config, Services const& services)
        : panel(panel), core(core), config(config), services(services), outputs(core ? &core->outputs() : nullptr)
    {
        // The three stream shortcuts (stop all, pause RTMP, pause the virtual camera) are carried out by the video
        // core shortcut controller alone; binding them here as well would run each operation twice per key press.
        snapshotShortcut =
            std::make_unique<ui::shortcuts::Shortcut>(services.shortcuts, ui::shortcuts::take_snapshot, 0);
        // The shortcut object exists even where the overlay feature is hidden;
        // onToggleVideoOverlay() makes that test at each key press.
        overlayShortcut =
            std::make_unique<ui::shortcuts::Shortcut>(services.shortcuts, ui::shortcuts::show_hide_video_overlay, 0);

        // The notice is the one report of a failed recording; the kept file's announcement that follows it is
        // left to the failure's notice, which already says where that file is.
        if (outputs) {
            // Connected ahead of buildButtons(): Qt calls directly connected slots in the order of
            // connection, so the panel handles a failure before any slot that a button built below
            // connects to the same signal.
            connect(outputs, &core::facade::Outputs::recordingFailed, this, &Impl::onRecordingFailed);
            connect(outputs, &core::facade::Outputs::recordingSaved, this, &Impl::onRecordingSaved);
        }
        buildButtons();
        buildLayout();
        retranslate();
        measureCompactMinimum();

        if (outputs) {
            using core::facade::Outputs;
            connect(outputs, &Outputs::snapshotTaken, this, &Impl::onSnapshotCreated);
            connect(outputs, &Outputs::snapshotFailed, this, &Impl::onSnapshotFailed);
            connect(outputs, &Outputs::broadcastStateChanged, this, &Impl::onBroadcasterStateChanged);
            connect(outputs, &Outputs::ndiStateChanged, this, &Impl::onBroadcasterStateChanged);
            // Queued because the slot opens a modal dialog and returns only once it is closed. The
            // emitter gets control back first instead of waiting inside its own signal.
            connect(outputs, &Outputs::streamingServiceConnectRequested, this, &Impl::showRTMPDialog,
                    Qt::QueuedConnection);
            connect(outputs, &Outputs::streamingServiceFailed, this, &Impl::onRTMPServiceRequestError);
            connect(outputs, &Outputs::streamingServiceStreamOpened, this, &Impl::onRTMPServiceStreamOpened);
        }
        connect(snapshotShortcut.get(), &ui::shortcuts::Shortcut::triggered, this, &Impl::onSnapshotButtonClicked);
        connect(overlayShortcut.get(), &ui::shortcuts::Shortcut::triggered, this, &Impl::onToggleVideoOverlay,
                Qt::QueuedConnection);
        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme,
                    Qt::QueuedConnection);
        updateTheme();
        // The signals report only later changes, so an output already running when the panel is
        // created has to be read once here.
        onBroadcasterStateChanged();
    }

    // The notice is parented to the window and not to the panel, so it would stay behind if it
    // weren't deleted here. The QPointer yields null when the window has already destroyed it, and
    // deleting null does nothing.
    ~Impl() override
    {
        delete outputNotice.data();
        overlayShortcut.reset();
        snapshotShortcut.reset();
    }

    // A hidden feature leaves its pointer null, and later code takes that null as “no such
    // button”, so new uses must test it too. Buttons made with a null parent are adopted by the
    // panel in buildLayout(); until then nothing owns them.
    void buildButtons()
    {
        using ui::controls::FlatButton;
        if (!hidden(&core::feature::IHiddenFeatures::hideRtmpButton)) {
            streamButton =
                new FlatButton(QStringLiteral("stream"), int(DPIX(4)), trVideo("Stream"), nullptr, FlatButton::Custom);
            streamButton->setObjectName(QStringLiteral("liveStreamButton"));
            streamButton->setMinimumWidth(int(DPIX(84)));
            streamButton->setFixedHeight(int(DPIY(30)));
            connect(streamButton, &FlatButton::clicked, this, [this] { openConnectDialog(nullptr); });
            connect(streamButton, &FlatButton::rightClicked, this, &Impl::onStreamButtonRightClicked);
            streamStyle.setButton(streamButton);
        }
        if (!hidden(&core::feature::IHiddenFeatures::hideRecordButton))
            recordButton = new RecordButton(core, config.captions, nullptr);
        if (!hidden(&core::feature::IHiddenFeatures::hideScreenshotButton)) {
            snapshotButton = new FlatButton(QString(), nullptr, FlatButton::Custom);
            snapshotButton->setIconPath(QStringLiteral("snapshot"));
            snapshotButton->setSpacing(int(DPIX(5)));
            snapshotButton->setContentsMargins(int(DPIX(8)), 0, int(DPIX(8)), 0);
            snapshotButton->setFixedHeight(int(DPIX(30)));
            snapshotButton->setMinimumWidth(int(DPIX(30)));
            connect(snapshotButton, &FlatButton::clicked, this, &Impl::onSnapshotButtonClicked);
        }
        // The arrow opens a menu with one entry for recordings and one for snapshots, so it would
        // have nothing to offer when both features are hidden.
        if (recordButton || snapshotButton) {
            foldersButton = new ui::controls::tabs::ContextButton(nullptr);
            foldersButton->setFixedSize(int(DPIX(30)), int(DPIY(30)));
            foldersButton->rotateContext(ui::controls::tabs::ArrowDirection::Down);
            connect(foldersButton, &ui::controls::tabs::ContextButton::showContent, this, &Impl::showSavedPlacesMenu);
        }
        if (!hidden(&core::feature::IHiddenFeatures::hideVideoQualitySettings) && core)
            qualityButton = new QualityButton(&core->settings(), services.application, panel);
        if (!hidden(&core::feature::IHiddenFeatures::hideFullScreenButton))
            fullscreenButton = new FullscreenButton(services.application, panel);
    }

    // Gaps are added by hand, with the layout's own spacing at 0, so a hidden button leaves no
    // hole. With recording hidden the row reads stream, gap of 11, snapshot, folders arrow; with
    // streaming hidden it starts at the record button without a gap. The arrow sits flush against
    // the button it follows.
    void buildLayout()
    {
        auto* const layout = new QHBoxLayout();
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        if (streamButton)
            layout->addWidget(streamButton);
        if (streamButton && (recordButton || snapshotButton))
            layout->addSpacing(int(DPIX(11)));
        if (recordButton)
            layout->addWidget(recordButton);
        if (recordButton && snapshotButton)
            layout->addSpacing(int(DPIX(8)));
        if (snapshotButton)
            layout->addWidget(snapshotButton);
        if (foldersButton)
            layout->addWidget(foldersButton, 0, Qt::AlignCenter);
        if (qualityButton)
            layout->addWidget(qualityButton);
        if (fullscreenButton)
            layout->addWidget(fullscreenButton);
        // Installing the layout reparents the widgets added to it, which is what gives the
        // parentless buttons their owner.
        panel->setLayout(layout);
    }

    // Changes the state unconditionally, without the checks of VideoPanel::setCompact() and
    // without storing the captioned width. That is why measureCompactMinimum() can use it to
    // switch back and forth. The flag must be set before retranslate(), which reads it.
    void applyCompact(bool value)
    {
        compact = value;
        if (recordButton)
            recordButton->setCompact(value);
        retranslate();
    }

    // A panel with captions asks for no more than its compact width: its host makes it compact where it lacks the
    // room for the captions, which a minimum with them would never let the window come down to. Measured with the
    // captions taken away for the moment, since the texts and fonts decide it.
    void measureCompactMinimum()
    {
        // Without captions there is no narrower form to measure, and compactMinimumWidth stays -1,
        // which minimumSizeHint() takes as “no limit of its own”.
        if (!config.captions || !panel->layout())
            return;
        bool const was = compact;
        if (!was)
            applyCompact(true);
        // Layouts cache their sizes, so the cache is dropped before measuring; otherwise the width
        // could still be the one with captions.
        panel->layout()->invalidate();
        compactMinimumWidth = panel->layout()->minimumSize().width();
        if (!was)
            applyCompact(false);
        // Drops the cache a second time, since it now holds the sizes measured without captions.
        // updateGeometry() then makes the surrounding layout ask for the hints again, now with the
        // new minimum.
        panel->layout()->invalidate();
        panel->updateGeometry();
    }

    // Sets texts for the current language and the current compact state together, so it serves
    // both a language change and applyCompact(). Compact empties the captions and lowers the
    // stream button's minimum width from 84 to 30 units; without that a button with no text would
    // still hold its full width. Tooltips are set in either state, as in the compact one they are
    // what names the button.
    void retranslate()
    {
        if (streamButton) {
            if (config.captions) {
                streamButton->setText(compact ? QString() : trVideo("Stream"));
                streamButton->setMinimumWidth(int(DPIX(compact ? 30 : 84)));
            }
            streamButton->setToolTip(trVideo("Live Streaming"));
        }
        if (snapshotButton) {
            if (config.captions)
                snapshotButton->setText(compact ? QString()
                                                : QCoreApplication::translate("GameOverlayDialog", "Snapshot"));
            snapshotButton->setToolTip(trVideo("Take Snapshot"));
        }
    }

    void updateTheme()
    {
        // With no theme yet the colours stay as they are, and the measurement below is skipped as
        // well; the constructor has already measured once by then.
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        QColor const middle = theme->backgroundMiddle();
        QColor const second = theme->second().normal(0);
        ui::common::ColorTable const background(middle, second, second, middle);
        ui::common::ColorTable const border(second, second, second, second);
        if (snapshotButton) {
            snapshotButton->setBackgroundColors(background);
            snapshotButton->setBorderColors(border);
            snapshotButton->setTextColors(theme->text());
        }
        // The stream button takes its colours from its styler.
        measureCompactMinimum();
        panel->update();
    }

    // The message shows only the file's name, while the full path goes to the notice separately.
    void onSnapshotCreated(QString const& file)
    {
        if (snapshotButton)
            snapshotButton->setEnabled(true);
        notice()->showFile(trVideo("Snapshot saved as “%1”").arg(QFileInfo(file).fileName()), file);
    }

    // Nothing was written, so the notice offers no folder.
    void onSnapshotFailed(QString const& file, QString const& cause)
    {
        if (snapshotButton)
            snapshotButton->setEnabled(true);
        notice()->showFailure(snapshotFailureText(file, cause));
    }

    // The recorded file comes first; a recording that failed midway announces what it kept as well, after its
    // failure, whose notice already says where that is.
    void onRecordingSaved(QStringList const& files)
    {
        // The list may come empty, and first() on an empty list is not allowed.
        if (files.isEmpty())
            return;
        QString const file = files.first();
        // Suppresses the announcement that follows a failure. If “a.mp4” was kept after an error,
        // onRecordingFailed() stored that path, and the saved signal for “a.mp4” ends here. A
        // later recording saved as “b.mp4” differs and gets its notice.
        if (file == failedRecording)
            return;
        notice()->showFile(trVideo("Recording saved as “%1”").arg(QFileInfo(file).fileName()), file);
    }

    void onRecordingFailed(qint32 error, QString const& file, bool kept)
    {
        // Must be set before the saved signal arrives, which is compared with it. When nothing was
        // kept it becomes empty, which also forgets the file of an earlier failure and gives the
        // notice no file to point to.
        failedRecording = kept ? file : QString();
        notice()->showFailure(recordingFailureText(error, file, kept), failedRecording);
    }

    // The notice lives in the panel's window; a panel moved into another window gets a new one there.
    OutputNotice* notice()
    {
        // Deleting the object clears the QPointer by itself, so the next test sees null and
        // creates the replacement. Callers should fetch the notice anew each time and not keep the
        // pointer.
        if (outputNotice && outputNotice->parentWidget() != panel->window())
            delete outputNotice.data();
        if (!outputNotice)
            outputNotice = new OutputNotice(panel);
        return outputNotice;
    }

    void openFolder(QString const& folder) { notice()->openFolder(folder); }

    // Reads the whole state again instead of trusting the signal, so one slot serves both NDI and
    // RTMP. Either one lights the button: NDI on with RTMP closed gives state 1, and so does RTMP
    // that is still opening. State 0 needs both to be off.
    void onBroadcasterStateChanged()
    {
        if (!streamButton)
            return;
        using core::facade::BroadcastState;
        bool const ndi = outputs && outputs->isNdiStarted();
        BroadcastState const state = outputs ? outputs->broadcastState() : BroadcastState::Closed;
        bool const rtmp = state == BroadcastState::Opening || state == BroadcastState::Opened;
        streamButton->activateState(ndi || rtmp ? 1 : 0);
    }

    // A service's sign-in that asks for the streaming dialog opens it on that service's description page.
    void showRTMPDialog(core::facade::StreamingService service) { openConnectDialog(&service); }

    // The stream button (no service) and a sign-in (its service) open the streaming dialog: a new one for each
    // opening, shown modally and deleted after it closed. While one is open a further request only asks it for the
    // service's description page.
    void openConnectDialog(core::facade::StreamingService const* service)
    {
        // Comes before the test for the core, so even a request that can't open a dialog raises
        // the main window.
        bringMainWindowToFront();
        if (!core)
            return;
        QVector<core::facade::StreamingAccount*> const accounts = ui::dialogs::RTMPConnectDialog::listedAccounts(*core);
        int const index = service ? ui::dialogs::RTMPConnectDialog::indexOfService(accounts, *service) : -1;
        if (connectDialog) {
            connectDialog->openServiceToEdit(index);
            return;
        }
        auto* const dialog = new ui::dialogs::RTMPConnectDialog(*core, accounts);
        // Stored before the dialog is shown, because showDialog() runs an event loop in which a
        // further request can arrive; that request then finds this dialog and doesn't stack a
        // second one.
        connectDialog = dialog;
        dialog->openServiceToEdit(index);
        // The panel may be destroyed while the dialog is open. The dialog is therefore reached
        // through the local pointer afterwards, and the member is touched only if this object
        // still exists.
        QPointer<Impl> const alive(this);
        dialog->showDialog(-1);
        dialog->deleteLater();
        // deleteLater() frees the dialog only when control is back in an event loop, so the
        // QPointer would not be null yet. Clearing it by hand keeps a request in that interval
        // from going to a dialog that has already closed.
        if (alive)
            connectDialog = nullptr;
    }

    // `networkError`: the request did not get through, or the service's tokens were refused. The box shows the
    // service's own message, or the panel's text when the service gave none; never the network layer's.
    void onRTMPServiceRequestError(QString message, bool networkError, QString const& url)
    {
        if (message.isEmpty()) {
            message = networkError ? QCoreApplication::translate(
                                         "RtmpConnectDialog",
                                         "A network error has occurred.\nPlease check your Internet connection.")
                                   : QCoreApplication::translate("RtmpConnectDialog", "Unknown error.");
        }
        // From the next turn: the report comes from inside the service's request, which the box's modal wait would
        // hold up, and the web client's queue behind it.
        QTimer::singleShot(0, this, [message, url] {
            ui::dialogs::rtmp_connect::Error box(message, url);
            box.showDialog(-1);
        });
    }

    void onRTMPServiceStreamOpened() { bringMainWindowToFront(); }

    void stopAllRTMPStreams()
    {
        if (outputs)
            outputs->stopAllBroadcasts();
    }

    // Serves both the pause and the resume entry by inverting the state found at the moment of the
    // click, not the one the menu was built from. If streaming was paused elsewhere while the menu
    // stood open, choosing “pause” resumes it.
    void onPauseRtmpStreamTriggered()
    {
        if (outputs)
            outputs->enableBroadcast(!outputs->isBroadcastEnabled());
    }

    void onPauseDriverStreamTriggered()
    {
        if (outputs)
            outputs->enableStreaming(!outputs->isStreamingEnabled());
    }

    // Tests the feature again because the shortcut leads here too, and it works without a button.
    // The call gives no result here: success or failure comes through the snapshotTaken and
    // snapshotFailed signals. The panel's own signal is emitted for the request, before the
    // outcome need be known.
    void onSnapshotButtonClicked()
    {
        if (hidden(&core::feature::IHiddenFeatures::hideScreenshotButton))
            return;
        if (outputs)
            outputs->takeSnapshot();
        emit panel->snapshotButtonClicked();
    }

    void onToggleVideoOverlay()
    {
        if (hidden(&core::feature::IHiddenFeatures::hideVideoOverlay))
            return;
        if (ui::dialogs::video_overlay::Overlay* const overlay =
                services.application ? services.application->videoOverlay() : nullptr)
            overlay->toggleTools();
    }

    // Gathers the state the menu entries are chosen from. One stream that is opening or open is
    // enough to set the flag, and without outputs the driver counts as not enabled.
    stream_menu::State menuState() const
    {
        stream_menu::State state;
        if (outputs) {
            using core::facade::BroadcastState;
            state.managerState = int(outputs->broadcastState());
            state.rtmpStreamingEnabled = outputs->isBroadcastEnabled();
            for (core::facade::BroadcastStreamInfo const& stream : outputs->broadcastStreams())
                if (stream.state == BroadcastState::Opening || stream.state == BroadcastState::Opened)
                    state.anyStreamOpeningOrBroadcasting = true;
        }
        state.driverStreamingEnabled = outputs && outputs->isStreamingEnabled();
        return state;
    }

    void onStreamButtonRightClicked()
    {
        // execWithOrigin() runs an event loop, so another right click can come in while the menu
        // is up; menuOpen turns it away.
        if (!streamButton || menuOpen)
            return;
        stream_menu::State const state = menuState();
        QVector<stream_menu::Client> clients;
        if (outputs) {
            for (core::facade::CameraClient const& info : outputs->cameraClients()) {
                stream_menu::Client client;
                client.pid = std::uint32_t(info.pid);
                client.width = std::uint32_t(info.width);
                client.height = std::uint32_t(info.height);
                client.fps = info.fps;
                clients.append(client);
            }
        }
        // The process list is asked for only when there is a client to match it with.
        QList<QPair<std::uint32_t, QString>> const processes =
            outputs && !clients.isEmpty() ? outputs->cameraClientProcesses() : QList<QPair<std::uint32_t, QString>>();

        ui::controls::menu::Menu menu(this);
        menuOpen = &menu;
        for (stream_menu::Entry const& entry : stream_menu::entries(state, clients, processes)) {
            ui::controls::menu::TextAction* action = nullptr;
            // Separators, clients and the “no apps” line are finished within this switch and skip
            // to the next entry. Those left over get an icon and text, and the second switch
            // connects them. A new kind of command needs a case there, or its entry will show and
            // do nothing.
            switch (entry.kind) {
            case stream_menu::EntryKind::Separator:
                menu.addSeparator();
                continue;
            case stream_menu::EntryKind::Client:
                action = menu.addAction(outputs ? outputs->applicationIcon(int(entry.pid)).pixmap(16, 16) : QPixmap(),
                                        entry.text);
                // The process id travels with the action, as qulonglong, and
                // onClientMenuTriggered() reads it back from there.
                action->setData(qulonglong(entry.pid));
                connect(action, &QAction::triggered, this, &Impl::onClientMenuTriggered);
                continue;
            case stream_menu::EntryKind::NoApps:
                action = menu.addAction(entry.text);
                action->setEnabled(false);
                continue;
            default:
                action = menu.addAction(entry.icon, entry.text);
                break;
            }
            switch (entry.kind) {
            case stream_menu::EntryKind::StopAll:
                connect(action, &QAction::triggered, this, &Impl::stopAllRTMPStreams);
                break;
            case stream_menu::EntryKind::PauseRtmp:
            case stream_menu::EntryKind::ResumeRtmp:
                connect(action, &QAction::triggered, this, &Impl::onPauseRtmpStreamTriggered);
                break;
            case stream_menu::EntryKind::PauseDriver:
            case stream_menu::EntryKind::ResumeDriver:
                connect(action, &QAction::triggered, this, &Impl::onPauseDriverStreamTriggered);
                break;
            case stream_menu::EntryKind::NeedHelp:
                connect(action, &QAction::triggered, this, &Impl::onNeedHelpTriggered);
                break;
            default:
                break;
            }
        }
        int const width = menu.qMenu() ? menu.qMenu()->sizeHint().width() : 0;
        // Centres the menu under the button. At a scale of 1, a button 84 wide and 30 high with a
        // menu 200 wide gives x = 41 - 100 = -59 and y = 29 + 3 = 32, relative to the button's
        // corner.
        QPoint const origin((streamButton->width() - 1) / 2 - width / 2, (streamButton->height() - 1) + int(DPIY(3)));
        menu.execWithOrigin(streamButton->mapToGlobal(origin), width / 2);
        menuOpen = nullptr;
    }

    void onClientMenuTriggered()
    {
        // sender() is valid only while a signal is calling this slot directly. Called as an
        // ordinary function, or through a queued lambda, it would find no action and return.
        auto* const action = qobject_cast<QAction*>(sender());
        if (!action)
            return;
        bool ok = false;
        qulonglong const pid = action->data().toULongLong(&ok);
        // A reader that ended while the menu was open has no window to bring forward; that is all.
        if (ok && pid > 0 && outputs)
            outputs->activateCameraClient(int(pid));
    }

    void onNeedHelpTriggered() { QDesktopServices::openUrl(QUrl(core::misc::urls::applications())); }

    void showSavedPlacesMenu()
    {
        if (!foldersButton)
            return;
        ui::controls::menu::Menu menu;
        // Guarded because the button may be destroyed while the menu's event loop runs, and the
        // lambda is still called after it.
        QPointer<ui::controls::tabs::ContextButton> const button = foldersButton;
        auto const closed = [button] {
            if (button)
                button->contentHidden();
        };
        connect(&menu, &ui::controls::menu::Menu::hidenByMouseClick, this, closed);
        connect(&menu, &ui::controls::menu::Menu::triggered, this, closed);
        if (!hidden(&core::feature::IHiddenFeatures::hideRecordButton)) {
            auto* const action = menu.addAction(trVideo("Open recordings folder"));
            connect(action, &QAction::triggered, this, [this] {
                if (outputs)
                    openFolder(outputs->recordingsFolder());
            });
        }
        if (!hidden(&core::feature::IHiddenFeatures::hideScreenshotButton)) {
            auto* const action = menu.addAction(trVideo("Open screenshots folder"));
            connect(action, &QAction::triggered, this, [this] {
                if (outputs)
                    openFolder(outputs->snapshotsFolder());
            });
        }
        menu.exec(savedPlacesMenuPosition(menu));
        // Covers a menu that closes without either signal, so the arrow doesn't remain in its open
        // state. After a click contentHidden() can therefore be called more than once for the same
        // menu.
        closed();
    }

    // Where the folders menu opens: its body below the arrow, right-aligned with it, and above it where the screen
    // has no room below. It used to open above, which in the main window's tool bar is over the title bar.
    QPoint savedPlacesMenuPosition(ui::controls::menu::Menu const& menu) const
    {
        QWidget* const window = menu.qMenu();
        QSize const size = window->sizeHint();
        // The shadow's margin round the body, where the desktop composites.
        QMargins const shadow = window->testAttribute(Qt::WA_TranslucentBackground)
                                    ? ui::helpers::considerDpi(ui::controls::menu::Menu::shadowMargins())
                                    : QMargins();
        // Past the shadow's upper margin, so that the window leaves the buttons' row alone.
        int const gap = int(DPIY(6));
        QRect const button(foldersButton->mapToGlobal(QPoint(0, 0)), foldersButton->size());
        QRect const screen = ui::helpers::screenAvailableRectUnderRect(button);
        // QRect's right() and bottom() name the last pixel inside, hence the + 1. Take a button at
        // (500, 100) of 30 by 30, a menu window of 220 by 80, a shadow of 5 and a gap of 6. Then x
        // = 529 + 1 + 5 - 220 = 315, which puts the body's right edge at 530, level with the
        // button's. Below gives 129 + 1 + 6 - 5 = 131, above gives 100 - 6 + 5 - 80 = 19.
        int const x = button.right() + 1 + shadow.right() - size.width();
        int const below = button.bottom() + 1 + gap - shadow.top();
        int const above = button.top() - gap + shadow.bottom() - size.height();
        bool const fitsBelow = screen.isNull() || below + size.height() - 1 <= screen.bottom();
        bool const fitsAbove = !screen.isNull() && above >= screen.top();
        // Below wins whenever it fits, and also when neither place does or the screen is unknown.
        // Above is taken only when there is no room below and enough above.
        return QPoint(x, fitsBelow || !fitsAbove ? below : above);
    }

    bool hidden(bool (core::feature::IHiddenFeatures::*flag)() const) const
    {
        return featureHidden(services.hiddenFeatures, flag);
    }

    void bringMainWindowToFront() const { bringWindowToFront(services.application); }

    VideoPanel* const panel;
    core::facade::Facades* const core;
    VideoPanelConfig const config;
    Services const services;
    // Null exactly when there is no core, so each use tests it. Not owned, like the core itself.
    core::facade::Outputs* const outputs;
    RecordButton* recordButton = nullptr;
    ui::controls::FlatButton* streamButton = nullptr;
    // Colours the stream button from the theme, in its two states.
    StreamButtonStyleApplier streamStyle;
    ui::controls::FlatButton* snapshotButton = nullptr;
    ui::controls::tabs::ContextButton* foldersButton = nullptr;
    QualityButton* qualityButton = nullptr;
    FullscreenButton* fullscreenButton = nullptr;
    std::unique_ptr<ui::shortcuts::Shortcut> snapshotShortcut;
    std::unique_ptr<ui::shortcuts::Shortcut> overlayShortcut;
    // Points to a menu on the stack of onStreamButtonRightClicked() and is set only while that
    // menu runs. It serves as a flag and owns nothing.
    ui::controls::menu::Menu* menuOpen = nullptr;
    // The streaming dialog while it is open.
    QPointer<ui::dialogs::RTMPConnectDialog> connectDialog;
    QPointer<OutputNotice> outputNotice;
    // The file kept by the last recording that failed midway.
    QString failedRecording;
    bool compact = false;
    // The panel's width hint when it last showed its captions.
    int captionedWidth = -1;
    // The panel's least width with its captions taken away; -1 for a panel without captions.
    int compactMinimumWidth = -1;
};

VideoPanel::VideoPanel(core::facade::Facades* core, VideoPanelConfig const& config, Services const& services,
                       QWidget* parent)
    : SimpleColoredWidget(parent), d(nullptr)
{
    // d stays null until Impl's constructor has returned, though that constructor already works on
    // the panel. Code that can run during that time has to test d, as changeEvent() does.
    d = new Impl(this, core, config, services);
}

VideoPanel::~VideoPanel()
{
    delete d;
    d = nullptr;
}

VideoPanelConfig VideoPanel::config() const
{
    return d->config;
}

void VideoPanel::setCompact(bool compact)
{
    if (compact == d->compact || !d->config.captions)
        return;
    // The captioned width must be taken before the captions go, because afterwards sizeHint()
    // describes the narrow form. A panel without captions has returned above and is never compact.
    if (compact)
        d->captionedWidth = sizeHint().width();
    d->applyCompact(compact);
}

QSize VideoPanel::minimumSizeHint() const
{
    QSize size = SimpleColoredWidget::minimumSizeHint();
    // Lets the host shrink a captioned panel to the width it would have without captions. With 400
    // needed now and 220 measured for the compact form, the hint is 220 wide; the height is left
    // as it is.
    if (d->compactMinimumWidth >= 0)
        size.setWidth(std::min(size.width(), d->compactMinimumWidth));
    return size;
}

bool VideoPanel::isCompact() const
{
    return d->compact;
}

int VideoPanel::captionedWidthHint() const
{
    // While compact, gives the width remembered from before, so that the host can tell when there
    // is room for the captions again. If 420 was stored and the panel now needs 260, this still
    // answers 420.
    return d->compact ? d->captionedWidth : sizeHint().width();
}

void VideoPanel::changeEvent(QEvent* event)
{
    if (event && event->type() == QEvent::LanguageChange && d) {
        // The texts change first and are measured afterwards, since the new language's fonts and
        // captions decide the widths.
        d->retranslate();
        d->measureCompactMinimum();
    }
    SimpleColoredWidget::changeEvent(event);
}

} // namespace ui::video

#include "moc_video_panel.cpp"
