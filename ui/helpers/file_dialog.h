#pragma once

#include <QStringList>

class QWidget;

namespace ui::helpers {

// The open-file dialog for several files, starting in the folder last chosen under the settings key (the home
// folder at first) and remembering the folder of the first file chosen. Empty when cancelled, which remembers
// nothing.
QStringList openFileDialog(QString const& settingsKey, QString const& filter, QWidget* parent);

} // namespace ui::helpers
