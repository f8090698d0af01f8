#pragma once

// The thumbnail picker's files, made in a private folder: pictures, the 2 MiB limit's padded PNGs, a PNG that
// declares a huge picture, and files that are no picture at all.

#include "tests/support/temp_folder.h"
#include "tests/support/thumbnail_files.h"

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace thumbnail_test {

// A click as a person makes it: the library's buttons take one only with the pointer over them.
inline void clickWithPointer(QWidget* widget)
{
    QPoint const centre = widget->rect().center();
    QCursor::setPos(widget->mapToGlobal(centre));
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, centre);
    QApplication::processEvents();
}

struct ThumbnailFiles
{
    ThumbnailFiles()
    {
        QImage wide(320, 180, QImage::Format_RGB32);
        wide.fill(QColor(200, 40, 40));
        EXPECT_TRUE(wide.save(png, "PNG"));
        QImage narrow(90, 160, QImage::Format_RGB32);
        narrow.fill(QColor(40, 160, 60));
        EXPECT_TRUE(narrow.save(jpeg, "JPEG"));
        EXPECT_TRUE(wide.save(bmp, "BMP"));
        EXPECT_TRUE(test_support::writePaddedPng(limit, 2097152));
        EXPECT_TRUE(test_support::writePaddedPng(over, 2097153));
        EXPECT_TRUE(test_support::writeDeclaredPng(huge, 30000, 30000));
        EXPECT_TRUE(write(empty, QByteArray()));
        EXPECT_TRUE(write(text, "this is no picture\n"));
        QFile whole(png);
        EXPECT_TRUE(whole.open(QIODevice::ReadOnly));
        EXPECT_TRUE(write(cut, whole.read(60)));
        EXPECT_TRUE(QDir().mkdir(directory));
    }

    static bool write(QString const& path, QByteArray const& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }

    test_support::TempFolder folder;
    QString const base = QString::fromStdString(folder.str());
    QString const png = base + "/wide.png";
    QString const jpeg = base + "/narrow.jpg";
    QString const bmp = base + "/wide.bmp";
    QString const limit = base + "/limit.png";
    QString const over = base + "/over.png";
    QString const huge = base + "/huge.png";
    QString const empty = base + "/empty.png";
    QString const text = base + "/text.png";
    QString const cut = base + "/cut.png";
    QString const directory = base + "/folder.png";
    QString const missing = base + "/missing.png";
};

} // namespace thumbnail_test
