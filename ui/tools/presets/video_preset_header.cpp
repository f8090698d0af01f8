/*
 * Builds a preset's top row and keeps its widgets in step with one scene, reading and writing that
 * scene through the Scenes facade. No copy of the scene's state is held: handlers look the scene
 * up again by ID, so a click or signal that arrives after the scene is gone finds nothing to work
 * on. Pointer and menu state combine with the scene's hidden flag to decide which buttons show. A
 * rename goes out to the facade, and the resulting name comes back through the owner's call to
 * setBoxName. Menu entries can lead to this header being deleted while its menu is still running,
 * which governs what may be touched once a menu returns.
 */
#include "ui/tools/presets/video_preset_header.h"

#include "core/facade/facades.h"
#include "core/facade/scenes.h"
#include "libcore/log/log_wrapper.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/menu/action.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/dialogs/trans/dialog.h"
#include "ui/helpers/dpi.h"
#include "ui/project/export_manager.h"
#include "ui/project/import_manager.h"
#include "ui/tools/presets/types_layer_panel.h"
#include "ui/tools/presets/video_box_menu_builder.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPalette>
#include <QPointer>

#include <exception>

namespace ui::tools::presets {

namespace {

using ui::common::ColorTable;
using ui::common::State;
using ui::common::VisualState;
using ui::common::types::DPIX;
using ui::common::types::DPIY;

// The context is part of the lookup key. Texts here are found under contexts such as
// "SettingsDialog" and "ContextPreset", so changing either string loses the translation and Qt
// falls back to the source text.
QString translated(char const* context, char const* text)
{
    return QCoreApplication::translate(context, text);
}

// Buttons that appear under the pointer must not shift the row.
void keepSizeWhenHidden(QWidget* widget)
{
    // sizePolicy() returns a copy, so the changed policy has to be set back to take effect.
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

} // namespace

// A QObject so that it can be the context of the connections: when the header deletes it, they are
// cut and queued calls still waiting for it are dropped. The widgets it points to are children of
// the header and are deleted by Qt, not here.
class VideoPresetHeader::Impl : public QObject
{
public:
    // Runs while the header's own d is still null, so nothing called from here may go through the
    // header's methods that use d. The widgets are made first, then laid out, and filled last,
    // because the refresh methods use them without null checks.
    Impl(VideoPresetHeader* header, core::facade::Facades* core, int sceneId, Config const& config,
         Services const& services)
        : header(header), config(config), core(core), services(services), scenes(core ? &core->scenes() : nullptr),
          sceneID(sceneId)
    {
        visibilityButton = makeButton(QStringLiteral("tools/presets/eye"), "presetVisibility");
        connect(visibilityButton, &ui::controls::BaseButton::clicked, this, &Impl::visibilityButtonClicked);
        // The menus run from the event loop rather than inside the button's click: what an entry does can replace
        // the whole preset, this header and its buttons included.
        contextButton = makeButton(QStringLiteral("tools/presets/more"), "presetMenu");
        connect(contextButton, &ui::controls::BaseButton::clicked, this, &Impl::contextButtonClicked,
                Qt::QueuedConnection);
        // Without this option the pointer stays null, so later uses have to test it.
        if (config.hasAddSourceButton) {
            addSourceButton = makeButton(QStringLiteral("common_add_plus"), "presetAddSource");
            connect(addSourceButton, &ui::controls::BaseButton::clicked, this, &Impl::onAddSourceButtonClicked,
                    Qt::QueuedConnection);
        }
        muteIndicator = new ui::controls::SvgIconWidget(QStringLiteral("audio_muted"), header);
        muteIndicator->setObjectName(QStringLiteral("presetMuted"));
        // Drawn at the size of the row's other icons.
        muteIndicator->setFixedSize(ui::helpers::considerDpi(QSize(16, 16)));
        keepSizeWhenHidden(muteIndicator);

        nameEdit = new ui::controls::LineEdit(header);
        nameEdit->setObjectName(QStringLiteral("presetName"));
        nameEdit->setFixedHeight(int(DPIY(30)));
        nameEdit->setReadonly(false);
        // Queued, so the rename runs from the event loop after the field has finished handling the
        // end of the edit.
        connect(nameEdit, &ui::controls::LineEdit::editingFinished, this, &Impl::onPresetNameEdited,
                Qt::QueuedConnection);

        if (config.type == VideoPresetType::Preview) {
            previewBadge = new ui::controls::SvgIconWidget(QStringLiteral("tools/presets/preview_preset"), header);
            previewBadge->setObjectName(QStringLiteral("presetPreviewBadge"));
        }

        // Read once for the layout. In a scene that is not global the visibility button gets no
        // place in the row and refreshButtonStates keeps it hidden.
        bool const global = current().global;
        auto* const row = new QHBoxLayout(header);
        row->setContentsMargins(int(DPIX(8)), int(DPIY(8)), int(DPIX(8)), int(DPIY(8)));
        row->setSpacing(0);
        if (previewBadge) {
            row->addWidget(previewBadge, 0, Qt::AlignVCenter);
            row->addSpacing(int(DPIX(8)));
        }
        // The name is the one stretching item. For a scene that is not global, with the add button
        // and no badge, the rest takes 8+15+16+8+30+1+30+8 = 116 units before DPI scaling, so a
        // row 300 wide leaves 184 for the name, whether the buttons are showing or not.
        row->addWidget(nameEdit, 1, Qt::AlignVCenter);
        row->addSpacing(int(DPIX(15)));
        row->addWidget(muteIndicator);
        row->addSpacing(int(DPIX(8)));
        if (global) {
            row->addWidget(visibilityButton);
            row->addSpacing(int(DPIX(1)));
        }
        row->addWidget(contextButton);
        if (addSourceButton) {
            row->addSpacing(int(DPIX(1)));
            row->addWidget(addSourceButton);
        }
        // The 30 of the field and buttons plus the margins of 8 above and below; change one of
        // these and the others have to follow.
        header->setFixedHeight(int(DPIY(46)));

        if (exists())
            nameEdit->setText(current().name);
        refreshButtonStates();

        if (ui::app() && ui::app()->themeManager())
            connect(ui::app()->themeManager(), &ui::common::theme::ThemeManager::themeChanged, this,
                    &Impl::onThemeChanged);
        if (scenes)
            connect(scenes, &core::facade::Scenes::muteChanged, this, &Impl::onMuteModeChanged, Qt::QueuedConnection);
        // The signals report later changes only, so the handlers are called once by hand to set
        // the first state.
        onMuteModeChanged();
        onThemeChanged();
        retranslateUI();
    }

    ui::controls::IconedButton* makeButton(QString const& icon, char const* name)
    {
        auto* const button = new ui::controls::IconedButton(icon, header);
        button->setObjectName(QString::fromLatin1(name));
        button->setFixedSize(ui::helpers::considerDpi(QSize(30, 30)));
        button->setIconSize(ui::helpers::considerDpi(QSize(16, 16)));
        button->setBackgroundColor(ColorTable(QColor(Qt::transparent)));
        keepSizeWhenHidden(button);
        return button;
    }

    // False both without an engine and once the scene is gone. Callers that pass this test may use
    // scenes without a null check.
    bool exists() const { return scenes && scenes->exists(sceneID); }

    // What the facade says of the scene now; an empty record once the scene is gone.
    core::facade::SceneInfo current() const
    {
        if (!scenes)
            return {};
        return scenes->scene(sceneID).value_or(core::facade::SceneInfo{});
    }

    // Derives the whole row from the scene and the two flags, so it can be called at any time and
    // repeatedly. A hidden global scene shows the visibility button in its second state, with the
    // name and mute mark disabled and no menu or add button.
    void refreshButtonStates()
    {
        core::facade::SceneInfo const scene = current();
        bool const hidden = scene.hidden;
        // An open menu counts as hovering: the pointer leaves the preset to reach the entries, and
        // the menu's button would otherwise vanish beneath it.
        bool const active = hovered || menuOpen;
        visibilityButton->activateState(hidden ? 1 : 0);
        // Only the global scene can be hidden from here, and its button is laid out for it alone.
        visibilityButton->setVisible(hidden && scene.global);
        contextButton->setVisible(!hidden && active);
        muteIndicator->setEnabled(!hidden);
        nameEdit->setEnabled(!hidden);
        if (addSourceButton)
            addSourceButton->setVisible(!hidden);
    }

    void onThemeChanged()
    {
        // The shared pointer keeps the theme alive until the method ends, even if the manager
        // moves on to another one. With no theme the present colours stay.
        std::shared_ptr<ui::common::theme::Theme> const theme =
            ui::app() && ui::app()->themeManager() ? ui::app()->themeManager()->currentTheme() : nullptr;
        if (!theme)
            return;
        QColor const background = theme->backgroundLight();
        QPalette palette = header->palette();
        palette.setColor(QPalette::All, QPalette::Window, background);
        header->setPalette(palette);
        // Qt paints the palette's window colour behind a child widget only with this switched on.
        header->setAutoFillBackground(true);

        nameEdit->setFont(theme->titleFont());
        ColorTable const themeText = theme->text();
        ColorTable text;
        int const normalId = ui::controls::LineEdit::normalStateId();
        text.setStateColors(normalId, themeText.hover(0), themeText.hover(0), themeText.pressed(0),
                            themeText.disabled(0));
        // The table is its own source here, so the normal state's colours have to be set before
        // they are copied to the focus and read-only states.
        for (int id : {ui::controls::LineEdit::focusStateId(), ui::controls::LineEdit::readonlyStateId()})
            text.setStateColorsFromTable(id, text, normalId);
        nameEdit->setTextColors(text);

        ColorTable grounds;
        grounds.setStateColors(normalId, background);
        // Counts through the state IDs, so it relies on the focus ID not being greater than the
        // read-only one; in the reverse order the loop would not run at all.
        for (int id = ui::controls::LineEdit::focusStateId(); id <= ui::controls::LineEdit::readonlyStateId(); ++id)
            grounds.setStateColors(id, background);
        nameEdit->setBackgroundColors(grounds);

        ColorTable const accent = theme->accent();
        QColor const accentColor = accent.color(State(0, VisualState::normal));
        QColor const accentDisabled = accent.disabled(0);
        ColorTable frame;
        // At rest the frame has the background's colour and cannot be seen; focus gives it the
        // accent colour.
        frame.setStateColors(normalId, background, accentDisabled, accentDisabled, background);
        frame.setStateColors(ui::controls::LineEdit::focusStateId(), accentColor);
        frame.setStateColors(ui::controls::LineEdit::readonlyStateId(), background, accentDisabled, accentDisabled,
                             background);
        nameEdit->setFocusFrameColors(frame);
        header->update();
    }

    // Asks for this scene's state instead of relying on the signal, so a change to another scene's
    // mute leaves the mark correct.
    void onMuteModeChanged() { muteIndicator->setVisible(current().muted); }

    void retranslateUI()
    {
        // This text is also the name given to a scene whose field is emptied, so a language change
        // alters the next such name but not the names already given.
        nameEdit->setPlaceholderText(translated("SettingsDialog", "Preset"));
        if (addSourceButton)
            addSourceButton->setToolTip(translated("SourceMenu", "Add layer/object"));
    }

    void visibilityButtonClicked()
    {
        // The new value is the opposite of what the facade says at the click, not of what the
        // button last showed.
        if (exists())
            scenes->setHidden(sceneID, !current().hidden);
        refreshButtonStates();
    }

    void onPresetNameEdited()
    {
        if (!exists())
            return;
        QString const text = nameEdit->text();
        // Neither rename branch writes the field; the new name arrives through setBoxName. When
        // the scene already bears the placeholder's name there is nothing to rename, so the field
        // is refilled directly.
        if (!text.isEmpty()) {
            scenes->rename(sceneID, text);
        } else {
            // An emptied field names the scene after the placeholder, in the language in use.
            QString const placeholder = nameEdit->placeholderText();
            QString const name = current().name;
            if (name != placeholder)
                scenes->rename(sceneID, placeholder);
            else
                nameEdit->setText(name);
        }
        nameEdit->setTextCursorPosition(0);
    }

    QPoint menuPosition(QWidget const* button) const
    {
        // The button's geometry is in the header's coordinates, hence the header does the mapping.
        // Unscaled, a 30-wide button at (300, 8) has its top right at (329, 8), because QRect
        // counts the last pixel inside, and the menu opens at (331, 7).
        return header->mapToGlobal(button->geometry().topRight() + ui::helpers::considerDpi(QPoint(2, -1)));
    }

    void onAddSourceButtonClicked()
    {
        // The click is queued, so the scene may have gone since it was made.
        if (!addSourceButton || !exists())
            return;
        VideoBoxMenuBuilder builder(core, services);
        builder.setScene(sceneID);
        builder.setParentWidget(header);
        // What is chosen can make the scenes page replace this header; nothing of it is touched afterwards.
        builder.execMenu(menuPosition(addSourceButton));
    }

    // Whether some slot holds a scene other than this one.
    bool collectionHoldsAnotherBox() const
    {
        if (!exists())
            return false;
        // Empty slots hold -1. For scene 5, slots 5, -1, -1 give false and slots 5, -1, 8 give
        // true.
        for (int const id : scenes->slotIDs()) {
            if (id != -1 && id != sceneID)
                return true;
        }
        return false;
    }

    void contextButtonClicked()
    {
        if (!exists())
            return;
        // exec() runs its own event loop, in which the header and this Impl can be deleted. The
        // guard lives on the stack, so it can still be read afterwards, when members may no longer
        // exist.
        QPointer<VideoPresetHeader> const alive(header);
        // Without a parent: the menu outlives the header when an entry replaces the preset.
        ui::controls::menu::Menu menu(nullptr);
        auto* const layouts = new ui::controls::menu::Action(&menu);
        layouts->setDefaultWidget(new TypesLayerPanel(core, sceneID));
        menu.addAction(layouts);

        addPresetFileEntries(menu);
        menu.addSeparator();
        connect(menu.addActionTightOffset(translated("PlayListTab", "Transition")), &QAction::triggered, this,
                &Impl::onTransitionTriggered);
        menu.addSeparator();
        core::facade::SceneInfo const scene = current();
        connect(menu.addActionTightOffset(scene.muted ? translated("ContextPreset", "Unmute Preset")
                                                      : translated("ContextPreset", "Mute Preset")),
                &QAction::triggered, this, [this] {
                    // The caption was chosen when the menu was built; the state is read again here
                    // because it may have changed while the menu stood open.
                    if (exists())
                        scenes->setMuted(sceneID, !current().muted);
                });
        // The global scene cannot be taken out of the collection; it can only be emptied.
        bool const deletes = !scene.global && collectionHoldsAnotherBox();
        connect(menu.addActionTightOffset(deletes ? translated("ContextPreset", "Delete Preset")
                                                  : translated("ContextPreset", "Clear Preset")),
                &QAction::triggered, this, &Impl::clearBox);

        // Set before the menu runs and taken back after it, so the button stays visible
        // throughout. The reset is skipped when the header is gone, since the flag went with it.
        menuOpen = true;
        refreshButtonStates();
        menu.exec(menuPosition(contextButton));
        if (!alive)
            return;
        menuOpen = false;
        refreshButtonStates();
    }

    // Reached from the scene's menu, which opens only for an existing scene, so scenes is not null
    // here.
    void onTransitionTriggered() { ui::dialogs::trans::editTransition(scenes); }

    // Import into this scene's slot and export of this scene, after the menu has closed. The import may replace
    // the scene and with it this header: the entries carry the slot and the scene's ID, not the header.
    void addPresetFileEntries(ui::controls::menu::Menu& menu)
    {
        Application* const application = services.application;
        ui::project::ImportManager* const importer = application ? application->importManager() : nullptr;
        ui::project::ExportManager* const exporter = application ? application->exportManager() : nullptr;
        QAction* const importEntry = menu.addActionTightOffset(translated("ExportPresets", "Import Preset"));
        QAction* const exportEntry = menu.addActionTightOffset(translated("ExportPresets", "Export Preset"));
        importEntry->setEnabled(importer != nullptr);
        exportEntry->setEnabled(exporter != nullptr);
        // The global scene is passed as slot -1. The caller has already checked that the scene
        // exists, which the direct use of scenes depends on.
        int const slot = current().global ? -1 : scenes->slotOf(sceneID);
        int const scene = sceneID;
        if (!application)
            return;
        QPointer<Application> const app(application);
        // The application is the context rather than this Impl, so the request survives the
        // header's deletion. The manager is fetched again when the call arrives, and nothing
        // happens if it or the application is gone.
        connect(
            importEntry, &QAction::triggered, application,
            [app, slot] {
                if (ui::project::ImportManager* const manager = app ? app->importManager() : nullptr)
                    manager->importPreset(slot);
            },
            Qt::QueuedConnection);
        connect(
            exportEntry, &QAction::triggered, application,
            [app, scene] {
                if (ui::project::ExportManager* const manager = app ? app->exportManager() : nullptr)
                    manager->exportPreset(scene);
            },
            Qt::QueuedConnection);
    }

    // A scene with another beside it goes, after the scene after it (else the one before) has taken over live; a
    // scene alone, and the global scene, are emptied instead.
    void clearBox()
    {
        if (!exists())
            return;
        try {
            // With slots 4, -1, 7, 9, removing 7 finds 4 before and 9 after, and 9 takes over;
            // removing 9 finds only 7 before it, which takes over instead. The global scene skips
            // the search, so both stay -1 and it is cleared.
            int before = -1;
            int after = -1;
            bool seen = false;
            if (!current().global) {
                for (int const id : scenes->slotIDs()) {
                    if (id == -1)
                        continue;
                    if (id == sceneID) {
                        seen = true;
                    } else if (!seen) {
                        before = id;
                    } else {
                        after = id;
                        break;
                    }
                }
            }
            if (before == -1 && after == -1) {
                scenes->clear(sceneID);
                return;
            }
            int const neighbour = after != -1 ? after : before;
            // Comes before the removal so that another scene is live by then; if it throws, the
            // removal is not reached.
            scenes->transTo(neighbour);
            scenes->remove(sceneID);
        } catch (std::exception const& error) {
            // Qt does not support exceptions leaving a slot, so they end here in the log.
            VZ_LOG(P7::Error, vz::log::Channel::Ui) << "could not clear or delete the preset: " << error.what();
        } catch (...) {
            VZ_LOG(P7::Error, vz::log::Channel::Ui) << "could not clear or delete the preset";
        }
    }

    VideoPresetHeader* const header;
    // Set by the owner through setHovered for the whole preset, not by this widget's own enter and
    // leave events.
    bool hovered = false;
    bool menuOpen = false;
    ui::controls::LineEdit* nameEdit = nullptr;
    ui::controls::IconedButton* visibilityButton = nullptr;
    ui::controls::IconedButton* contextButton = nullptr;
    ui::controls::IconedButton* addSourceButton = nullptr;
    ui::controls::SvgIconWidget* muteIndicator = nullptr;
    ui::controls::SvgIconWidget* previewBadge = nullptr;
    Config const config;
    // Not owned; null means no engine.
    core::facade::Facades* const core;
    // A copy, so the caller's object need not outlive the header.
    Services const services;
    // Taken from core once at construction, and null exactly when core is null.
    core::facade::Scenes* const scenes;
    int const sceneID;
};

VideoPresetHeader::VideoPresetHeader(core::facade::Facades* core, int sceneId, VideoPresetType type,
                                     Services const& services, QWidget* parent)
    : VideoPresetHeader(core, sceneId, Config{type, true}, services, parent)
{}

VideoPresetHeader::VideoPresetHeader(core::facade::Facades* core, int sceneId, Config const& config,
                                     Services const& services, QWidget* parent)
    : QWidget(parent), d(nullptr)
{
    d = new Impl(this, core, sceneId, config, services);
}

VideoPresetHeader::~VideoPresetHeader()
{
    // Goes before the base class deletes the child widgets, so no handler can run on a widget that
    // is already gone.
    delete d;
    d = nullptr;
}

void VideoPresetHeader::setHovered(bool hovered)
{
    // Repeated reports of the same state end here without asking the facade again.
    if (d->hovered == hovered)
        return;
    d->hovered = hovered;
    d->refreshButtonStates();
}

void VideoPresetHeader::setBoxName(QString const& name)
{
    d->nameEdit->setText(name);
}

void VideoPresetHeader::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    // Leaves the hover flag alone; the refresh picks up a scene hidden or shown elsewhere since
    // the last one.
    d->refreshButtonStates();
}

void VideoPresetHeader::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    d->refreshButtonStates();
}

void VideoPresetHeader::changeEvent(QEvent* event)
{
    // Null until the constructor has made the Impl.
    if (event->type() == QEvent::LanguageChange && d)
        d->retranslateUI();
    QWidget::changeEvent(event);
}

} // namespace ui::tools::presets

#include "moc_video_preset_header.cpp"
