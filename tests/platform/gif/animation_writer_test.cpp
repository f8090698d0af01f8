#include "platform/gif/animation_writer.h"

#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

VZ_USE_TEST_MAIN(core_application);

using platform::gif::AnimationWriter;

namespace {

// One line per frame as ImageMagick reads the file: width, height, delay in centiseconds.
QStringList framesOf(QString const& path)
{
    QString const text = QString::fromUtf8(
        test_support::runProgram(QStringLiteral("identify"), {QStringLiteral("-format"), "%w %h %T\n", path}));
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The colour of one pixel of every frame, as ImageMagick decodes it.
QList<QColor> pixelOfFrames(QString const& path, int x, int y)
{
    QString const format = QStringLiteral("%[fx:int(255*p{%1,%2}.r)] %[fx:int(255*p{%1,%2}.g)] "
                                          "%[fx:int(255*p{%1,%2}.b)]\n")
                               .arg(x)
                               .arg(y);
    QString const text = QString::fromUtf8(
        test_support::runProgram(QStringLiteral("identify"), {QStringLiteral("-format"), format, path}));
    QList<QColor> colours;
    for (QString const& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList const parts = line.split(QLatin1Char(' '));
        colours.append(QColor(parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).toInt()));
    }
    return colours;
}

// A picture in the byte order the writer reads (blue, green, red, fourth byte), its left half one colour and its
// right half another.
QImage halves(QSize size, QColor left, QColor right)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(left);
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            image.setPixelColor(x, y, right);
    return image;
}

bool writeFrame(AnimationWriter& writer, QImage const& image, int delay)
{
    return writer.writeFrame(image.constBits(), image.bytesPerLine(), delay);
}

// The quantiser keeps five bits of each channel.
void expectNear(QColor const& actual, QColor const& expected, char const* what)
{
    EXPECT_NEAR(actual.red(), expected.red(), 8) << what;
    EXPECT_NEAR(actual.green(), expected.green(), 8) << what;
    EXPECT_NEAR(actual.blue(), expected.blue(), 8) << what;
}

TEST(GifAnimationWriter, FramesKeepTheirSizeDelaysAndOwnColours)
{
    test_support::TempFolder folder;
    QString const path = QString::fromStdString((folder.path() / "clip.gif").string());
    QSize const size(64, 48);
    {
        AnimationWriter writer;
        ASSERT_TRUE(writer.begin(path.toStdString(), size.width(), size.height())) << writer.errorText();
        // Each frame uses colours the others do not have: one shared table could not hold them all exactly once
        // the frames have many colours, and each frame's own table must be the one its pixels index.
        ASSERT_TRUE(writeFrame(writer, halves(size, Qt::red, Qt::green), 4));
        ASSERT_TRUE(writeFrame(writer, halves(size, Qt::blue, Qt::yellow), 200));
        ASSERT_TRUE(writeFrame(writer, halves(size, QColor(30, 90, 160), QColor(250, 250, 250)), 30));
        EXPECT_TRUE(writer.end()) << writer.errorText();
    }
    EXPECT_EQ(framesOf(path), (QStringList{"64 48 4", "64 48 200", "64 48 30"}));

    QList<QColor> const left = pixelOfFrames(path, 5, 20);
    QList<QColor> const right = pixelOfFrames(path, 60, 20);
    ASSERT_EQ(left.size(), 3);
    ASSERT_EQ(right.size(), 3);
    expectNear(left[0], Qt::red, "frame 1 left");
    expectNear(right[0], Qt::green, "frame 1 right");
    expectNear(left[1], Qt::blue, "frame 2 left");
    expectNear(right[1], Qt::yellow, "frame 2 right");
    expectNear(left[2], QColor(30, 90, 160), "frame 3 left");
    expectNear(right[2], QColor(250, 250, 250), "frame 3 right");

    // A recording is an ordinary document, readable by others as the user's other files are.
    struct stat info
    {
    };
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0044, 0044u);
}

TEST(GifAnimationWriter, RowsAreReadAtTheGivenStrideAndDelaysAreClamped)
{
    test_support::TempFolder folder;
    QString const path = QString::fromStdString((folder.path() / "stride.gif").string());
    // An image whose rows are wider than the picture: only the first 10 pixels of each row belong to it.
    QImage const wide = halves(QSize(40, 8), Qt::black, Qt::white);
    {
        AnimationWriter writer;
        ASSERT_TRUE(writer.begin(path.toStdString(), 10, 8));
        ASSERT_TRUE(writeFrame(writer, wide, 100000));
        ASSERT_TRUE(writeFrame(writer, wide, -5));
    } // the destructor finishes the file
    EXPECT_EQ(framesOf(path), (QStringList{"10 8 65535", "10 8 0"}));
    for (QColor const& colour : pixelOfFrames(path, 9, 7))
        expectNear(colour, Qt::black, "a pixel of the picture's own part of the row");
}

TEST(GifAnimationWriter, RefusesWhatCannotBecomeAFile)
{
    test_support::TempFolder folder;
    std::filesystem::path const existing = folder.path() / "existing.gif";
    std::ofstream(existing) << "someone else's";

    struct Case
    {
        char const* what;
        std::string path;
        int width;
        int height;
    };
    Case const cases[] = {
        {"an existing file", existing.string(), 8, 8},
        {"a missing folder", (folder.path() / "missing" / "a.gif").string(), 8, 8},
        {"a folder that is a file", (existing / "a.gif").string(), 8, 8},
        {"no name", "", 8, 8},
        {"no width", (folder.path() / "w.gif").string(), 0, 8},
        {"too high", (folder.path() / "h.gif").string(), 8, 65536},
    };
    for (Case const& c : cases) {
        AnimationWriter writer;
        EXPECT_FALSE(writer.begin(c.path, c.width, c.height)) << c.what;
        EXPECT_FALSE(writer.isOpen()) << c.what;
        EXPECT_FALSE(writer.errorText().empty()) << c.what;
        QImage const image(8, 8, QImage::Format_RGB32);
        EXPECT_FALSE(writeFrame(writer, image, 4)) << c.what;
        EXPECT_TRUE(writer.end()) << c.what;
    }
    EXPECT_EQ(test_support::readFile(QString::fromStdString(existing.string())), QByteArray("someone else's"));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString((folder.path() / "w.gif").string())));

    // Open once only, and no frame narrower than the picture.
    AnimationWriter writer;
    std::string const path = (folder.path() / "once.gif").string();
    ASSERT_TRUE(writer.begin(path, 16, 4));
    EXPECT_FALSE(writer.begin(path, 16, 4));
    QImage const narrow(8, 4, QImage::Format_RGB32);
    EXPECT_FALSE(writeFrame(writer, narrow, 4));
    EXPECT_TRUE(writer.isOpen());
}

} // namespace
