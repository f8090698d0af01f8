/*
 * Keeps a panel of the mix's sound sources, with a header above a list of rows or a hint, in step
 * with the facades. Signals drive it: microphones add and release device rows, a new scene or
 * changed layers refit the layer rows, and a new selection marks the rows afresh. User actions go
 * the other way, as requests to the facades, and the rows change when the mix reports back. Row
 * changes end in updateSourcesLayout, which chooses list or hint and renews the title and the
 * overall mute picture. Without facades the panel holds no rows and drives nothing.
 */
#include "ui/tools/audio/audio_sources.h"

#include "core/facade/audio.h"
#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/objects.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/warning_dialog.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/file_dialog.h"
#include "ui/helpers/video_box_watcher.h"
#include "ui/tools/audio/audio_source.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPalette>
#include <QPointer>
#include <QSettings>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace ui::tools::audio {

namespace {

using ui::common::ColorTable;
using ui::common::State;
using ui::common::VisualState;
using ui::common::types::DPIX;
using ui::common::types::DPIY;

// The context must be the one the text is filed under in the translations, which is why several
// views' contexts occur below. For an unknown pair Qt returns the source text itself.
QString panelText(char const* context, char const* text)
{
    return QCoreApplication::translate(context, text);
}

// The overall button's pictures: every active source muted, no active source, some source sounding.
constexpr int kAllMuted = 0;
// Also the other half of the flip in stateIconClicked when there is no active row to mute.
constexpr int kNoSource = 1;
constexpr int kSounding = 2;

} // namespace

// A QObject so that it can be the receiver of the connections: they end when it is destroyed, and
// the slots can ask sender() which row called. The widgets belong to the Qt parent tree, so the
// pointers below do not own them.
class AudioSources::Impl : public QObject
{
public:
    Impl(AudioSources* owner, core::facade::Facades* core, Config const& config)
        : owner(owner), core(core), fillBackground(config.fillBackground), microphonesOnly(config.microphonesOnly)
    {
        // First, since every step below writes to the widgets, the rows' layout or the stack that
        // build() makes.
        build();
        if (core) {
            core::facade::Audio* const audio = &core->audio();
            // Connected before the first fill. A microphone both announced and listed gets one
            // row, as createMicrophone skips an ID that already has one.
            connect(audio, &core::facade::Audio::microphoneAdded, this, &Impl::createMicrophone);
            connect(audio, &core::facade::Audio::microphoneRemoved, this, &Impl::removeMicrophone);
            for (core::facade::MicrophoneInfo const& microphone : audio->microphones())
                createMicrophone(microphone.id);
            connect(&core->objects(), &core::facade::Objects::selectionChanged, this, &Impl::updateItemSelection);
            // With microphonesOnly there is no watcher, so currentScene stays -1 and no layer row
            // is made.
            if (!microphonesOnly) {
                boxWatcher = std::make_unique<ui::helpers::VideoBoxWatcher>(core);
                connect(boxWatcher.get(), &ui::helpers::VideoBoxWatcher::sceneChanged, this, &Impl::setVideoBox);
                // The rows follow the scene's layers and the global scene's, which lie over every scene.
                connect(&core->layers(), &core::facade::Layers::layersChanged, this, [this](int sceneId) {
                    // The constructor's parameter hides the member of the same name and the lambda
                    // captures only this, hence this->core. Changes in scenes that are neither
                    // current nor global are ignored, as none of their layers has a row here.
                    if (sceneId == currentScene || sceneId == this->core->layers().globalScene())
                        updatePresetLayerSources();
                });
                setVideoBox(boxWatcher->currentScene());
            }
        }
        // Needed even after the calls above, which do not run without facades: it sets the hint
        // page, the title and the overall picture for an empty panel too.
        updateSourcesLayout();
        updateItemSelection();
        retranslate();
        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
        // The signal tells only of later changes, so the first colours are set by a direct call.
        onThemeChanged();
    }

    void build()
    {
        title = new ui::controls::PlainText(owner);
        // With microphonesOnly the overall button stays null. The header layout below and
        // updateStateIcon check for that. stateIconClicked does not need to, being connected to
        // this button alone.
        if (!microphonesOnly) {
            overall = new ui::controls::IconedButton(QStringLiteral("audio_volume_overall"), owner);
            overall->setFixedSize(ui::helpers::considerDpi(QSize(16, 16)));
            overall->setIconSize(ui::helpers::considerDpi(QSize(16, 16)));
            overall->setBackgroundColor(ColorTable(QColor(Qt::transparent)));
            connect(overall, &ui::controls::BaseButton::clicked, this, &Impl::stateIconClicked);
        }
        settings = new ui::controls::IconedButton(QStringLiteral("common_settings"), owner);
        settings->setFixedSize(ui::helpers::considerDpi(QSize(30, 30)));
        settings->setIconSize(ui::helpers::considerDpi(QSize(16, 16)));
        settings->setBorderRadius(6);
        // Shown and hidden with the pointer, without moving the add button.
        QSizePolicy keep = settings->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        settings->setSizePolicy(keep);
        connect(settings, &ui::controls::BaseButton::clicked, this, &Impl::audioSettingsButtonClicked);
        add = new ui::controls::IconedButton(QStringLiteral("common_add_plus"), owner);
        add->setFixedSize(ui::helpers::considerDpi(QSize(30, 30)));
        add->setIconSize(ui::helpers::considerDpi(QSize(16, 16)));
        add->setBackgroundColor(ColorTable(QColor(Qt::transparent)));
        connect(add, &ui::controls::BaseButton::clicked, this, &Impl::addSourceButtonClicked);

        auto* const list = new QWidget();
        rowsLayout = new QVBoxLayout(list);
        rowsLayout->setContentsMargins(0, 0, 0, int(DPIY(8)));
        rowsLayout->setSpacing(0);
        // Keeps a few rows together at the top instead of spreading them over the height of the
        // list.
        rowsLayout->setAlignment(Qt::AlignTop);
        scroll = ui::containers::scrolling::ScrollArea::createDefault(owner);
        scroll->setWidget(list);
        scroll->setScrollingSpeedMultiplier(1.2);
        scroll->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
        scroll->setScrollThickness(int(DPIX(6)), int(DPIX(6)));

        hintText = new ui::controls::PlainText(owner);
        hintText->setWordWrap(true);
        hintText->setContentsMargins(int(DPIX(16)), int(DPIY(2)), int(DPIX(22)), int(DPIY(2)));
        hintText->setMinimumHeight(int(DPIY(62)));
        hintText->setAlignment(Qt::AlignLeft | Qt::AlignTop);

        auto* const outer = new QVBoxLayout(owner);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        outer->setAlignment(Qt::AlignTop);
        auto* const header = new QWidget(owner);
        header->setFixedHeight(int(DPIY(46)));
        auto* const row = new QHBoxLayout(header);
        row->setContentsMargins(int(DPIX(16)), int(DPIY(3)), int(DPIX(8)), int(DPIY(3)));
        row->setSpacing(0);
        if (overall) {
            row->addWidget(overall, 0, Qt::AlignVCenter);
            row->addSpacing(int(DPIX(8)));
        }
        // The title takes the room the buttons leave, so that a longer count is not cut.
        row->addWidget(title, 1, Qt::AlignVCenter);
        row->addWidget(settings, 0, Qt::AlignVCenter);
        row->addWidget(add, 0, Qt::AlignVCenter);
        outer->addWidget(header);
        // Shows one page at a time, the hint or the list. updateSourcesLayout switches between
        // them by the number of active rows.
        stack = new QStackedLayout();
        stack->addWidget(hintText);
        stack->addWidget(scroll);
        stack->setCurrentWidget(hintText);
        outer->addLayout(stack, 1);
        // No pointer has entered yet, so the settings button starts hidden while its room in the
        // header stays reserved.
        updateSettingsButtonVisibility();
    }

    // Rows.

    void addRow(AudioSource* row)
    {
        // The layout moves the row from the panel it was created under to the list widget. Its
        // position in the layout is also the order in which allRows returns it.
        rowsLayout->addWidget(row);
        connect(row, &ui::tools::common::ListItemWidget::clicked, this, &Impl::audioSourceActivated);
        connect(row, &AudioSource::propertiesRequested, this, &Impl::sourcePropertiesRequested);
        connect(row, &AudioSource::muteModeChanged, this, &Impl::updateStateIcon);
        connect(row, &AudioSource::removeRequested, this, &Impl::removeRequested);
    }

    // Callers drop the row from their own list first, so that no pointer to it outlives it. Out of
    // the layout it no longer counts in allRows. Deletion waits for the event loop because the
    // call can come from a signal of this very row: its remove button leads through the mix's
    // report to removeMicrophone and here, and the row's code may still be running.
    void releaseRow(AudioSource* row)
    {
        rowsLayout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }

    void createMicrophone(QString const& id)
    {
        // A late or repeated report must not add a row: the ID has to be in the mix at this moment
        // and must not have a row already.
        if (!core || !core->audio().isInMix(id))
            return;
        for (DeviceSource* const row : deviceRows)
            if (row->name() == id)
                return;
        auto* const row = new DeviceSource(&core->audio(), id, owner);
        deviceRows.append(row);
        addRow(row);
        updateSourcesLayout();
        // The microphone may have been the selected one before its row existed, so the new row has
        // to be marked as well.
        updateItemSelection();
    }

    void removeMicrophone(QString const& id)
    {
        // Runs from the end because removeAt shifts the later entries down. With rows A, B, C,
        // removing index 1 moves only C, which has already been looked at.
        for (int i = deviceRows.size() - 1; i >= 0; --i) {
            DeviceSource* const row = deviceRows[i];
            if (row->name() != id)
                continue;
            // The selection is cleared while the row can still tell that it was selected.
            // Otherwise the facade could go on naming a microphone that has left the mix.
            if (row->isSelected() && core)
                core->audio().clearSoundSelection(false);
            deviceRows.removeAt(i);
            releaseRow(row);
        }
        updateSourcesLayout();
    }

    void setVideoBox(int sceneId)
    {
        if (microphonesOnly)
            return;
        currentScene = sceneId;
        updatePresetLayerSources();
    }

    void updatePresetLayerSources()
    {
        if (!core)
            return;
        core::facade::Layers& layers = core->layers();
        // Before a scene is known (-1) the current scene adds nothing, and only the global scene's
        // layers can get rows.
        QList<int> ids = currentScene >= 0 ? layers.order(currentScene) : QList<int>();
        int const global = layers.globalScene();
        QList<int> globalIds;
        // When the global scene is itself the current one, its layers are already in ids. Adding
        // them again would give each layer two rows, and as globalIds stays empty those rows are
        // not marked global.
        if (global >= 0 && global != currentScene) {
            globalIds = layers.order(global);
            ids += globalIds;
        }
        // Rows are reused by position, and only the difference in number is made or released. With
        // scene layers 5 and 7 and global layer 9, ids is 5, 7, 9: two existing rows get one more,
        // then the three are pointed at 5, 7 and 9, and only the last is marked global.
        while (layerRows.size() < ids.size()) {
            auto* const row = new PresetLayerAudioSource(&layers, owner);
            connect(row, &PresetLayerAudioSource::visibilityChanged, this, &Impl::updateSourcesLayout);
            addRow(row);
            layerRows.append(row);
        }
        while (layerRows.size() > ids.size()) {
            PresetLayerAudioSource* const row = layerRows.takeLast();
            if (row->isSelected())
                core->audio().clearSoundSelection(false);
            releaseRow(row);
        }
        for (int i = 0; i < ids.size(); ++i) {
            layerRows[i]->setGlobal(globalIds.contains(ids[i]));
            layerRows[i]->setLayer(ids[i]);
        }
        updateSourcesLayout();
        // Rows may now stand for other layers than before, so the selection marks have to be
        // worked out again.
        updateItemSelection();
    }

    // Every row in the list's order, shown or not.
    QList<AudioSource*> allRows() const
    {
        QList<AudioSource*> rows;
        // The layout is the one place that holds both kinds of row in their shown order. The cast
        // gives null for an item that holds no source row, and such an item is left out.
        for (int i = 0; i < rowsLayout->count(); ++i)
            if (auto* const row = qobject_cast<AudioSource*>(rowsLayout->itemAt(i)->widget()))
                rows.append(row);
        return rows;
    }

    int activeRows() const
    {
        int count = 0;
        for (AudioSource* const row : allRows())
            if (row->isActive())
                ++count;
        return count;
    }

    void updateSourcesLayout()
    {
        int const count = activeRows();
        // Only active rows count. A scene whose layers are all without sound still has its rows,
        // but the panel shows the hint if nothing else is active.
        stack->setCurrentWidget(count > 0 ? static_cast<QWidget*>(scroll) : static_cast<QWidget*>(hintText));
        // A row shown or hidden changes the list's height: the scroll area sizes its content anew now, and once
        // more after the rows' own layout requests have run.
        rowsLayout->activate();
        scroll->updateScrollArea();
        // The shot is tied to the scroll area, so it is dropped if the area is destroyed before
        // the event loop gets to it.
        QTimer::singleShot(0, scroll, [area = QPointer<ui::containers::scrolling::ScrollArea>(scroll)] {
            if (area)
                area->updateScrollArea();
        });
        updateTitle(count);
        updateStateIcon();
    }

    void updateTitle(int count)
    {
        // With microphonesOnly the title is fixed and the count is ignored.
        if (microphonesOnly)
            title->setText(panelText("VideoOverlay", "Microphone"));
        else if (count == 0)
            title->setText(panelText("AudioTab", "Audio Sources"));
        else if (count == 1)
            title->setText(panelText("AudioTab", "1 Audio Source"));
        else
            title->setText(panelText("AudioTab", "%1 Audio Sources").arg(count));
    }

    void updateStateIcon()
    {
        if (!overall)
            return;
        // One sounding row decides at once, while a muted one only moves the result from kNoSource
        // to kAllMuted. A muted row followed by a sounding one gives 1, 0, 2, and two muted rows
        // give 1, 0, 0. Inactive rows have no say.
        int state = kNoSource;
        for (AudioSource* const row : allRows()) {
            if (!row->isActive())
                continue;
            if (!row->isMuted()) {
                state = kSounding;
                break;
            }
            state = kAllMuted;
        }
        overall->activateState(state);
    }

    void stateIconClicked()
    {
        // Read once, before the loop. Each row's change comes back through muteModeChanged to
        // updateStateIcon, which alters the button. If the state were read again after the first
        // of two muted rows was unmuted, it would be kSounding, and the second would be left
        // muted.
        int const state = overall->activatedStateId();
        bool metActive = false;
        for (AudioSource* const row : allRows()) {
            if (!row->isActive())
                continue;
            metActive = true;
            // Mutes what sounds, or unmutes everything if all was muted. With one row muted and
            // one sounding, the first click mutes the second row and the next click unmutes both:
            // which rows were muted before is not remembered.
            if (state != kAllMuted && !row->isMuted())
                row->mute();
            else if (state == kAllMuted && row->isMuted())
                row->unmute();
        }
        // With no active row only the picture flips and no source is touched. The next
        // updateStateIcon sets it back to kNoSource if there is still none.
        if (!metActive)
            overall->activateState(state == kAllMuted ? kNoSource : kAllMuted);
    }

    void updateItemSelection()
    {
        // The marks are taken from the facade's selection, not from the click, so a selection made
        // elsewhere shows here as well.
        core::facade::Selection const selection = core ? core->objects().selection() : core::facade::Selection();
        for (DeviceSource* const row : deviceRows)
            row->setSelected(selection.kind == core::facade::SelectedKind::Microphone &&
                             selection.microphoneId == row->name());
        // 0 stands for no selected layer sound. The test below needs it, as a row that follows no
        // layer also reports 0 and would otherwise match.
        int const soundLayer =
            core && selection.kind == core::facade::SelectedKind::OtherSound ? core->layers().selectedSoundLayer() : 0;
        for (PresetLayerAudioSource* const row : layerRows)
            row->setSelected(soundLayer != 0 && row->layer() == soundLayer);
    }

    // Makes the row's source the selected sound; true when it could.
    bool selectSource(AudioSource* row, bool edit)
    {
        if (!core || !row)
            return false;
        if (auto* const device = qobject_cast<DeviceSource*>(row))
            return core->audio().selectMicrophone(device->name(), edit);
        if (auto* const layer = qobject_cast<PresetLayerAudioSource*>(row))
            return core->layers().selectSound(layer->layer(), edit);
        // A row of another kind has no selection call here and counts as not selected, so no
        // properties view is asked for.
        return false;
    }

    // The row is known only through sender(), so this must be reached by a row's signal. Called
    // outside one, sender() is null and selectSource refuses it.
    void audioSourceActivated() { selectSource(qobject_cast<AudioSource*>(sender()), false); }

    void sourcePropertiesRequested()
    {
        // The request to show the properties goes out only after the selection succeeded, so that
        // the receiver does not open on the sound selected before.
        if (selectSource(qobject_cast<AudioSource*>(sender()), true))
            emit owner->audioSourceSelectedToEdit();
    }

    void removeRequested()
    {
        auto* const row = qobject_cast<AudioSource*>(sender());
        if (!row || !core)
            return;
        // The mix's report takes the row away. A layer's sound goes with the layer, not from here.
        if (auto* const device = qobject_cast<DeviceSource*>(row))
            core->audio().removeMicrophone(device->name());
    }

    // The header.

    void audioSettingsButtonClicked()
    {
        // The settings page's audio view; the build offers no popup of its own here.
        emit owner->audioSettingsRequested();
    }

    void updateSettingsButtonVisibility() { settings->setVisible(hovered); }

    void addSourceButtonClicked()
    {
        ui::controls::menu::Menu menu;
        fillAddMenu(menu);
        addMenuOpen = true;
        // The default QPoint is the button's own origin, so the menu opens at its top left corner.
        menu.exec(add->mapToGlobal(QPoint()));
        addMenuOpen = false;
    }

    void fillAddMenu(ui::controls::menu::Menu& menu)
    {
        QStringList devices;
        if (core) {
            devices = core->audio().availableMicrophones();
            QString const systemSound = core::facade::Audio::systemSoundId();
            // The system sound is offered whether or not the facade lists it, but never twice: a
            // list of one microphone becomes two entries, and a list that already names it stays
            // as it is.
            if (!devices.contains(systemSound))
                devices.append(systemSound);
        }
        // Without facades the list is empty, so the unguarded use of core inside the loop is not
        // reached.
        for (QString const& id : devices) {
            QString const text =
                id == core::facade::Audio::systemSoundId() ? panelText("AudioDevices", "System sound") : id;
            auto* const action = new ui::controls::menu::TextAction(text, QString(), nullptr);
            // The entry may show a translated text, so the ID travels separately as its data.
            action->setData(id);
            menu.addAction(action);
            if (core->audio().isInMix(id)) {
                // A source already in the mix stays visible but greyed out, and gets no
                // connection.
                action->setEnabled(false);
                continue;
            }
            // A device that went away while the menu was open is refused by the mix and adds no row.
            connect(action, &QAction::triggered, this, [this, id] {
                if (core)
                    core->audio().addMicrophone(id);
            });
        }
        if (microphonesOnly)
            return;
        if (!devices.isEmpty())
            menu.addSeparator();
        ui::controls::menu::Menu* const playlist = menu.addMenu(panelText("AudioTab", "Audio Playlist"));
        if (core && core->audio().hasAudioPlaylist()) {
            QAction* const remove = playlist->addAction(panelText("Mix", "Delete"));
            connect(remove, &QAction::triggered, this, [this] {
                if (core)
                    core->audio().deleteAudioPlaylist();
            });
        } else {
            QAction* const create = playlist->addAction(panelText("AudioTab", "New Playlist"));
            connect(create, &QAction::triggered, this, [this] {
                // Checked again at the click, since a playlist may have come into being while the
                // menu was open.
                if (core && !core->audio().hasAudioPlaylist())
                    core->audio().createAudioPlaylist();
            });
        }
        QAction* const open = playlist->addAction(panelText("AudioTab", "Open Playlist"));
        connect(open, &QAction::triggered, this, &Impl::openPlaylistMenuItemTriggered);
    }

    void openPlaylistMenuItemTriggered()
    {
        // This local object hides the settings button of the same name for the rest of the method.
        QSettings settings;
        QString const folder = settings.value(QStringLiteral("ui/open_audio_folder"), QDir::homePath()).toString();
        QString const path = ui::helpers::openFileDialogAt(panelText("AudioTab", "Open Playlist"), folder,
                                                           QStringLiteral("Audio Playlist (*.m3u)"));
        if (path.isEmpty())
            return;
        // The folder is remembered only when the file was taken. A cancelled dialog or a refused
        // file leaves the next dialog starting where this one did, at the home directory if
        // nothing was ever stored.
        if (openPlaylistFile(path))
            settings.setValue(QStringLiteral("ui/open_audio_folder"), QFileInfo(path).absolutePath());
    }

    // The playlist is made first when there is none. A file that cannot be read leaves the playlist as it was and
    // is told: the user chose it and expects it to be used.
    bool openPlaylistFile(QString const& path)
    {
        if (!core)
            return false;
        if (!core->audio().hasAudioPlaylist())
            core->audio().createAudioPlaylist();
        // An empty text means success, anything else is the reason to show.
        QString const error = core->audio().loadAudioPlaylist(path);
        if (error.isEmpty())
            return true;
        emit owner->playlistFileRefused(path, error);
        // The dialog's text holds markup, so the path and the reason are escaped: a folder named
        // "a<b" would otherwise be read as the start of a tag. Both go into one arg call, which
        // fills the two places in a single pass. With two chained calls, a file named "mix%2.m3u"
        // would have the reason put into its name.
        QString const text =
            QStringLiteral("%1<br><br>%2").arg(QDir::toNativeSeparators(path).toHtmlEscaped(), error.toHtmlEscaped());
        ui::dialogs::WarningDialog dialog(panelText("AudioTab", "The playlist could not be opened"), text);
        dialog.showDialog(-1);
        return false;
    }

    void retranslate()
    {
        hintText->setText(panelText(
            "AudioSources",
            "Add an audio source and select it to apply custom sound effects, adjust audio latency, and more."));
        settings->setToolTip(panelText("SettingsDialog", "Audio Settings"));
        add->setToolTip(panelText("PlayListTab", "Add Source"));
        // The title holds a number inside a translated text, so it is built anew from the current
        // count.
        updateTitle(activeRows());
    }

    void onThemeChanged()
    {
        auto const theme = ui::common::currentTheme();
        // Without a theme the widgets keep the colours and fonts they have.
        if (!theme)
            return;
        title->setTextColor(theme->text().color(State(0, VisualState::hover)));
        title->setFont(theme->titleFont());
        hintText->setTextColor(theme->icon().color(State(0, VisualState::normal)));
        QFont hintFont = theme->textFont();
        hintFont.setPixelSize(int(DPIY(12)));
        hintText->setFont(hintFont);
        ColorTable settingsColors{QColor(Qt::transparent)};
        settingsColors.setStateColorsFromTable(1, theme->accent(), 0);
        settings->setBackgroundColor(settingsColors);
        if (fillBackground) {
            // Qt paints the palette's Window brush behind a child widget only with this switched
            // on, so the flag and the brush are set together.
            owner->setAutoFillBackground(true);
            QPalette palette = owner->palette();
            palette.setBrush(QPalette::All, QPalette::Window, QBrush(theme->backgroundLight(), Qt::SolidPattern));
            owner->setPalette(palette);
        }
    }

    AudioSources* const owner;
    // May be null for a panel built alone. The slots check it before they use it.
    core::facade::Facades* const core;
    bool const fillBackground;
    bool const microphonesOnly;
    ui::controls::IconedButton* overall = nullptr;
    ui::controls::PlainText* title = nullptr;
    ui::controls::IconedButton* settings = nullptr;
    ui::controls::IconedButton* add = nullptr;
    QStackedLayout* stack = nullptr;
    QVBoxLayout* rowsLayout = nullptr;
    QList<DeviceSource*> deviceRows;
    QList<PresetLayerAudioSource*> layerRows;
    std::unique_ptr<ui::helpers::VideoBoxWatcher> boxWatcher;
    // The scene whose layers have rows, or -1 while none is known.
    int currentScene = -1;
    ui::containers::scrolling::ScrollArea* scroll = nullptr;
    ui::controls::PlainText* hintText = nullptr;
    bool hovered = false;
    bool addMenuOpen = false;
};

// The Impl does all its work inside its constructor, when d is still null. Code that runs there
// must use the Impl's own members and not those methods of the panel that go through d.
AudioSources::AudioSources(core::facade::Facades* core, Config const& config, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, core, config))
{}

// Defined here because the unique_ptr needs the complete Impl to delete it. The Impl goes before
// the base class deletes the child widgets, so signals sent during their destruction no longer
// reach its slots.
AudioSources::~AudioSources() = default;

QString AudioSources::title() const
{
    return d->title->text();
}

QList<AudioSource*> AudioSources::rows() const
{
    return d->allRows();
}

// Null for a panel built with microphonesOnly.
ui::controls::IconedButton* AudioSources::overallMuteButton() const
{
    return d->overall;
}

ui::controls::IconedButton* AudioSources::settingsButton() const
{
    return d->settings;
}

ui::controls::IconedButton* AudioSources::addButton() const
{
    return d->add;
}

ui::controls::PlainText* AudioSources::hint() const
{
    return d->hintText;
}

bool AudioSources::showsHint() const
{
    return d->stack->currentWidget() == d->hintText;
}

void AudioSources::fillAddMenu(ui::controls::menu::Menu& menu)
{
    d->fillAddMenu(menu);
}

bool AudioSources::openPlaylistFile(QString const& path)
{
    return d->openPlaylistFile(path);
}

void AudioSources::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Setting the palette while the Impl is being built can already bring a change event here. The
    // type test keeps it from reaching d, which is not set yet.
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
}

void AudioSources::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    // The flag is stored and not just applied, so that updateSettingsButtonVisibility gives the
    // right answer whenever it is called.
    d->hovered = true;
    d->updateSettingsButtonVisibility();
}

void AudioSources::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    d->hovered = false;
    d->updateSettingsButtonVisibility();
}

} // namespace ui::tools::audio

#include "moc_audio_sources.cpp"
