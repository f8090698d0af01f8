#include "ui/video/playlist/load_save_playlist_dialog.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/player/playlist.h"
#include "ui/dialogs/warning_dialog.h"
#include "ui/helpers/file_dialog.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

namespace ui::video::playlist {

namespace {

QString const filter = QStringLiteral("Playlist (*.mpl4)");

// The user chose the file and expects it to be used: a failure is told, not only logged.
void warn(QString const& title, QString const& path, QString const& reason)
{
    VZ_LOG(P7::Warning, vz::log::Channel::Ui) << title << " '" << path << "': " << reason;
    QString const text =
        QStringLiteral("%1<br><br>%2").arg(QDir::toNativeSeparators(path).toHtmlEscaped(), reason.toHtmlEscaped());
    ui::dialogs::WarningDialog dialog(title, text);
    dialog.showDialog(-1);
}

// Reads the file whole and only then hands it to the playlist, which takes it only when all of it reads. Empty on
// success, else why the file was not taken.
QString load(QString const& path, core::video::player::PlayList& playlist)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    QDataStream stream(&file);
    return playlist.deserialize(stream);
}

// Writes beside the target and puts the new file in its place only once all of it is written, so that a failed
// save leaves an earlier file of that name whole.
QString save(QString const& path, core::video::player::PlayList const& playlist)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QDataStream stream(&file);
    playlist.serialize(stream);
    if (stream.status() != QDataStream::Ok) {
        file.cancelWriting();
        return QCoreApplication::translate("PlayListMenu", "The playlist could not be written.");
    }
    if (!file.commit())
        return file.errorString();
    return QString();
}

} // namespace

bool LoadSavePlaylistDialog::execLoad(QSharedPointer<core::video::player::PlayList> playlist)
{
    QString const path =
        ui::helpers::openFileDialog(ui::helpers::FileKind::Playlists, filter, nullptr, ui::helpers::Remember::WhenTold);
    if (path.isEmpty())
        return false;
    QString const error = playlist ? load(path, *playlist) : QString();
    if (!error.isEmpty()) {
        warn(QCoreApplication::translate("PlayListMenu", "The playlist could not be opened"), path, error);
        return true;
    }
    ui::helpers::rememberFolderOf(ui::helpers::FileKind::Playlists, path);
    return true;
}

bool LoadSavePlaylistDialog::execSave(QSharedPointer<core::video::player::PlayList> playlist)
{
    QString const path =
        ui::helpers::saveFileDialog(ui::helpers::FileKind::Playlists, filter, nullptr, ui::helpers::Remember::WhenTold);
    if (path.isEmpty())
        return false;
    QString const error = playlist ? save(path, *playlist) : QString();
    if (!error.isEmpty()) {
        warn(QCoreApplication::translate("PlayListMenu", "The playlist could not be saved"), path, error);
        return true;
    }
    ui::helpers::rememberFolderOf(ui::helpers::FileKind::Playlists, path);
    return true;
}

} // namespace ui::video::playlist
