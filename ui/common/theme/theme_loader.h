#pragma once

#include "ui/common/theme/theme.h"

#include <QColor>
#include <QMap>
#include <QString>

#include <memory>

namespace ui::common::theme {

// Reads one theme file: its names, its 40 colour keys and its three fonts.
class ThemeLoader
{
public:
    explicit ThemeLoader(QString const& path);
    ~ThemeLoader();

    ThemeLoader(ThemeLoader const&) = delete;
    ThemeLoader& operator=(ThemeLoader const&) = delete;

    // False, leaving the loader empty, when no file is at the path or when the file cannot be read or is not a
    // JSON object: such a theme would paint every colour invalid and be saved as the user's choice. A JSON object
    // that lacks members loads, with invalid colours and default fonts for what it lacks.
    bool load();

    QString name() const;
    QString friendlyName() const;
    // Every one of the 40 colour keys, valid or not.
    QMap<QString, QColor> colors() const;
    FontTable fonts() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::common::theme
