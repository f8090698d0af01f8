#pragma once

#include "tests/support/quick_png.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace test_support {

// Pictures of widgets are kept in the build tree for a person to look at; they are not compared. Every test entry
// is told its folder's "pictures" folder in VZ_TEST_PICTURES; a source given no DEFINES of its own stays in the
// unity batches of its program.
inline QString picturesFolder()
{
    return qEnvironmentVariable("VZ_TEST_PICTURES");
}

inline void keepPicture(QImage const& image, QString const& folder, QString const& name)
{
    ASSERT_FALSE(folder.isEmpty()) << "no pictures folder for " << name.toStdString();
    QDir().mkpath(folder);
    EXPECT_TRUE(writeQuickPng(image, folder + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
}

inline void keepPicture(QImage const& image, QString const& name)
{
    keepPicture(image, picturesFolder(), name);
}

// The widget as it paints now, with its own alpha.
inline QImage widgetPicture(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// What the widget and its children paint themselves, on a transparent ground and without the window background.
inline QImage paintedAlone(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

inline void keepWidgetPicture(QWidget& widget, QString const& folder, QString const& name)
{
    keepPicture(widgetPicture(widget), folder, name);
}

inline void keepWidgetPicture(QWidget& widget, QString const& name)
{
    keepPicture(widgetPicture(widget), name);
}

} // namespace test_support
