#include "ui/video/playlist/menu.h"

#include "core/core/core.h"
#include "core/facade/facades.h"
#include "libcore/misc/colors.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/youtube_info.h"
#include "ui/application.h"
#include "ui/common/source_menu/opener_ids.h"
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
#include <chrono>
#include <cstdint>
#include <vector>

namespace ui::video::playlist {

namespace {

namespace info = core::video::source::info;

QString const colorStrip = QStringLiteral(":images/common/source_menu/blank_colors");
std::vector<std::int64_t> const durationChoices{3, 5, 10, 30, 60, 120, 300};
int const customMinimum = 1;
int const customMaximum = 9999;

QString translate(char const* context, char const* text)
{
    return QCoreApplication::translate(context, text);
}

QString durationText(std::int64_t seconds)
{
    if (seconds <= 59)
        return QString::number(seconds) + translate("Mix", "s");
    return QString::number(seconds / 60) + translate("Mix", "m");
}

core::video::box::ICollection* boxCollection()
{
    Application const* const application = app();
    core::facade::Facades* const root = application ? application->core() : nullptr;
    core::video::ICore* const video = root ? root->videoCore() : nullptr;
    return video ? video->boxCollection() : nullptr;
}

core::video::ICore* videoCore()
{
    Application const* const application = app();
    core::facade::Facades* const root = application ? application->core() : nullptr;
    return root ? root->videoCore() : nullptr;
}

struct Found
{
    QSharedPointer<core::video::layer::ILayer> layer;
    QSharedPointer<core::video::player::PlayList> playlist;
};

// The first layer, in box order and then layer order, whose playlist lists this very descriptor.
Found findItem(info::Info const* item)
{
    core::video::box::ICollection* const collection = boxCollection();
    if (!collection || !item)
        return {};
    for (std::size_t index = 0; index < collection->count(); ++index) {
        core::video::box::IBox* const box = collection->boxAtIndex(index);
        if (!box)
            continue;
        for (auto const& layer : box->layers()) {
            if (!layer || !layer->player())
                continue;
            auto const playlist = layer->player()->playlist();
            if (!playlist)
                continue;
            for (int const id : playlist->orderedIdentifiers()) {
                if (playlist->item(id).data() == item)
                    return {layer, playlist};
            }
        }
    }
    return {};
}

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

// Receives the entries' signals while the menu is shown.
class Menu::Impl : public QObject
{
public:
    Impl(QSharedPointer<info::Info> info, QWidget* parent) : info(std::move(info)), parent(parent) {}

    void build(ui::controls::menu::Menu& menu)
    {
        Found const found = findItem(info.data());
        if (found.layer) {
            auto* const properties = menu.addAction(translate("VideoWindow", "Properties"));
            connect(properties, &QAction::triggered, this, &Impl::openProperties);
        }
        if (found.playlist) {
            auto* const submenu = menu.addMenu(translate("SettingsDialog", "Items Duration"));
            addDurationChoices(*submenu, found.playlist->commonDuration().count());
            connect(submenu, &ui::controls::menu::Menu::triggered, this, &Impl::setCommonDuration);
        }
        if (info->canChangeDuration()) {
            auto const* const timed = qobject_cast<info::DurationInfo const*>(info.data());
            auto* const submenu = menu.addMenu(translate("PlayListTab", "This Item\u2019s Duration"));
            addDurationChoices(*submenu, timed ? timed->duration().count() : 0);
            connect(submenu, &ui::controls::menu::Menu::triggered, this, &Impl::setItemDuration);
        }
        switch (info->type()) {
        case info::Type::Blank:
            addColors(menu);
            break;
        case info::Type::Image:
        case info::Type::Movie:
            addShowInFolder(menu);
            break;
        case info::Type::Youtube:
            addYoutubeEntries(menu);
            break;
        default:
            break;
        }
    }

    QSharedPointer<info::Info> const info;
    QPointer<QWidget> const parent;

private:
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
        custom->setData(QVariant::fromValue<qlonglong>(0));
        custom->setChecked(!matched);
    }

    void addColors(ui::controls::menu::Menu& menu)
    {
        auto const* const blank = qobject_cast<info::BlankInfo const*>(info.data());
        if (!blank)
            return;
        auto const& colors = core::misc::embedColors();
        int current = 0;
        auto* const submenu = new ui::controls::menu::Menu();
        for (int i = 0; i < colors.size(); ++i) {
            auto* const action = submenu->addAction(colorStrip, i + 1, colors[i].second);
            // Kept on the entry too, where the swatch it shows can be read back.
            action->setIconPath(colorStrip, i + 1);
            action->setData(colors[i].first);
            if (colors[i].first == blank->color())
                current = i + 1;
        }
        menu.addMenu(submenu, colorStrip, current, translate("SourceMenu", "Color Source"))
            ->setIconPath(colorStrip, current);
        connect(submenu, &ui::controls::menu::Menu::triggered, this, &Impl::setColor);
    }

    void addShowInFolder(ui::controls::menu::Menu& menu)
    {
        QString file;
        if (auto const* const image = qobject_cast<info::ImageInfo const*>(info.data()))
            file = image->file();
        else if (auto const* const movie = qobject_cast<info::MovieInfo const*>(info.data()))
            file = movie->file();
        if (file.isEmpty())
            return;
        auto* const action = menu.addAction(translate("PlayListMenu", "Show in folder"));
        action->setData(file);
        connect(action, &QAction::triggered, this, [action] {
            QDir const folder = QFileInfo(action->data().toString()).absoluteDir();
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder.absolutePath()));
        });
    }

    void addYoutubeEntries(ui::controls::menu::Menu& menu)
    {
        auto const* const video = qobject_cast<info::YoutubeInfo const*>(info.data());
        if (!video)
            return;
        auto* const copy = menu.addAction(translate("PlayListMenu", "Copy URL"));
        copy->setData(video->url());
        connect(copy, &QAction::triggered, this,
                [copy] { QGuiApplication::clipboard()->setText(copy->data().toString(), QClipboard::Clipboard); });
        auto* const open = menu.addAction(translate("PlayListMenu", "Open URL"));
        open->setData(video->url());
        connect(open, &QAction::triggered, this, [open] { QDesktopServices::openUrl(QUrl(open->data().toString())); });
    }

    void openProperties()
    {
        Found const found = findItem(info.data());
        ui::Application* const application = ui::app();
        core::facade::Facades* const core = application ? application->core() : nullptr;
        if (!found.layer || !core)
            return;
        ui::dialogs::SourcePropertiesDialog dialog(core, ui::common::layerIdOf(found.layer));
        dialog.showDialog(-1);
    }

    void setCommonDuration(QAction* action)
    {
        std::int64_t seconds = action ? action->data().toLongLong() : 0;
        Found const found = findItem(info.data());
        if (!found.playlist)
            return;
        if (seconds == 0) {
            // An item without a duration of its own (a movie, a web video) starts the dialog at the playlist's.
            auto const* const timed = qobject_cast<info::DurationInfo const*>(info.data());
            std::int64_t const start = timed ? timed->duration().count() : found.playlist->commonDuration().count();
            seconds = askForDuration(clampedToCustomRange(start), translate("SettingsDialog", "Items Duration"));
            // The dialog ran its own loop: the item may have left the playlist meanwhile.
            if (seconds == 0 || !findItem(info.data()).playlist)
                return;
        }
        found.playlist->setCommonDuration(core::video::player::PlayList::Seconds(seconds));
    }

    void setItemDuration(QAction* action)
    {
        auto* const timed = qobject_cast<info::DurationInfo*>(info.data());
        if (!timed)
            return;
        std::int64_t seconds = action ? action->data().toLongLong() : 0;
        if (seconds == 0) {
            seconds = askForDuration(clampedToCustomRange(timed->duration().count()),
                                     translate("SettingsDialog", "Item Duration"));
            if (seconds == 0)
                return;
        }
        timed->setDuration(std::chrono::seconds(seconds));
    }

    void setColor(QAction* action)
    {
        auto* const blank = qobject_cast<info::BlankInfo*>(info.data());
        QColor const color = action ? action->data().value<QColor>() : QColor();
        if (blank && color.isValid())
            blank->setColor(color);
    }
};

Menu::Menu(QSharedPointer<info::Info> info, QWidget* parent) : d(std::make_unique<Impl>(std::move(info), parent)) {}

Menu::~Menu() = default;

void Menu::exec(QPoint const& point)
{
    if (!d->info)
        return;
    ui::controls::menu::Menu menu;
    d->build(menu);
    if (menu.isEmpty())
        return;
    menu.exec(point);
}

} // namespace ui::video::playlist
