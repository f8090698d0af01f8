#include "ui/common/theme/theme_icons.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace ui::common::theme {

namespace {

QString const iconTablePath = QStringLiteral(":/themes/icons.json");

// A string serves all four visual states. In an object the missing states borrow from the nearest one defined:
// disabled and hover from normal, pressed from hover. Any other value keeps its place with four empty paths, so
// that the states after it keep their ids.
IconStatePaths statePaths(QJsonValue const& element)
{
    IconStatePaths paths;
    if (element.isString()) {
        QString const path = element.toString();
        paths = {path, path, path, path};
    } else if (element.isObject()) {
        QJsonObject const object = element.toObject();
        paths.normal = object.value(QLatin1String("normal")).toString();
        paths.hover = object.value(QLatin1String("hover")).toString();
        paths.pressed = object.value(QLatin1String("pressed")).toString();
        paths.disabled = object.value(QLatin1String("disabled")).toString();
        if (paths.disabled.isEmpty())
            paths.disabled = paths.normal;
        if (paths.hover.isEmpty())
            paths.hover = paths.normal;
        if (paths.pressed.isEmpty())
            paths.pressed = paths.hover;
    }
    return paths;
}

} // namespace

ThemeIcons::ThemeIcons()
{
    QFile file(iconTablePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QByteArray const contents = file.readAll();
    file.close();

    QJsonObject const icons = QJsonDocument::fromJson(contents).object().value(QLatin1String("icons")).toObject();
    for (auto it = icons.begin(); it != icons.end(); ++it) {
        QList<IconStatePaths> states;
        for (QJsonValue const element : it.value().toArray())
            states.append(statePaths(element));
        m_icons.insert(it.key(), states);
    }
}

QList<IconStatePaths> ThemeIcons::iconPaths(QString const& key) const
{
    return m_icons.value(key);
}

} // namespace ui::common::theme
