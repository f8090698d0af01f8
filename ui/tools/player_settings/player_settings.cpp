/*
 * Shows the playlist of the followed layer in a foldable section and offers its settings and a
 * menu. The section's switch asks the presenter to make or undo the playlist; the presenter
 * changes the layer and answers with createContent or removeContent, which build or drop the
 * widgets. The content and the header row are made together and dropped together, while a move
 * from one playlist layer to another replaces just the item list. Widgets are discarded with
 * deleteLater, since the call that drops them may come from a signal still being handled.
 */
#include "ui/tools/player_settings/player_settings.h"

#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/dialogs/playlist_settings_dialog.h"
#include "ui/tools/player_settings/control_panel.h"
#include "ui/tools/player_settings/i_player_settings_view.h"
#include "ui/tools/player_settings/player_settings_presenter.h"
#include "ui/tools/presets/video_playlist.h"
#include "ui/tools/tool_expander.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace ui::tools::player_settings {

class PlayerSettings::Impl : public QObject, public IPlayerSettingsView
{
public:
    Impl(PlayerSettings* owner, core::facade::Facades* core, Services const& services)
        : owner(owner), core(core), services(services)
    {
        expander = new ToolExpander(true, owner);
        expander->setObjectName(QStringLiteral("playerSettingsExpander"));
        // Queued, so the expander has finished handling its own switch before the presenter's
        // answer fills or clears it.
        connect(
            expander, &ToolExpander::createContent, this, [this] { presenter->createPlaylist(); },
            Qt::QueuedConnection);
        connect(
            expander, &ToolExpander::removeContent, this, [this] { presenter->removePlaylist(); },
            Qt::QueuedConnection);
        auto* const column = new QVBoxLayout(owner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(expander);

        retranslate();
        // Without a theme manager nothing reports changes, and the theme read just below stays in
        // use.
        if (common::theme::ThemeManager* const manager = common::themeManager())
            connect(
                manager, &common::theme::ThemeManager::themeChanged, this, [this] { updateTheme(); },
                Qt::QueuedConnection);
        updateTheme();
        // Must stay last: the presenter's constructor already looks up the followed layer and
        // calls createContent or removeContent before it returns. The expander has to exist by
        // then, and the presenter member is still null during that call, so those two methods may
        // use it inside deferred lambdas but not directly.
        presenter = std::make_unique<PlayerSettingsPresenter>(this, core);
    }

    ~Impl() override
    {
        // The view goes before the presenter would call it again.
        presenter.reset();
    }

    void retranslate() { expander->setHeaderTitle(QCoreApplication::translate("Mix", "Playlist")); }

    void updateTheme()
    {
        theme = common::currentTheme();
        owner->update();
    }

    void createContent(int layerId) override
    {
        // True at the start and again after removeContent, which resets the pointer. It decides
        // two things: whether the frame around the list is built, and whether the section opens.
        bool const first = !content;
        if (first) {
            controlPanel = new ControlPanel(core);
            controlPanel->setObjectName(QStringLiteral("playerSettingsControlPanel"));
            content = new QWidget;
            content->setObjectName(QStringLiteral("playerSettingsContent"));
            contentLayout = new QVBoxLayout(content);
            contentLayout->setSpacing(0);
            contentLayout->setContentsMargins(0, 0, 0, int(8_dpy));
            contentLayout->addWidget(controlPanel);
        }
        // The old list leaves the layout and is hidden now, so that the new one takes its place at
        // once and the two are not seen together until the deferred deletion runs.
        if (playlist) {
            contentLayout->removeWidget(playlist);
            playlist->hide();
            playlist->deleteLater();
        }
        // A list is bound to its layer when it is made, so another layer needs a new one; the
        // transport row can be pointed at the new layer instead.
        playlist = new presets::VideoPlaylist(core, layerId, presets::VideoPlaylistConfig{false, false, true}, services,
                                              content);
        playlist->setObjectName(QStringLiteral("playerSettingsPlaylist"));
        contentLayout->addWidget(playlist);
        controlPanel->setLayer(layerId);
        // Goes with the content: removeContent resets both, so this holds in the same calls in
        // which the content was just built.
        if (!headerRow) {
            settingsButton = new controls::FlatButton(QStringLiteral("tools/player_settings/settings"), 0, QString(),
                                                      nullptr, controls::FlatButton::TransparentToggle);
            settingsButton->setObjectName(QStringLiteral("playerSettingsButton"));
            moreButton = new controls::FlatButton(QStringLiteral("common_more"), 0, QString(), nullptr,
                                                  controls::FlatButton::Transparent);
            moreButton->setObjectName(QStringLiteral("playerMoreButton"));
            for (controls::FlatButton* const button : {settingsButton.data(), moreButton.data()})
                button->setFixedSize(int(30_dpx), int(30_dpy));
            // Queued because showSettings runs a modal dialog: the button's click handling has
            // returned before that loop starts, and the button may be deleted during it.
            connect(
                settingsButton, &controls::BaseButton::clicked, this, [this] { presenter->showSettings(); },
                Qt::QueuedConnection);
            connect(
                moreButton, &controls::BaseButton::clicked, this, [this] { presenter->openMoreMenu(); },
                Qt::QueuedConnection);
            headerRow = new QWidget;
            headerRow->setObjectName(QStringLiteral("playerSettingsHeaderRow"));
            auto* const row = new QHBoxLayout(headerRow);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            row->addWidget(settingsButton);
            row->addWidget(moreButton);
        }
        // Opened when the layer just became a playlist layer; refilled folded for another playlist layer.
        expander->setContent(content, first, headerRow);
    }

    void removeContent() override
    {
        // Done even when nothing was built. The first call can come from the presenter's
        // constructor, for a layer without a playlist, when the content is still null.
        expander->clearContent();
        if (!content)
            return;
        controlPanel = nullptr;
        playlist = nullptr;
        contentLayout = nullptr;
        content->hide();
        content->deleteLater();
        content = nullptr;
        // Cleared here although the buttons live until the deferred deletion: a click still queued
        // then finds no button in openMoreMenu and opens nothing.
        settingsButton = nullptr;
        moreButton = nullptr;
        headerRow->hide();
        headerRow->deleteLater();
        headerRow = nullptr;
    }

    void showSettings(int layerId) override
    {
        // The dialog runs its own loop: the content, and the button with it, may go meanwhile.
        QPointer<controls::FlatButton> const button = settingsButton.data();
        // Lit while the dialog is open and put out afterwards, provided the button is still there.
        // The menu's entry comes this way too, so the button lights for it as well.
        if (button)
            button->activate(controls::FlatButton::StandardState(1));
        ui::dialogs::PlaylistSettingsDialog::showFor(core, layerId);
        if (button)
            button->activate(controls::FlatButton::StandardState(0));
    }

    void openMoreMenu() override
    {
        // The click arrives queued, so the header row may have been dropped in between.
        if (!moreButton)
            return;
        controls::menu::Menu menu;
        auto const add = [&](char const* context, char const* text, void (PlayerSettingsPresenter::*operation)()) {
            controls::menu::TextAction* const action =
                menu.addActionTightOffset(QCoreApplication::translate(context, text));
            // Captured by value, since the helper's parameters are gone when the action fires.
            // Queued, so an operation that opens a dialog starts after the menu has finished
            // handling the trigger.
            connect(
                action, &QAction::triggered, this, [this, operation] { (presenter.get()->*operation)(); },
                Qt::QueuedConnection);
        };
        add("AudioTab", "Open Playlist", &PlayerSettingsPresenter::openPlaylist);
        add("AudioTab", "Save Playlist", &PlayerSettingsPresenter::savePlaylist);
        menu.addSeparator();
        add("PresetsTab", "Playlist Settings", &PlayerSettingsPresenter::showSettings);
        // Right edge on the button's right edge, top on its top.
        QPoint const at(moreButton->width() - menu.qMenu()->sizeHint().width(), 0);
        // With a button 30 wide and a menu 180 wide the offset is (-150, 0): the menu starts 150
        // left of the button and ends at its right edge.
        menu.exec(moreButton->mapToGlobal(at));
    }

    PlayerSettings* const owner;
    core::facade::Facades* const core;
    // Kept because each new item list is given it, long after the constructor has returned.
    Services const services;
    ToolExpander* expander = nullptr;
    // The content and the header row live exactly as long as a playlist shows.
    QWidget* headerRow = nullptr;
    // Guarded pointers: they turn null by themselves when the header row takes its buttons with
    // it.
    QPointer<controls::FlatButton> settingsButton;
    QPointer<controls::FlatButton> moreButton;
    QWidget* content = nullptr;
    QVBoxLayout* contentLayout = nullptr;
    ControlPanel* controlPanel = nullptr;
    presets::VideoPlaylist* playlist = nullptr;
    // Held here so that painting does not look the theme up each time; updateTheme replaces it and
    // asks for a repaint.
    std::shared_ptr<common::theme::Theme> theme;
    std::unique_ptr<PlayerSettingsPresenter> presenter;
};

PlayerSettings::PlayerSettings(core::facade::Facades* core, Services const& services, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, core, services))
{}

PlayerSettings::~PlayerSettings() = default;

void PlayerSettings::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    QWidget::changeEvent(event);
}

void PlayerSettings::paintEvent(QPaintEvent* event)
{
    // Without a theme there is no colour to fill with, so the background is left as it is.
    // Otherwise just the exposed part is filled.
    if (!d->theme)
        return;
    QPainter painter(this);
    painter.fillRect(event->rect(), d->theme->backgroundLight());
}

} // namespace ui::tools::player_settings

#include "moc_player_settings.cpp"
