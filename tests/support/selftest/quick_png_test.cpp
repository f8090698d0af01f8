/*
 * Checks writeQuickPng by writing generated pictures to a temporary folder and reading them back
 * through Qt's own PNG reader, then checks that a failed write returns false and leaves nothing
 * behind.
 */
#include "tests/support/quick_png.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace {

// A picture whose every pixel differs, with see-through, half and opaque parts, so that a swapped channel, a lost
// alpha or a row written with the wrong stride shows.
QImage pattern(QImage::Format format, QSize const& size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba(x * 7 % 256, y * 11 % 256, (x + y) % 256, x < 5 ? 0 : x < 10 ? 128 : 255));
    return image.convertToFormat(format);
}

struct FormatCase
{
    char const* name;
    QImage::Format format;
    QSize size;
};

TEST(QuickPng, WhatIsWrittenReadsBackAsTheSamePicture)
{
    test_support::TempFolder folder;
    FormatCase const cases[] = {
        {"straight alpha", QImage::Format_ARGB32, QSize(37, 23)},
        {"premultiplied, as painters draw", QImage::Format_ARGB32_Premultiplied, QSize(37, 23)},
        {"opaque, odd width", QImage::Format_RGB32, QSize(31, 5)},
        {"16 bits a channel", QImage::Format_RGBA64, QSize(16, 16)},
        {"one pixel", QImage::Format_ARGB32, QSize(1, 1)},
    };
    for (FormatCase const& c : cases) {
        SCOPED_TRACE(c.name);
        QImage const picture = pattern(c.format, c.size);
        // The name is the same for each case, so from the second on the write has to replace the
        // picture before it.
        QString const path = QDir(QString::fromStdString(folder.str())).filePath(QStringLiteral("picture.png"));
        ASSERT_TRUE(test_support::writeQuickPng(picture, path));
        QImage const read(path, "png");
        ASSERT_FALSE(read.isNull());
        // Compared as straight 8-bit colour, which is what the file holds.
        QImage const expected = picture.convertToFormat(QImage::Format_ARGB32);
        // The expected side comes from the converted picture, not the raw pattern: RGB32 has
        // already dropped the alpha, and premultiplying has lost the colour of see-through pixels.
        EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32), expected);
    }
}

TEST(QuickPng, NothingToWriteOrNowhereToWriteItIsAFailureThatLeavesNoFile)
{
    test_support::TempFolder folder;
    QDir const dir(QString::fromStdString(folder.str()));
    EXPECT_FALSE(test_support::writeQuickPng(QImage(), dir.filePath(QStringLiteral("null.png"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("null.png"))));
    EXPECT_FALSE(test_support::writeQuickPng(pattern(QImage::Format_ARGB32, QSize(4, 4)),
                                             dir.filePath(QStringLiteral("no/such/folder/picture.png"))));
    // Also catches a parent folder created on the way to the failure.
    EXPECT_TRUE(dir.entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

} // namespace
