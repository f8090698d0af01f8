/*
 * Runs the file and folder dialogs and keeps the last folder of each kind in the settings. The
 * functions that take a kind go through run(), which starts in the stored folder and, if told to,
 * stores the new one after acceptance. The two that take a start path go through runAt(), which
 * neither reads nor writes the settings. Both paths choose between the desktop's dialog and Qt's
 * own one in the theme's colours by the same test, and both block until the dialog is closed.
 */
#include "ui/helpers/file_dialog.h"

#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPalette>
#include <QSettings>

namespace ui::helpers {

namespace {

QString startFolder(FileKind kind)
{
    // A key never written gives an empty string, which leads to the home folder below.
    QString const stored = QSettings().value(folderKeyOf(kind)).toString();
    // A folder removed or unmounted since would open the dialog somewhere the user did not choose.
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        return stored;
    return QDir::homePath();
}

// Qt's own dialog in the colours of the program's theme, as the program's own windows are; without a theme (a tool
// that has no interface application) Qt's default colours stay.
void applyTheme(QFileDialog& dialog)
{
    std::shared_ptr<common::theme::Theme> const theme = common::currentTheme();
    if (!theme)
        return;
    common::ColorTable const text = theme->text();
    QPalette palette = dialog.palette();
    // Active and inactive get the same colours, so the dialog does not change its look when it
    // loses the focus.
    for (QPalette::ColorGroup const group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, theme->backgroundMiddle());
        palette.setColor(group, QPalette::Base, theme->backgroundDark());
        palette.setColor(group, QPalette::AlternateBase, theme->backgroundMiddle());
        palette.setColor(group, QPalette::Button, theme->backgroundLight());
        palette.setColor(group, QPalette::ToolTipBase, theme->backgroundLight());
        for (QPalette::ColorRole const role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
            palette.setColor(group, role, text.normal(0));
        palette.setColor(group, QPalette::PlaceholderText, text.disabled(0));
        palette.setColor(group, QPalette::Highlight, theme->accent().normal(0));
        palette.setColor(group, QPalette::HighlightedText, text.pressed(0));
    }
    // The disabled group is set apart because its texts take the disabled colour. Roles not named
    // for it, such as Highlight, keep what the dialog's palette had.
    for (QPalette::ColorRole const role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, text.disabled(0));
    palette.setColor(QPalette::Disabled, QPalette::Window, theme->backgroundMiddle());
    palette.setColor(QPalette::Disabled, QPalette::Base, theme->backgroundDark());
    palette.setColor(QPalette::Disabled, QPalette::Button, theme->backgroundLight());
    // The colours were set on a copy of the palette; they reach the dialog only here.
    dialog.setPalette(palette);
}

QStringList run(FileKind kind, QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode, QString const& filter,
                QWidget* parent, Remember remember)
{
    QFileDialog dialog(parent, QString(), startFolder(kind), filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(fileMode);
    if (fileMode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // The theme's palette goes only with Qt's own dialog, and both settings have to be in place
    // before exec() shows it.
    if (!desktopDialogConfigured()) {
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        applyTheme(dialog);
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    QStringList const paths = dialog.selectedFiles();
    // With WhenTold the stored folder stays as it was until the caller passes the path to
    // rememberFolderOf().
    if (!paths.isEmpty() && remember == Remember::OnAccept)
        rememberFolderOf(kind, paths.front());
    return paths;
}

} // namespace

QString folderKeyOf(FileKind kind)
{
    // Without a default label a compiler can warn about a kind that has no case. The return after
    // the switch serves values outside the enumeration.
    switch (kind) {
    case FileKind::Media:
        return QStringLiteral("ui/open_media_folder");
    case FileKind::Presentations:
        return QStringLiteral("ui/open_presentation_detection");
    case FileKind::Pdf:
        return QStringLiteral("ui/open_pdf_folder");
    case FileKind::Playlists:
        return QStringLiteral("ui/open_playlist_folder");
    case FileKind::Projects:
        return QStringLiteral("ui/open_project_folder");
    case FileKind::Audio:
        return QStringLiteral("ui/open_audio_folder");
    case FileKind::VirtualBackgrounds:
        return QStringLiteral("virtual_background");
    }
    return QStringLiteral("ui/open_other_folder");
}

QStringList openFilesDialog(FileKind kind, QString const& filter, QWidget* parent)
{
    return run(kind, QFileDialog::AcceptOpen, QFileDialog::ExistingFiles, filter, parent, Remember::OnAccept);
}

QString openFileDialog(FileKind kind, QString const& filter, QWidget* parent, Remember remember)
{
    QStringList const paths = run(kind, QFileDialog::AcceptOpen, QFileDialog::ExistingFile, filter, parent, remember);
    return paths.isEmpty() ? QString() : paths.front();
}

QString saveFileDialog(FileKind kind, QString const& filter, QWidget* parent, Remember remember)
{
    // AnyFile lets the user type the name of a file that does not exist yet.
    QStringList const paths = run(kind, QFileDialog::AcceptSave, QFileDialog::AnyFile, filter, parent, remember);
    return paths.isEmpty() ? QString() : paths.front();
}

QString openFolderDialog(FileKind kind, QWidget* parent)
{
    // Accepting a folder stores nothing by itself; that takes a call of rememberFolderOf().
    QStringList const paths =
        run(kind, QFileDialog::AcceptOpen, QFileDialog::Directory, QString(), parent, Remember::WhenTold);
    return paths.isEmpty() ? QString() : paths.front();
}

void rememberFolderOf(FileKind kind, QString const& path)
{
    QSettings settings;
    // The last part of the path is cut off: "/a/b/clip.mp4" stores "/a/b". A folder is treated the
    // same way, so "/a/b" stores "/a", while "/a/b/" stores "/a/b".
    settings.setValue(folderKeyOf(kind), QFileInfo(path).absolutePath());
    // On disk now: a program that ends without a clean exit keeps the folder all the same.
    settings.sync();
}

bool desktopDialogConfigured()
{
    // A variable holding only blanks counts as unset. Any other value is enough; whether Qt can
    // load a theme of that name is not tested here.
    return !qEnvironmentVariable("QT_QPA_PLATFORMTHEME").trimmed().isEmpty();
}

namespace {

QString runAt(QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode, QString const& caption,
              QString const& start, QString const& filter)
{
    QFileDialog dialog(nullptr, caption, start, filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(fileMode);
    if (!desktopDialogConfigured()) {
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        applyTheme(dialog);
    }
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    QStringList const paths = dialog.selectedFiles();
    return paths.isEmpty() ? QString() : paths.front();
}

} // namespace

QString openFileDialogAt(QString const& caption, QString const& start, QString const& filter)
{
    return runAt(QFileDialog::AcceptOpen, QFileDialog::ExistingFile, caption, start, filter);
}

QString saveFileDialogAt(QString const& caption, QString const& start, QString const& filter)
{
    return runAt(QFileDialog::AcceptSave, QFileDialog::AnyFile, caption, start, filter);
}

} // namespace ui::helpers
