#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace ui::helpers {

// What the user picks a file for. Each kind remembers the folder of its own last choice.
enum class FileKind
{
    // Pictures and movies, which the sources menu opens in one dialog.
    Media,
    Presentations,
    Pdf,
    Playlists,
    Projects,
    // Audio files and folders for the background music, and its list files.
    Audio,
    // Pictures and movies the user adds to the virtual backgrounds' library.
    VirtualBackgrounds,
};

// The settings key (in the program's QSettings, beside the window's geometry) under which the kind's folder is kept.
// The keys are those the folders were always kept under, so that a folder remembered before is still found.
QString folderKeyOf(FileKind kind);

// When the folder of a chosen file is remembered: as soon as the dialog is accepted, or only once the caller has
// used the file and says so (a file that could not be read or written leaves the folder remembered before).
enum class Remember
{
    OnAccept,
    WhenTold,
};

// Every file dialog of the program goes through these. The dialog starts in the folder last chosen for the kind (the
// home folder at first, or when that folder is gone) and remembers the folder of the (first) file chosen; a
// cancelled dialog returns nothing and remembers nothing.
QStringList openFilesDialog(FileKind kind, QString const& filter, QWidget* parent);
QString openFileDialog(FileKind kind, QString const& filter, QWidget* parent, Remember remember = Remember::OnAccept);
QString saveFileDialog(FileKind kind, QString const& filter, QWidget* parent, Remember remember = Remember::OnAccept);
// A folder, started and remembered as the file dialogs do; empty when cancelled.
QString openFolderDialog(FileKind kind, QWidget* parent);
// The folder of the path as the kind's last folder, saved at once.
void rememberFolderOf(FileKind kind, QString const& path);

// Whether the desktop's own dialog is asked for: the environment names a platform theme (QT_QPA_PLATFORMTHEME),
// which is where Qt finds the desktop's dialogs. Otherwise Qt's own dialog is shown, in the program's theme.
bool desktopDialogConfigured();

// The same dialogs with a caption, started at a folder or file the caller keeps itself (its own last folder, the
// file proposed so far), without a parent; nothing is remembered here. An empty answer when cancelled.
QString openFileDialogAt(QString const& caption, QString const& start, QString const& filter);
QString saveFileDialogAt(QString const& caption, QString const& start, QString const& filter);

} // namespace ui::helpers
