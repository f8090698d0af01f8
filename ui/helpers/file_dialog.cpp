#include "ui/helpers/file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

namespace ui::helpers {

QStringList openFileDialog(QString const& settingsKey, QString const& filter, QWidget* parent)
{
    QSettings settings;
    QString const folder = settings.value(settingsKey, QDir::homePath()).toString();
    QStringList const paths = QFileDialog::getOpenFileNames(parent, QString(), folder, filter);
    if (!paths.isEmpty())
        settings.setValue(settingsKey, QFileInfo(paths.front()).absolutePath());
    return paths;
}

} // namespace ui::helpers
