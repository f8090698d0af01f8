#pragma once

#include <QList>
#include <QMap>
#include <QString>

namespace ui::common::theme {

// The files of one logical state of a themed icon, one per visual state, relative to the icon folder.
struct IconStatePaths
{
    QString normal;
    QString hover;
    QString pressed;
    QString disabled;
};

// The icon table of the themes (":/themes/icons.json"): for every icon key, the files of its logical states in
// order, entry i serving the State of id i. Copies share their data.
class ThemeIcons
{
public:
    // Reads the table. A missing or unreadable table leaves it empty, so that every key is unknown.
    ThemeIcons();

    // Empty for an unknown key.
    QList<IconStatePaths> iconPaths(QString const& key) const;

private:
    QMap<QString, QList<IconStatePaths>> m_icons;
};

} // namespace ui::common::theme
