#include "ui/tools/audio/playlist.h"

#include "core/facade/audio_player.h"
#include "core/facade/facades.h"
#include "libcore/log/log_wrapper.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/drag_and_drop/container.h"
#include "ui/containers/drag_and_drop/dragable_simple_wrapper.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/dialogs/warning_dialog.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/file_dialog.h"
#include "ui/helpers/file_filters.h"
#include "ui/tools/audio/new_url_dialog.h"
#include "ui/tools/audio/playlist_item.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLayout>
#include <QPointer>
#include <QSaveFile>
#include <QVBoxLayout>
#include <QVector>

#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace ui::tools::audio {

namespace {

// What a user's gesture sets off in the engine or in a dialog must not escape the event handler that started it.
template <class F> void guarded(char const* what, F&& work)
{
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

// The user chose the file and expects it to be used: a failure is told, not only logged.
void warn(QString const& title, QString const& path, QString const& reason)
{
    VZ_LOG(P7::Warning, vz::log::Channel::Ui) << title << " '" << path << "': " << reason;
    QString const text =
        QStringLiteral("%1<br><br>%2").arg(QDir::toNativeSeparators(path).toHtmlEscaped(), reason.toHtmlEscaped());
    ui::dialogs::WarningDialog dialog(title, text);
    dialog.showDialog(-1);
}

// Read whole but never more than a list may be: a larger file is refused before it fills the memory.
QString readList(QString const& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    qint64 const limit = core::facade::AudioPlayer::kMaxPlaylistFileBytes;
    bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    if (bytes.size() > limit)
        return translate("AudioPlaylist", "The file is too large for a playlist.");
    return QString();
}

// Written beside the target and put in its place only once all of it is written, so that a failed save leaves an
// earlier file of that name whole.
QString writeList(QString const& path, QByteArray const& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        QString const reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return QString();
}

} // namespace

class Playlist::Impl : public QObject
{
public:
    struct Row
    {
        QPointer<PlaylistItem> widget;
        int slotId = -1;
    };

    Impl(Playlist* owner, core::facade::Facades* core, BackgroundStyle style)
        : owner(owner), core(core), player(core ? &core->audioPlayer() : nullptr), style(style)
    {
        container = new ui::containers::drag_and_drop::Container(owner);
        container->setObjectName(QStringLiteral("audioPlaylistRows"));
        container->setContentsMargins(0, 0, 0, 0);
        container->setItemSpacing(0);
        // A drop asks; the rows move when the player's list reports the move.
        container->setAutoOrderMode(false);
        connect(container, &ui::containers::drag_and_drop::Container::wantToChangePosition, this,
                [this](int slotId, int oldPosition, int newPosition) {
                    guarded("moving an audio item", [&] { moveRequested(slotId, oldPosition, newPosition); });
                });

        addButton = new ui::controls::FlatButton(QStringLiteral("common_add_plus"), 8_dpx,
                                                 translate("AudioTab", "Add Audio File"), nullptr,
                                                 ui::controls::FlatButton::Custom);
        addButton->setObjectName(QStringLiteral("audioPlaylistAdd"));
        addButton->setEnabledBorder(false);
        addButton->setEnabledBackground(false);
        connect(addButton, &ui::controls::BaseButton::clicked, this,
                [this] { guarded("the add menu", [this] { addButtonClicked(); }); });
        addBar = new QWidget(owner);
        addBar->setObjectName(QStringLiteral("audioPlaylistAddBar"));
        auto* const addLayout = new QHBoxLayout(addBar);
        addLayout->setContentsMargins(40_dpx, 8_dpy, 16_dpx, 8_dpy);
        addLayout->setAlignment(Qt::AlignVCenter);
        addLayout->addWidget(addButton, 0, Qt::AlignLeft);
        addBar->setFixedHeight(32_dpy);
        addBar->setAutoFillBackground(true);

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(container);
        layout->addWidget(addBar);

        syncRows();

        if (player) {
            // The facade reports from the event loop, after the engine's call returned.
            connect(player, &core::facade::AudioPlayer::itemAdded, this, [this] { syncRows(); });
            connect(player, &core::facade::AudioPlayer::itemRemoved, this, [this] { syncRows(); });
            connect(player, &core::facade::AudioPlayer::itemMoved, this, [this] { syncRows(); });
            connect(player, &core::facade::AudioPlayer::playlistReset, this, [this] { syncRows(); });
            connect(player, &core::facade::AudioPlayer::activeItemChanged, this, [this] { itemActivated(); });
        }
        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { onThemeChanged(); });
        onThemeChanged();
    }

    QVector<core::facade::AudioPlaylistItem> items() const
    {
        return player ? player->items() : QVector<core::facade::AudioPlaylistItem>();
    }

    // The rows become those of the list: rows of items gone are dropped, new rows go after the others, and then
    // every row takes its item's place.
    void syncRows()
    {
        QVector<core::facade::AudioPlaylistItem> const listed = items();
        std::set<int> ids;
        for (core::facade::AudioPlaylistItem const& item : listed)
            ids.insert(item.id);
        bool counted = false;
        for (auto found = rows.begin(); found != rows.end();) {
            if (ids.count(found->first)) {
                ++found;
                continue;
            }
            QPointer<PlaylistItem> const row = found->second.widget;
            placed.removeAll(found->second.slotId);
            found = rows.erase(found);
            // The container lets the wrapper go with its row.
            if (row) {
                row->setParent(nullptr);
                delete row.data();
            }
            counted = true;
        }
        for (core::facade::AudioPlaylistItem const& item : listed) {
            if (rows.count(item.id))
                continue;
            makeRow(item);
            counted = true;
        }
        QVector<int> order;
        order.reserve(listed.size());
        for (core::facade::AudioPlaylistItem const& item : listed)
            order.push_back(rows[item.id].slotId);
        if (order != placed)
            container->setDragableOrder(order);
        placed = order;
        refreshSelection();
        if (counted)
            emit owner->countChanged();
    }

    void makeRow(core::facade::AudioPlaylistItem const& item)
    {
        int const id = item.id;
        auto* const row = new PlaylistItem(id, core, item.title);
        row->setAutoFillBackground(true);
        paintRow(row);
        auto* const wrapper = new ui::containers::drag_and_drop::DragableSimpleWrapper(row, owner);
        connect(
            row, &PlaylistItem::dragByMouse, wrapper, [wrapper] { wrapper->needDrag(); }, Qt::QueuedConnection);
        connect(row, &PlaylistItem::doubleClicked, this, [this, id] {
            guarded("playing an audio item", [&] {
                if (player)
                    player->playItem(id);
            });
        });
        connect(row, &PlaylistItem::removeButtonClicked, this, [this, id] {
            guarded("removing an audio item", [&] {
                if (player)
                    player->removeItem(id);
            });
        });
        int const slotId = container->addDragable(wrapper);
        rows[id] = Row{row, slotId};
        placed.push_back(slotId);
    }

    void refreshSelection()
    {
        int const active = player ? player->activeItem() : -1;
        for (auto const& [id, row] : rows)
            if (row.widget)
                row.widget->setSelected(id == active);
        if (container->layout())
            container->layout()->invalidate();
        container->updateInsideGeometry();
    }

    void itemActivated()
    {
        refreshSelection();
        int const active = player ? player->activeItem() : -1;
        for (auto const& [id, row] : rows)
            if (row.widget)
                row.widget->setItemFocused(id == active);
        if (container->layout())
            container->layout()->invalidate();
    }

    // Positions count in the container's present order, which the rows keep equal to the list's.
    void moveRequested(int, int oldPosition, int newPosition)
    {
        QVector<core::facade::AudioPlaylistItem> const listed = items();
        if (!player || oldPosition < 0 || oldPosition >= listed.size())
            return;
        player->moveItem(listed[oldPosition].id, newPosition);
    }

    void addButtonClicked()
    {
        QPointer<ui::controls::menu::Menu> menu = new ui::controls::menu::Menu(owner);
        ui::controls::menu::TextAction* const files = menu->addAction(translate("Mix", "Files"));
        ui::controls::menu::TextAction* const folder = menu->addAction(translate("Mix", "Folder"));
        ui::controls::menu::TextAction* const link = menu->addAction(translate("AudioTab", "URL"));
        QAction* chosen = nullptr;
        connect(menu, &ui::controls::menu::Menu::triggered, this, [&chosen](QAction* action) { chosen = action; });
        QPointer<ui::controls::FlatButton> const button = addButton;
        menu->exec(button->mapToGlobal(ui::helpers::considerDpi(QPoint(0, -2))));
        delete menu.data();
        // The dialogs run after the menu is gone, each with its own loop.
        if (chosen == files)
            addFiles();
        else if (chosen == folder)
            addFolder();
        else if (chosen == link)
            addLink();
    }

    void addFiles()
    {
        QStringList const paths =
            ui::helpers::openFilesDialog(ui::helpers::FileKind::Audio, ui::helpers::openAudioFilesFilter(), owner);
        if (paths.isEmpty() || !player)
            return;
        player->addFiles(paths);
    }

    void addFolder()
    {
        QString const folder = ui::helpers::openFolderDialog(ui::helpers::FileKind::Audio, owner);
        if (folder.isEmpty() || !player)
            return;
        std::optional<QString> const first = firstAdded([&] { player->addFolder(folder); });
        // The folder of the first file taken: a folder without files leaves the folder remembered before.
        if (first)
            ui::helpers::rememberFolderOf(ui::helpers::FileKind::Audio, *first);
    }

    // The location of the first item the step appended, if any.
    std::optional<QString> firstAdded(std::function<void()> const& step)
    {
        int const before = player->count();
        step();
        QVector<core::facade::AudioPlaylistItem> const after = player->items();
        if (after.size() <= before)
            return std::nullopt;
        return after[before].location;
    }

    void addLink()
    {
        if (!player)
            return;
        NewUrlDialog dialog(player, owner);
        dialog.exec();
    }

    QColor rowColour() const
    {
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return Qt::transparent;
        switch (style) {
        case ControlsBackground:
            return theme->controls().disabled(0);
        case LightBackground:
            return theme->backgroundLight();
        }
        return Qt::transparent;
    }

    void paintRow(QWidget* widget) const
    {
        QPalette palette = widget->palette();
        palette.setBrush(QPalette::All, QPalette::Window, rowColour());
        widget->setPalette(palette);
    }

    void onThemeChanged()
    {
        paintRow(addBar);
        for (auto const& [id, row] : rows)
            if (row.widget)
                paintRow(row.widget);
        if (auto const theme = ui::common::currentTheme())
            addButton->setTextColors(theme->text());
    }

    Playlist* const owner;
    core::facade::Facades* const core;
    // Guarded: the list may outlive a facade in a test that takes its engine down first.
    QPointer<core::facade::AudioPlayer> const player;
    BackgroundStyle const style;
    std::map<int, Row> rows;
    // The rows' slots in the container's order, as the list last left it.
    QVector<int> placed;
    ui::containers::drag_and_drop::Container* container = nullptr;
    ui::controls::FlatButton* addButton = nullptr;
    QWidget* addBar = nullptr;
};

Playlist::Playlist(core::facade::Facades* core, BackgroundStyle style, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, core, style))
{}

Playlist::~Playlist() = default;

void Playlist::removeFocusedItems()
{
    if (!d->player)
        return;
    QVector<int> focused;
    for (auto const& [id, row] : d->rows)
        if (row.widget && row.widget->isFocusedItem())
            focused.append(id);
    d->player->removeItems(focused);
}

void Playlist::removeAllItems()
{
    if (d->player)
        d->player->removeAll();
}

bool Playlist::empty() const
{
    return d->rows.empty();
}

bool Playlist::loadFromFile(QString const& path)
{
    QString const title = translate("AudioPlaylist", "The playlist could not be opened");
    QByteArray bytes;
    QString reason = readList(path, bytes);
    if (reason.isEmpty())
        reason = d->player ? d->player->loadPlaylist(bytes) : translate("AudioPlaylist", "There is no audio player.");
    if (!reason.isEmpty()) {
        warn(title, path, reason);
        return false;
    }
    return true;
}

bool Playlist::saveToFile(QString const& path)
{
    QString const title = translate("AudioPlaylist", "The playlist could not be saved");
    QString const reason = d->player ? writeList(path, d->player->playlistText())
                                     : translate("AudioPlaylist", "There is no audio player.");
    if (!reason.isEmpty()) {
        warn(title, path, reason);
        return false;
    }
    return true;
}

void Playlist::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->addButton->setText(translate("AudioTab", "Add Audio File"));
    QWidget::changeEvent(event);
}

QString Playlist::showLoadDialog(QWidget* parent)
{
    return ui::helpers::openFileDialog(ui::helpers::FileKind::Audio, ui::helpers::openAudioPLaylistFilter(), parent);
}

QString Playlist::showSaveDialog(QWidget* parent)
{
    return ui::helpers::saveFileDialog(ui::helpers::FileKind::Audio, ui::helpers::openAudioPLaylistFilter(), parent);
}

} // namespace ui::tools::audio

#include "moc_playlist.cpp"
