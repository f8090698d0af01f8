/*
 * Builds the context menu of a playlist item and carries out the chosen entry. exec takes a
 * snapshot of the item from the layers facade, build turns it into entries, and the triggered
 * signals lead back to Impl, which holds no item, only the facades pointer and two IDs. Duration
 * and colour entries carry their value in the action's data, where the handlers read it; a
 * duration of 0 stands for the custom entry and leads to a dialog. The folder and address entries
 * work from the text stored with them and do not ask the facade again.
 */
#include "ui/video/playlist/menu.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "libcore/misc/colors.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/dialogs/delay_dialog.h"
#include "ui/dialogs/source_properties_dialog.h"

#include <QAction>
#include <QClipboard>
#include <QColor>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace ui::video::playlist {

namespace {

using Kind = core::video::source::info::Type;

// The one image all colour swatches come from; addColors picks a swatch by number, counting the
// colours from 1.
QString const colorStrip = QStringLiteral(":images/common/source_menu/blank_colors");
// In seconds. 0 must stay out of this list, since the handlers take it for the custom entry.
std::vector<std::int64_t> const durationChoices{3, 5, 10, 30, 60, 120, 300};
// Must stay above 0: askForDuration returns 0 for a cancelled dialog, so an accepted 0 could not
// be told from it.
int const customMinimum = 1;
int const customMaximum = 9999;

QString translate(char const* context, char const* text)
{
    return QCoreApplication::translate(context, text);
}

// 59 reads "59s", 60 reads "1m" and 300 reads "5m". The division drops the remainder, which costs
// the choices above nothing, as those from a minute on are whole minutes; a choice of 90 would
// read "1m" as well.
QString durationText(std::int64_t seconds)
{
    if (seconds <= 59)
        return QString::number(seconds) + translate("Mix", "s");
    return QString::number(seconds / 60) + translate("Mix", "m");
}

// Clamps while the value still has 64 bits, so the cast to int cannot overflow. A stored 0 starts
// the dialog at 1, and 20000 starts it at 9999.
int clampedToCustomRange(std::int64_t seconds)
{
    return static_cast<int>(std::clamp<std::int64_t>(seconds, customMinimum, customMaximum));
}

// The number the delay dialog was accepted with; 0 when it was cancelled.
int askForDuration(int start, QString const& title)
{
    ui::dialogs::DelayDialog dialog(customMinimum, customMaximum, start, title);
    return dialog.showDialog(-1) == 1 ? dialog.currentDelay() : 0;
}

} // namespace

// Receives the entries' signals while the menu is shown. Every entry asks the facade again when chosen: a submenu or
// a dialog runs its own loop, in which the item may leave the playlist or the layer go.
class Menu::Impl : public QObject
{
public:
    Impl(core::facade::Facades* core, int layerId, int itemId) : core(core), layerId(layerId), itemId(itemId) {}

    // Null when the menu was made without facades; item() and the handlers test for that before
    // they use it.
    core::facade::Layers* layers() const { return core ? &core->layers() : nullptr; }

    // Looks the item up anew on each call, so an empty result also tells a handler that the item
    // has gone since the menu was built.
    std::optional<core::facade::PlaylistItem> item() const
    {
        return layers() ? layers()->playlistItem(layerId, itemId) : std::nullopt;
    }

    // Expects an item just read through item(): that proves layers() is not null, which is why it
    // is used unchecked below. The entries reflect the snapshot passed in, not later changes.
    void build(ui::controls::menu::Menu& menu, core::facade::PlaylistItem const& shown)
    {
        auto* const properties = menu.addAction(translate("VideoWindow", "Properties"));
        connect(properties, &QAction::triggered, this, &Impl::openProperties);
        // Without settings for the layer the submenu is left out, and the item's own entries still
        // follow.
        if (std::optional<core::facade::PlaylistSettings> const settings = layers()->playlistSettings(layerId)) {
            auto* const submenu = menu.addMenu(translate("SettingsDialog", "Items Duration"));
            addDurationChoices(*submenu, settings->itemsDurationSeconds);
            connect(submenu, &ui::controls::menu::Menu::triggered, this, &Impl::setCommonDuration);
        }
        // Items that bring their own length, such as a movie, have no duration to set here.
        if (shown.hasOwnDuration) {
            auto* const submenu = menu.addMenu(translate("PlayListTab", "This Item\u2019s Duration"));
            addDurationChoices(*submenu, shown.durationSeconds);
            connect(submenu, &ui::controls::menu::Menu::triggered, this, &Impl::setItemDuration);
        }
        // Kinds not named here get no entries beyond those above.
        switch (shown.kind) {
        case Kind::Blank:
            addColors(menu, shown);
            break;
        case Kind::Image:
        case Kind::Movie:
            addShowInFolder(menu, shown);
            break;
        case Kind::Youtube:
            addYoutubeEntries(menu, shown);
            break;
        default:
            break;
        }
    }

private:
    // Checks the entry equal to the current duration, or the custom one when none is. With 30 the
    // "30s" entry is checked; with 45 no choice matches and "Custom" is checked instead.
    static void addDurationChoices(ui::controls::menu::Menu& submenu, std::int64_t current)
    {
        bool matched = false;
        for (std::int64_t const seconds : durationChoices) {
            auto* const action = submenu.addAction(durationText(seconds));
            action->setCheckable(true);
            action->setData(QVariant::fromValue<qlonglong>(seconds));
            action->setChecked(seconds == current);
            matched = matched || seconds == current;
        }
        auto* const custom = submenu.addAction(translate("Mix", "Custom"));
        custom->setCheckable(true);
        // The 0 sends the handlers to the dialog instead of being stored as a duration.
        custom->setData(QVariant::fromValue<qlonglong>(0));
        custom->setChecked(!matched);
    }

    void addColors(ui::controls::menu::Menu& menu, core::facade::PlaylistItem const& shown)
    {
        auto const& colors = core::misc::embedColors();
        // Stays 0 when the item's colour is none of the embedded ones. A match at i = 2 gives 3,
        // the same number its swatch has in the strip.
        int current = 0;
        auto* const submenu = new ui::controls::menu::Menu();
        for (int i = 0; i < colors.size(); ++i) {
            auto* const action = submenu->addAction(colorStrip, i + 1, colors[i].second);
            // Kept on the entry too, where the swatch it shows can be read back.
            action->setIconPath(colorStrip, i + 1);
            // setColor takes the colour from here, so the position in the submenu does not matter
            // to it.
            action->setData(colors[i].first);
            if (colors[i].first == shown.color)
                current = i + 1;
        }
        // The entry that opens the submenu shows the swatch of the current colour.
        menu.addMenu(submenu, colorStrip, current, translate("SourceMenu", "Color Source"))
            ->setIconPath(colorStrip, current);
        connect(submenu, &ui::controls::menu::Menu::triggered, this, &Impl::setColor);
    }

    static void addShowInFolder(ui::controls::menu::Menu& menu, core::facade::PlaylistItem const& shown)
    {
        // With no path there is no folder to open, so the entry is left out.
        if (shown.file.isEmpty())
            return;
        auto* const action = menu.addAction(translate("PlayListMenu", "Show in folder"));
        action->setData(shown.file);
        // The action is both sender and context, so the connection ends with it and the captured
        // pointer is not used after its life. The path is the one the item had when the menu was
        // built.
        connect(action, &QAction::triggered, action, [action] {
            QDir const folder = QFileInfo(action->data().toString()).absoluteDir();
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder.absolutePath()));
        });
    }

    // For this kind the item's file field holds the web address, so both entries use it as text or
    // URL and not as a local path.
    static void addYoutubeEntries(ui::controls::menu::Menu& menu, core::facade::PlaylistItem const& shown)
    {
        auto* const copy = menu.addAction(translate("PlayListMenu", "Copy URL"));
        copy->setData(shown.file);
        connect(copy, &QAction::triggered, copy,
                [copy] { QGuiApplication::clipboard()->setText(copy->data().toString(), QClipboard::Clipboard); });
        auto* const open = menu.addAction(translate("PlayListMenu", "Open URL"));
        open->setData(shown.file);
        connect(open, &QAction::triggered, open, [open] { QDesktopServices::openUrl(QUrl(open->data().toString())); });
    }

    void openProperties() { showSourceProperties(core, layerId); }

    // Choosing "2m" brings 120 and sets it at once; "Custom" brings 0 and asks first. A missing
    // action counts as "Custom".
    void setCommonDuration(QAction* action)
    {
        std::int64_t seconds = action ? action->data().toLongLong() : 0;
        std::optional<core::facade::PlaylistSettings> const settings =
            layers() ? layers()->playlistSettings(layerId) : std::nullopt;
        // The item is needed even for a fixed choice: once it has left the playlist, nothing is
        // changed.
        std::optional<core::facade::PlaylistItem> const shown = item();
        if (!settings || !shown)
            return;
        if (seconds == 0) {
            // An item without a duration of its own (a movie, a web video) starts the dialog at the playlist's.
            std::int64_t const start = shown->hasOwnDuration ? shown->durationSeconds : settings->itemsDurationSeconds;
            seconds = askForDuration(clampedToCustomRange(start), translate("SettingsDialog", "Items Duration"));
            // The dialog ran its own loop: the item may have left the playlist meanwhile.
            if (seconds == 0 || !item())
                return;
        }
        // layers() is not null here, since the settings and the item could only be read through
        // it.
        layers()->setItemsDuration(layerId, seconds);
    }

    // Changes this item alone. An item that has gone, or no longer has a duration of its own, is
    // left untouched before any dialog opens.
    void setItemDuration(QAction* action)
    {
        std::optional<core::facade::PlaylistItem> const shown = item();
        if (!shown || !shown->hasOwnDuration)
            return;
        std::int64_t seconds = action ? action->data().toLongLong() : 0;
        if (seconds == 0) {
            seconds = askForDuration(clampedToCustomRange(shown->durationSeconds),
                                     translate("SettingsDialog", "Item Duration"));
            if (seconds == 0 || !layers())
                return;
        }
        layers()->setItemDuration(layerId, itemId, seconds);
    }

    // A missing action, or one whose data is no colour, gives an invalid QColor, and the item
    // keeps its colour.
    void setColor(QAction* action)
    {
        QColor const color = action ? action->data().value<QColor>() : QColor();
        if (layers() && color.isValid())
            layers()->setItemColor(layerId, itemId, color);
    }

    // Not owned; the facades have to outlive the showing. The item is kept by ID, so its removal
    // shows up as a failed lookup and not as a dangling pointer.
    core::facade::Facades* const core;
    int const layerId;
    int const itemId;
};

Menu::Menu(core::facade::Facades* core, int layerId, int itemId, QWidget*)
    : d(std::make_unique<Impl>(core, layerId, itemId))
{}

// Defined here because destroying the unique_ptr needs the complete Impl.
Menu::~Menu() = default;

void Menu::exec(QPoint const& point)
{
    std::optional<core::facade::PlaylistItem> const shown = d->item();
    if (!shown)
        return;
    // Local to this call, so the actions and their connections end on return, while the Impl that
    // receives their signals lives on in d.
    ui::controls::menu::Menu menu;
    d->build(menu, *shown);
    if (menu.isEmpty())
        return;
    menu.exec(point);
}

// Takes the layer and not an item, since the dialog is about the whole source. The layer is looked
// up first, so no dialog opens for one that has gone.
void showSourceProperties(core::facade::Facades* core, int layerId)
{
    if (!core || !core->layers().layer(layerId))
        return;
    ui::dialogs::SourcePropertiesDialog dialog(core, layerId);
    dialog.showDialog(-1);
}

} // namespace ui::video::playlist
