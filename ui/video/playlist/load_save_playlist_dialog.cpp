#include "ui/video/playlist/load_save_playlist_dialog.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "libcore/log/log_wrapper.h"
#include "ui/dialogs/warning_dialog.h"
#include "ui/helpers/file_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <optional>

namespace ui::video::playlist {

namespace {

QString const filter = QStringLiteral("Playlist (*.mpl4)");
// Far above any list a person makes; a larger file is no playlist and is not read into memory.
qint64 const largestFile = qint64(64) << 20;

// The user chose the file and expects it to be used: a failure is told, not only logged.
void warn(QString const& title, QString const& path, QString const& reason)
{
    VZ_LOG(P7::Warning, vz::log::Channel::Ui) << title << " '" << path << "': " << reason;
    QString const text =
        QStringLiteral("%1<br><br>%2").arg(QDir::toNativeSeparators(path).toHtmlEscaped(), reason.toHtmlEscaped());
    ui::dialogs::WarningDialog dialog(title, text);
    dialog.showDialog(-1);
}

QString layerGone()
{
    return QCoreApplication::translate("PlayListMenu", "The layer is gone.");
}

// Reads the file whole and only then hands it to the playlist, which takes it only when all of it reads. Empty on
// success, else why the file was not taken.
QString load(QString const& path, core::facade::Facades* core, int layerId)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    if (file.size() > largestFile)
        return QCoreApplication::translate("PlayListMenu", "The file is too large for a playlist.");
    QByteArray const bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    file.close();
    // The file dialog ran its own loop: the layer may have gone meanwhile.
    if (!core)
        return layerGone();
    return core->layers().loadPlaylistFile(layerId, bytes);
}

// Writes beside the target and puts the new file in its place only once all of it is written, so that a failed
// save leaves an earlier file of that name whole.
QString save(QString const& path, core::facade::Facades* core, int layerId)
{
    std::optional<QByteArray> const bytes = core ? core->layers().playlistFile(layerId) : std::nullopt;
    if (!bytes)
        return layerGone();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(*bytes) != bytes->size()) {
        file.cancelWriting();
        return QCoreApplication::translate("PlayListMenu", "The playlist could not be written.");
    }
    if (!file.commit())
        return file.errorString();
    return QString();
}

} // namespace

bool LoadSavePlaylistDialog::execLoad(core::facade::Facades* core, int layerId)
{
    QString const path =
        ui::helpers::openFileDialog(ui::helpers::FileKind::Playlists, filter, nullptr, ui::helpers::Remember::WhenTold);
    if (path.isEmpty())
        return false;
    QString const error = load(path, core, layerId);
    if (!error.isEmpty()) {
        warn(QCoreApplication::translate("PlayListMenu", "The playlist could not be opened"), path, error);
        return true;
    }
    ui::helpers::rememberFolderOf(ui::helpers::FileKind::Playlists, path);
    return true;
}

bool LoadSavePlaylistDialog::execSave(core::facade::Facades* core, int layerId)
{
    QString const path =
        ui::helpers::saveFileDialog(ui::helpers::FileKind::Playlists, filter, nullptr, ui::helpers::Remember::WhenTold);
    if (path.isEmpty())
        return false;
    QString const error = save(path, core, layerId);
    if (!error.isEmpty()) {
        warn(QCoreApplication::translate("PlayListMenu", "The playlist could not be saved"), path, error);
        return true;
    }
    ui::helpers::rememberFolderOf(ui::helpers::FileKind::Playlists, path);
    return true;
}

} // namespace ui::video::playlist
