/*
 * Builds the audio playlist panel: a header with back and menu buttons, transport buttons, the
 * list of items and the equaliser rows, all in one scroll area. A click asks the player for a
 * change, and the play, shuffle and repeat buttons take their new look from the player's reports,
 * so changes made elsewhere show up too. The equaliser part translates between the names its
 * selector works with and the numbers the player keeps. The two menus are built anew at each
 * click, run to their end, and only then is the chosen entry carried out. Without facades the
 * panel is still built, but its transport buttons do nothing.
 */
#include "ui/tools/audio/playlist_settings.h"

#include "core/facade/audio_player.h"
#include "core/facade/facades.h"
#include "core/facade/objects.h"
#include "libcore/log/log_wrapper.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/helpers/dpi.h"
#include "ui/tools/audio/playlist.h"
#include "ui/tools/audio/sound_effect_selector.h"
#include "ui/tools/common/back_button.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>
#include <list>
#include <map>
#include <vector>

namespace ui::tools::audio {

namespace {

// What a user's gesture sets off in the engine or in a dialog must not escape the event handler that started it.
template <class F> void guarded(char const* what, F&& work)
{
    // The work stops at the throw, and whatever it did before that stands; the name in what tells
    // the log which gesture it was.
    try {
        work();
    } catch (std::exception const& error) {
        VZ_LOG(P7::Error, vz::log::Channel::Ui) << what << " failed: " << error.what();
    }
}

QString translate(char const* context, char const* text)
{
    return QCoreApplication::translate(context, text);
}

// The state a repeat button shows for a looping mode.
int repeatState(core::facade::AudioPlayer::Looping looping)
{
    // The result also indexes the three repeat tooltips, so it must stay within 0 to 2; a mode
    // numbered 3 would fall back to 0.
    int const state = static_cast<int>(looping);
    return state >= 0 && state <= 2 ? state : 0;
}

} // namespace

// Builds and drives the panel's widgets. It is a QObject so that it can be the context of the
// connections to the buttons, the player and the theme manager; these end when it is destroyed.
class PlaylistSettings::Impl : public QObject
{
public:
    // The widgets are made without parents and get them when their layouts are put into place. The
    // order matters: the handlers called near the end use the buttons, the title and the coloured
    // blocks without checking for null.
    Impl(PlaylistSettings* owner, core::facade::Facades* core)
        : owner(owner), core(core), player(core ? &core->audioPlayer() : nullptr)
    {
        header = new ui::controls::SimpleColoredWidget;
        header->setObjectName(QStringLiteral("audioPlaylistHeader"));
        header->setContentsMargins(0, 8_dpy, 0, 8_dpy);
        auto* const headerColumn = new QVBoxLayout(header);
        headerColumn->setContentsMargins(0, 0, 0, 0);
        headerColumn->setSpacing(0);
        // The row's buttons have no parent yet; adding the layout to one that sits on header makes
        // them children of header.
        headerColumn->addLayout(makeHeaderRow());
        headerColumn->addSpacing(8_dpy);
        headerColumn->addLayout(makeControlsRow());
        headerColumn->addSpacing(16_dpy);
        playlist = new Playlist(core, Playlist::LightBackground);
        playlist->setObjectName(QStringLiteral("audioPlaylistList"));
        headerColumn->addWidget(playlist);

        equalizerBlock = createSoundEffectsWidget();
        filler = new ui::controls::SimpleColoredWidget;
        filler->setObjectName(QStringLiteral("audioPlaylistFiller"));

        scrollArea = ui::containers::scrolling::ScrollArea::createDefault(nullptr);
        scrollArea->setStretchingWidget(true);
        auto* const content = new QWidget;
        auto* const column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(1_dpy);
        column->setAlignment(Qt::AlignTop);
        column->addWidget(header, 0, Qt::AlignTop);
        column->addWidget(equalizerBlock);
        // The only entry with a stretch, so it takes the height left under the equaliser and the
        // panel's colour reaches the bottom.
        column->addWidget(filler, 1);
        scrollArea->setWidget(content);
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scrollArea);

        if (player) {
            // The facade reports from the event loop, after the engine's call returned.
            connect(player, &core::facade::AudioPlayer::playingChanged, this, [this] { onPlaybackModeChanged(); });
            connect(player, &core::facade::AudioPlayer::shuffledChanged, this, [this] { onShuffleModeChanged(); });
            connect(player, &core::facade::AudioPlayer::loopingChanged, this, [this] { onLoopingModeChanged(); });
        }
        // The player reports changes only, so the state it has already is fetched once here.
        // Without a player these calls set the idle looks.
        onPlaybackModeChanged();
        onShuffleModeChanged();
        onLoopingModeChanged();

        retranslate();
        // Queued, so the colours are fetched from the event loop, after the manager has finished
        // its notification. The direct call below colours the panel the first time, with or
        // without a manager.
        if (auto* const manager = ui::common::themeManager())
            connect(
                manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { onThemeChanged(); },
                Qt::QueuedConnection);
        onThemeChanged();
    }

    QHBoxLayout* makeHeaderRow()
    {
        auto* const row = new QHBoxLayout;
        row->setContentsMargins(8_dpx, 0, 8_dpx, 0);
        row->setSpacing(0);
        backButton = new ui::tools::common::BackButton;
        backButton->setObjectName(QStringLiteral("audioPlaylistBack"));
        connect(backButton, &ui::controls::BaseButton::clicked, this, [this] { onBackButtonClicked(); });
        title = new ui::controls::PlainText;
        title->setObjectName(QStringLiteral("audioPlaylistTitle"));
        menuButton = makeHeaderButton(QStringLiteral("common_more"), QStringLiteral("audioPlaylistMore"));
        // Both menu handlers go through guarded(), because the entry chosen can lead into dialogs,
        // list files or the engine, and an exception from there ends in the log.
        connect(menuButton, &ui::controls::BaseButton::clicked, this,
                [this] { guarded("the playlist menu", [this] { moreButtonClicked(); }); });
        removeButton = makeHeaderButton(QStringLiteral("common_delete"), QStringLiteral("audioPlaylistRemove"));
        connect(removeButton, &ui::controls::BaseButton::clicked, this,
                [this] { guarded("the remove menu", [this] { removeMenuButtonClicked(); }); });
        // The back button and the title have the same stretch and share the spare width; the two
        // menu buttons keep their fixed size at the right.
        row->addWidget(backButton, 1, Qt::AlignVCenter);
        row->addSpacing(8_dpy);
        row->addWidget(title, 1, Qt::AlignVCenter);
        row->addWidget(menuButton, 0, Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(removeButton, 0, Qt::AlignRight | Qt::AlignVCenter);
        return row;
    }

    // Makes a square button without a parent; the layout it is added to provides one. A 16 unit
    // icon in 30 units leaves 7 on each side.
    ui::controls::IconedButton* makeHeaderButton(QString const& icon, QString const& name)
    {
        auto* const button = new ui::controls::IconedButton(icon);
        button->setObjectName(name);
        button->setFixedSize(ui::helpers::considerDpi(QSize(30, 30)));
        button->setIconSize(ui::helpers::considerDpi(QSize(16, 16)));
        button->setBackgroundColor(ui::common::ColorTable(Qt::transparent));
        return button;
    }

    // Gives the five buttons of the controls row one size. The rounding type lets neighbours join
    // into a group, with outer corners only at its ends.
    ui::controls::FlatButton* makeTransportButton(QString const& icon, QString const& name,
                                                  ui::controls::FlatButton::Style style,
                                                  ui::controls::FlatButton::RoundingType rounding)
    {
        auto* const button = new ui::controls::FlatButton(icon, 0, QString(), nullptr, style);
        button->setObjectName(name);
        button->setFixedSize(ui::helpers::considerDpi(QSize(50, 30)));
        button->setRoundingType(rounding);
        return button;
    }

    QHBoxLayout* makeControlsRow()
    {
        using ui::controls::FlatButton;
        previousButton =
            makeTransportButton(QStringLiteral("common_play_prev"), QStringLiteral("audioPlaylistPrevious"),
                                FlatButton::Controls, FlatButton::Left);
        playButton = makeTransportButton(QStringLiteral("common_play_pause"), QStringLiteral("audioPlaylistPlay"),
                                         FlatButton::Controls, static_cast<FlatButton::RoundingType>(5));
        nextButton = makeTransportButton(QStringLiteral("common_play_next"), QStringLiteral("audioPlaylistNext"),
                                         FlatButton::Controls, FlatButton::Right);
        repeatButton = makeTransportButton(QStringLiteral("common_repeat_accent"),
                                           QStringLiteral("audioPlaylistRepeat"), FlatButton::Toggle, FlatButton::Left);
        shuffleButton =
            makeTransportButton(QStringLiteral("common_shuffle_accent"), QStringLiteral("audioPlaylistShuffle"),
                                FlatButton::Toggle, FlatButton::Right);
        // The player is looked up at each click and not captured, so a button pressed after the
        // player has gone does nothing.
        connect(previousButton, &ui::controls::BaseButton::clicked, this, [this] {
            if (player)
                player->previous();
        });
        connect(playButton, &ui::controls::BaseButton::clicked, this, [this] {
            if (!player)
                return;
            // The player's own state decides, not the look of the button, which changes only once
            // the report has arrived.
            if (player->isPlaying())
                player->pause();
            else
                player->play();
        });
        connect(nextButton, &ui::controls::BaseButton::clicked, this, [this] {
            if (player)
                player->next();
        });
        // Which mode follows is up to the player; the button learns of it through
        // onLoopingModeChanged().
        connect(repeatButton, &ui::controls::BaseButton::clicked, this, [this] {
            if (player)
                player->stepLooping();
        });
        connect(shuffleButton, &ui::controls::BaseButton::clicked, this, [this] {
            if (player)
                player->setShuffled(!player->isShuffled());
        });
        auto* const row = new QHBoxLayout;
        row->setContentsMargins(16_dpx, 0, 16_dpx, 0);
        row->setSpacing(0);
        row->addWidget(previousButton, 0, Qt::AlignLeft);
        row->addWidget(playButton, 0, Qt::AlignLeft);
        row->addWidget(nextButton, 0, Qt::AlignLeft);
        row->addStretch(1);
        row->addWidget(repeatButton, 0, Qt::AlignRight);
        row->addSpacing(2_dpx);
        row->addWidget(shuffleButton, 0, Qt::AlignRight);
        return row;
    }

    // The equaliser rows: the selector lists the presets by name, the player keeps them as numbers.
    ui::controls::SimpleColoredWidget* createSoundEffectsWidget()
    {
        // The names must be known before anything below runs: the default name, the rows and the
        // selected effect are all looked up in them.
        if (player)
            for (core::facade::EqualizerPreset const& preset : player->equalizerPresets())
                equalizerNames[preset.type] = preset.name;
        auto* const block = new ui::controls::SimpleColoredWidget;
        block->setObjectName(QStringLiteral("audioPlaylistEqualizer"));
        block->setContentsMargins(0, 0, 8_dpx, 0);
        auto* const layout = new QVBoxLayout(block);
        layout->setContentsMargins(0, 0, 0, 0);
        // Asked each time a menu opens.
        auto const provider = [this] {
            std::vector<EffectMenuPopup::EffectInfo> offered;
            // Type 0 stands for no equaliser, so it is not offered as an effect.
            for (auto const& [type, name] : equalizerNames)
                if (type > 0)
                    offered.push_back(EffectMenuPopup::EffectInfo{name});
            return offered;
        };
        // The map is sorted by type, so this is the name of the lowest type: with types 2, 5 and 1
        // it is that of 1.
        QString const defaultName = equalizerNames.empty() ? QString() : equalizerNames.begin()->second;
        selector = new SoundEffectSelector(provider, defaultName);
        selector->setObjectName(QStringLiteral("audioPlaylistEqualizerRows"));
        layout->addWidget(selector);
        std::list<QString> rows;
        if (player)
            for (int const type : player->equalizerRows())
                rows.push_back(nameOf(type));
        // Filled before effectListChanged is connected, so that a signal raised by the filling
        // cannot write the rows back to the player.
        selector->setEffectList(rows);
        connect(selector, &SoundEffectSelector::effectListChanged, this, [this] { effectListChanged(); });
        connect(selector, &SoundEffectSelector::effectActivated, this,
                [this](QString const& name) { effectActivated(name); });
        if (player) {
            connect(player, &core::facade::AudioPlayer::equalizerChanged, this,
                    [this](int type) { onEqualizerModeChanged(type); });
            // Sets the effect that is active already; later changes come through the signal. It
            // needs selector, which is why it stands after the creation.
            onEqualizerModeChanged(player->equalizer());
        }
        return block;
    }

    // A type the names do not know gets an empty name, which then stands for it.
    QString nameOf(int type)
    {
        auto const found = equalizerNames.find(type);
        if (found != equalizerNames.end())
            return found->second;
        // The entry is stored, not just returned, so that typeOf() can lead from the name back to
        // the type when effectListChanged() sends the rows to the player.
        equalizerNames[type] = QString();
        return QString();
    }

    // The first type, in type order, of that name; -1 for none.
    int typeOf(QString const& name) const
    {
        for (auto const& [type, known] : equalizerNames)
            if (known == name)
                return type;
        return -1;
    }

    // Sends the complete list each time, in the selector's order, in place of single changes. A
    // name without a type is dropped: with "A" as 3 and "B" as 5, the rows "A", "x", "B" become 3,
    // 5.
    void effectListChanged()
    {
        if (!player)
            return;
        QVector<int> types;
        for (QString const& name : selector->effectList())
            if (int const type = typeOf(name); type >= 0)
                types.append(type);
        player->setEqualizerRows(types);
    }

    void effectActivated(QString const& name)
    {
        if (!player)
            return;
        // An empty name means that the equaliser is off. It is handled before typeOf(), which
        // could otherwise find a type that nameOf() stored under an empty name. A name that is not
        // known changes nothing.
        if (name.isEmpty()) {
            player->setEqualizer(0);
            return;
        }
        if (int const type = typeOf(name); type >= 0)
            player->setEqualizer(type);
    }

    // The reverse of effectActivated(): type 0 is passed on as an empty name, even if the presets
    // have a name for it.
    void onEqualizerModeChanged(int type) { selector->setSelectedEffect(type == 0 ? QString() : nameOf(type)); }

    // Runs at construction and at each language change. The menus are not touched here, as they
    // translate their entries each time they open.
    void retranslate()
    {
        title->setText(translate("AudioTab", "Audio Playlist"));
        previousButton->setToolTip(translate("AudioTab", "Previous"));
        playButton->setToolTip(translate("AudioTab", "Play / Pause"));
        nextButton->setToolTip(translate("AudioTab", "Next"));
        shuffleButton->setToolTip(translate("AudioTab", "Shuffle"));
        // The repeat tooltip depends on the mode as well as on the language, so the handler that
        // knows both sets it.
        onLoopingModeChanged();
    }

    // State 1 is playing; state 0 covers paused, stopped and having no player.
    void onPlaybackModeChanged() { playButton->activateState(player && player->isPlaying() ? 1 : 0); }

    void onShuffleModeChanged()
    {
        shuffleButton->activate(
            static_cast<ui::controls::FlatButton::StandardState>(player && player->isShuffled() ? 1 : 0));
    }

    void onLoopingModeChanged()
    {
        core::facade::AudioPlayer::Looping const looping =
            player ? player->looping() : core::facade::AudioPlayer::Looping::Once;
        int const state = repeatState(looping);
        repeatButton->activate(static_cast<ui::controls::FlatButton::StandardState>(state));
        // Only marked for translation here. The array is initialised once, so the lookup has to
        // happen at each call or the tips would stay in the first language.
        static char const* const tips[] = {QT_TRANSLATE_NOOP("AudioTab", "Repeat: off"),
                                           QT_TRANSLATE_NOOP("AudioTab", "Repeat: the list"),
                                           QT_TRANSLATE_NOOP("AudioTab", "Repeat: the item")};
        repeatButton->setToolTip(translate("AudioTab", tips[state]));
    }

    void onBackButtonClicked()
    {
        // The panel does not close itself; it only asks the objects facade to select the active
        // layer.
        if (core)
            core->objects().selectActiveLayer();
    }

    void moreButtonClicked()
    {
        QPointer<ui::controls::menu::Menu> menu = new ui::controls::menu::Menu(owner);
        QAction* const open = menu->addAction(translate("AudioTab", "Open Playlist"));
        QAction* const save = menu->addAction(translate("AudioTab", "Save Playlist"));
        menu->addSeparator();
        // Read as the menu opens, so the entry names what a click will do. Without a player it
        // reads "Mute" and has no effect.
        bool const muted = player && player->isMuted();
        QAction* const mute =
            menu->addAction(muted ? translate("GameOverlayDialog", "Unmute") : translate("GameOverlayDialog", "Mute"));
        menu->addSeparator();
        QAction* const remove = menu->addAction(translate("Mix", "Delete"));
        // run() has deleted the menu when it returns, and its actions may be gone with it. The
        // pointers may be compared below but not dereferenced. A dismissed menu gives null, which
        // matches no entry.
        QAction* const chosen = run(menu, menuButton);
        // The dialogs run after the menu is gone, each with its own loop.
        if (chosen == open)
            openActionTriggered();
        else if (chosen == save)
            saveActionTriggered();
        else if (chosen == mute)
            toggleMuteModeRequested();
        else if (chosen == remove)
            removeRequested();
    }

    void removeMenuButtonClicked()
    {
        QPointer<ui::controls::menu::Menu> menu = new ui::controls::menu::Menu(owner);
        QAction* const all = menu->addAction(translate("AudioTab", "Remove All"));
        QAction* const selected = menu->addAction(translate("AudioTab", "Remove Selected"));
        // With no rows there is nothing to remove, so both entries are shown disabled.
        all->setEnabled(!playlist->empty());
        selected->setEnabled(!playlist->empty());
        QAction* const chosen = run(menu, removeButton);
        if (chosen == all)
            playlist->removeAllItems();
        else if (chosen == selected)
            playlist->removeFocusedItems();
    }

    // Runs the menu at the button's top-left corner; the entry taken, null when none was.
    static QAction* run(QPointer<ui::controls::menu::Menu> menu, QWidget* button)
    {
        QAction* chosen = nullptr;
        // The lambda writes to a local of this function. That holds because exec() returns only
        // after the menu has closed, and the connection goes with the menu, its context.
        connect(menu, &ui::controls::menu::Menu::triggered, menu, [&chosen](QAction* action) { chosen = action; });
        menu->exec(button->mapToGlobal(QPoint(0, 0)));
        // The menu is a child of the panel and could be destroyed while its loop runs. The
        // QPointer is null then, and deleting null does nothing.
        delete menu.data();
        return chosen;
    }

    // An empty path means that the dialog was cancelled. The result of the loading is not used,
    // since the list reports a failure to the user itself; saving works the same way.
    void openActionTriggered()
    {
        QString const path = Playlist::showLoadDialog(owner);
        if (!path.isEmpty())
            playlist->loadFromFile(path);
    }

    void saveActionTriggered()
    {
        QString const path = Playlist::showSaveDialog(owner);
        if (!path.isEmpty())
            playlist->saveToFile(path);
    }

    void toggleMuteModeRequested()
    {
        // Asks the player again rather than using the value the menu was labelled with, since that
        // may have changed while the menu was open.
        if (player)
            player->setMuted(!player->isMuted());
    }

    void removeRequested()
    {
        // Goes straight to the player and concerns its playlist as a whole, while "Remove All" in
        // the other menu goes through the list widget.
        if (player)
            player->deletePlaylist();
    }

    void onThemeChanged()
    {
        auto const theme = ui::common::currentTheme();
        // Without a theme the present colours and font stay.
        if (!theme)
            return;
        // All three blocks get the same colour, and the list was created with its light background
        // to match, so that the panel looks like one surface.
        for (ui::controls::SimpleColoredWidget* const block : {header, equalizerBlock, filler})
            block->setColor(theme->backgroundLight());
        title->setTextColor(theme->text().hover(0));
        QFont font = theme->titleFont();
        font.setPixelSize(12_dpy);
        font.setWeight(57);
        title->setFont(font);
    }

    // The panel that owns this object; it serves as parent for the menus and the dialogs.
    PlaylistSettings* const owner;
    // A plain pointer, unlike player: the back button uses it at each click, so the facades must
    // still exist then.
    core::facade::Facades* const core;
    // Guarded: the panel may outlive a facade in a test that takes its engine down first.
    QPointer<core::facade::AudioPlayer> const player;

    // The widgets below belong to the panel through their Qt parents, and these pointers own
    // nothing. The constructor sets all of them, so later code uses them without a check.
    ui::controls::SimpleColoredWidget* header = nullptr;
    ui::tools::common::BackButton* backButton = nullptr;
    ui::controls::PlainText* title = nullptr;
    ui::controls::IconedButton* menuButton = nullptr;
    ui::controls::IconedButton* removeButton = nullptr;
    ui::controls::FlatButton* previousButton = nullptr;
    ui::controls::FlatButton* playButton = nullptr;
    ui::controls::FlatButton* nextButton = nullptr;
    ui::controls::FlatButton* repeatButton = nullptr;
    ui::controls::FlatButton* shuffleButton = nullptr;
    Playlist* playlist = nullptr;
    ui::controls::SimpleColoredWidget* equalizerBlock = nullptr;
    SoundEffectSelector* selector = nullptr;
    // The presets' names by type, "Normal" (0) left out: it stands for no equaliser.
    std::map<int, QString> equalizerNames;
    ui::controls::SimpleColoredWidget* filler = nullptr;
    ui::containers::scrolling::ScrollArea* scrollArea = nullptr;
};

PlaylistSettings::PlaylistSettings(core::facade::Facades* core, QWidget* parent)
    : QWidget(nullptr), d(std::make_unique<Impl>(this, core))
{
    setObjectName(QStringLiteral("audioPlaylistSettings"));
    // Built without a parent; the parent comes last.
    setParent(parent);
}

// Impl is complete only in this file, so the destructor has to be defined here. Impl is freed
// before QWidget deletes the children, so its connections are gone by the time the buttons and the
// selector are destroyed.
PlaylistSettings::~PlaylistSettings() = default;

void PlaylistSettings::changeEvent(QEvent* event)
{
    // Only a language change needs work here; the base class still gets every event.
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    QWidget::changeEvent(event);
}

} // namespace ui::tools::audio

#include "moc_playlist_settings.cpp"
