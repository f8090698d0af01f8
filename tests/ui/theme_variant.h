#pragma once

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace test_support {

// A theme file like a built-in one with some colours changed, so that a switch to it shows in what follows the
// changed colours alone. It is written into the folder under the name, which is also the theme's name; the change
// edits the "colors" object. Returns the file's path.
inline QString writeThemeVariant(QTemporaryDir const& folder, QString const& basePath, QString const& name,
                                 std::function<void(QJsonObject& colors)> const& change)
{
    QFile source(basePath);
    EXPECT_TRUE(source.open(QIODevice::ReadOnly)) << basePath.toStdString();
    QJsonObject root = QJsonDocument::fromJson(source.readAll()).object();
    QJsonObject colors = root.value(QStringLiteral("colors")).toObject();
    change(colors);
    root.insert(QStringLiteral("colors"), colors);
    root.insert(QStringLiteral("name"), name);
    QString const path = folder.filePath(name + QStringLiteral(".json"));
    QFile target(path);
    EXPECT_TRUE(target.open(QIODevice::WriteOnly)) << path.toStdString();
    target.write(QJsonDocument(root).toJson());
    return path;
}

} // namespace test_support
