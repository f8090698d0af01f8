/*
 * Saves drawings as numbered PNG files and loads them back, on real files. Saving is held to new
 * names, a kept alpha channel and an exact round trip, with ImageMagick's identify as an
 * independent reader. Loading has three outcomes that the tests tell apart: a missing path leaves
 * the image untouched, something that cannot be used gives a null image, and a good file replaces
 * size and format. Oversized PNG files are built by hand, and peak memory is measured to show that
 * they are refused before decoding.
 */
#include "libcore/misc/storage_location.h"
#include "libcore/video/paint/overlay_resource_manager.h"

#include "tests/support/peak_memory.h"
#include "tests/support/pictures.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QtEndian>

#include <gtest/gtest.h>
#include <zlib.h>

VZ_USE_TEST_MAIN(gui_application);

namespace overlay_resource_manager_test {

using core::video::paint::OverlayResourceManager;

// A drawing as the overlay holds it: transparent, with an opaque stroke and an opaque filled square, so that the
// PNG round trip is exact (only alpha 0 and 255).
QImage drawing(QColor const& color)
{
    QImage image(320, 180, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(color, 9));
    painter.drawLine(20, 150, 300, 30);
    painter.fillRect(QRect(40, 40, 30, 30), color);
    painter.end();
    return image;
}

// What ImageMagick reads from the file: its channels ("srgba" when it carries alpha) and its size.
std::string identified(QString const& path)
{
    return test_support::runCommand({"identify", "-format", "%[channels] %wx%h", path.toStdString()}).output;
}

// An empty path must not get here: QDir takes it as the current directory, which would then be
// deleted.
void clearFolder(QString const& folder)
{
    QDir(folder).removeRecursively();
}

// A PNG chunk is its data's length, a four-letter type, the data and a CRC, with the numbers in
// big-endian order. The length counts the data alone, while the CRC covers type and data, which is
// why those two are joined first. An empty chunk such as IEND thus has length 0 and still a CRC.
void appendChunk(QByteArray& png, char const* type, QByteArray const& data)
{
    uchar length[4];
    qToBigEndian<quint32>(quint32(data.size()), length);
    png.append(reinterpret_cast<char const*>(length), 4);
    QByteArray const typed = QByteArray(type, 4) + data;
    png.append(typed);
    uchar crc[4];
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<Bytef const*>(typed.constData()), uInt(typed.size()))),
                          crc);
    png.append(reinterpret_cast<char const*>(crc), 4);
}

// A grey PNG of the given size whose rows are all zero, compressed row by row: a file of a few hundred KiB that
// decodes to width × height × 4 bytes. With rows = 0 the file holds the header only.
QByteArray zeroPng(quint32 width, quint32 height, quint32 rows)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // Width and height take bytes 0 to 7, depth and colour type bytes 8 and 9; the last three stay
    // 0, for the standard compression and filter methods and no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 0; // grey
    appendChunk(png, "IHDR", header);

    if (rows > 0) {
        // Zeroed so that the allocator fields are null, which makes zlib use its own allocator.
        z_stream stream{};
        deflateInit(&stream, Z_BEST_COMPRESSION);
        // One byte more than the pixels: each PNG row begins with its filter type, and 0 means
        // unfiltered. A width of 64 gives rows of 65 bytes.
        QByteArray const row(int(width) + 1, '\0');
        QByteArray compressed;
        QByteArray out(1 << 16, '\0');
        for (quint32 y = 0; y < rows; ++y) {
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
            stream.avail_in = uInt(row.size());
            // Only the last row finishes the stream; until then zlib may hold input back and give
            // out nothing.
            int const flush = y + 1 == rows ? Z_FINISH : Z_NO_FLUSH;
            // A full output buffer means that more may be waiting, so deflate runs again until it
            // leaves room. The bytes made are the buffer's size less avail_out.
            do {
                stream.next_out = reinterpret_cast<Bytef*>(out.data());
                stream.avail_out = uInt(out.size());
                deflate(&stream, flush);
                compressed.append(out.constData(), out.size() - int(stream.avail_out));
            } while (stream.avail_out == 0);
        }
        deflateEnd(&stream);
        appendChunk(png, "IDAT", compressed);
    }
    appendChunk(png, "IEND", QByteArray());
    return png;
}

// A failed ASSERT returns from this helper only, and the test that called it goes on. The file is
// closed when the function ends, so its bytes are there for the next reader.
void writeBytes(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class OverlayPictureFolder : public ::testing::Test
{
protected:
    // Every test starts without the drawings folder, so that names begin again at Draw.png.
    void SetUp() override { clearFolder(core::misc::drawOverlayPath()); }
};

TEST_F(OverlayPictureFolder, IsMadeUnderTheHomesPicturesFolder)
{
    QString const folder = core::misc::drawOverlayPath();
    ASSERT_TRUE(folder.startsWith(QDir::homePath() + QStringLiteral("/"))) << folder.toStdString();
    // SetUp removed the folder, so finding it below shows that the constructor made it.
    ASSERT_FALSE(QFileInfo::exists(folder));

    OverlayResourceManager const manager;
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(manager.folder(), QDir(folder).absolutePath());
    EXPECT_TRUE(manager.folder().endsWith(QStringLiteral("/Draw")));
}

TEST_F(OverlayPictureFolder, SavesNewNumberedPngFilesWithAlphaThatLoadBackExactly)
{
    OverlayResourceManager const manager;
    QImage const first = drawing(Qt::red);
    QImage const second = drawing(Qt::blue);
    test_support::keepPicture(first, QStringLiteral("saved_drawing_first"));
    test_support::keepPicture(second, QStringLiteral("saved_drawing_second"));

    QString const firstPath = manager.saveOverlayImage(first);
    QString const secondPath = manager.saveOverlayImage(second);
    EXPECT_EQ(firstPath, manager.folder() + QStringLiteral("/Draw.png"));
    EXPECT_EQ(secondPath, manager.folder() + QStringLiteral("/Draw_1.png"));
    EXPECT_EQ(identified(firstPath), "srgba 320x180");
    EXPECT_EQ(identified(secondPath), "srgba 320x180");

    for (auto const& [path, original] : {std::pair{firstPath, first}, std::pair{secondPath, second}}) {
        // Starts with another size and format, so that both are seen to come from loading.
        QImage loaded(8, 8, QImage::Format_RGB32);
        manager.loadOverlayImage(loaded, path);
        EXPECT_EQ(loaded.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(loaded, original) << path.toStdString();
        EXPECT_EQ(loaded.pixel(0, 0), 0u) << "the untouched part stays transparent";
    }
}

TEST_F(OverlayPictureFolder, NeverWritesOverAFileAlreadyThere)
{
    OverlayResourceManager const manager;
    writeBytes(manager.folder() + QStringLiteral("/Draw.png"), "the user's own file");
    // A directory holds the name just as a file does, so the next free number is 2.
    ASSERT_TRUE(QDir().mkpath(manager.folder() + QStringLiteral("/Draw_1.png")));

    QString const path = manager.saveOverlayImage(drawing(Qt::green));
    EXPECT_EQ(path, manager.folder() + QStringLiteral("/Draw_2.png"));
    EXPECT_EQ(test_support::fileBytes((manager.folder() + QStringLiteral("/Draw.png")).toStdString()),
              "the user's own file");
}

TEST_F(OverlayPictureFolder, OpaqueDrawingIsStillWrittenWithAlpha)
{
    OverlayResourceManager const manager;
    QImage opaque(64, 48, QImage::Format_RGB32);
    opaque.fill(Qt::darkCyan);
    QString const path = manager.saveOverlayImage(opaque);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(identified(path), "srgba 64x48");
}

TEST_F(OverlayPictureFolder, FailedWriteGivesAnEmptyPathAndLeavesNothing)
{
    OverlayResourceManager manager;
    EXPECT_TRUE(manager.saveOverlayImage(QImage()).isEmpty());
    EXPECT_TRUE(QDir(manager.folder()).isEmpty());

    // The folder vanished after it was chosen.
    test_support::TempFolder temp;
    QString const gone = QString::fromStdString(temp.str()) + QStringLiteral("/gone");
    ASSERT_TRUE(QDir().mkpath(gone));
    // The folder has to exist at this point, since setFolder refuses one that does not; it is
    // removed only afterwards. Saving then fails and does not make it again.
    manager.setFolder(gone);
    ASSERT_TRUE(QDir(gone).removeRecursively());
    EXPECT_TRUE(manager.saveOverlayImage(drawing(Qt::red)).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(gone));
}

TEST_F(OverlayPictureFolder, MovesOnlyToAnExistingDirectory)
{
    test_support::TempFolder temp;
    QString const root = QString::fromStdString(temp.str());
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/other/sub")));
    writeBytes(root + QStringLiteral("/plain.png"), "x");

    OverlayResourceManager manager;
    QString const original = manager.folder();
    for (QString const& refused : {QString(), root + QStringLiteral("/missing"), root + QStringLiteral("/plain.png")}) {
        manager.setFolder(refused);
        EXPECT_EQ(manager.folder(), original) << refused.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/missing")));

    // The path is cleaned: "other/sub/../" becomes "other" without a trailing slash, and saved
    // paths are built on that short form.
    manager.setFolder(root + QStringLiteral("/other/sub/../"));
    EXPECT_EQ(manager.folder(), root + QStringLiteral("/other"));
    EXPECT_EQ(manager.saveOverlayImage(drawing(Qt::red)), root + QStringLiteral("/other/Draw.png"));
    EXPECT_TRUE(QDir(original).isEmpty());
}

class OverlayPictureLoading : public ::testing::Test
{
protected:
    test_support::TempFolder temp;
    QString root = QString::fromStdString(temp.str());
    OverlayResourceManager manager;

    QImage loadedFrom(QString const& path)
    {
        // A small yellow image, so that one left alone differs from a null one and from one that
        // was loaded.
        QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::yellow);
        manager.loadOverlayImage(image, path);
        return image;
    }
};

TEST_F(OverlayPictureLoading, MissingPathLeavesTheImageAsItWas)
{
    for (QString const& path : {QString(), root + QStringLiteral("/none.png")}) {
        QImage const image = loadedFrom(path);
        ASSERT_EQ(image.size(), QSize(4, 4)) << path.toStdString();
        EXPECT_EQ(image.pixel(1, 1), QColor(Qt::yellow).rgba());
    }
}

TEST_F(OverlayPictureLoading, WhatIsNoPictureGivesANullImage)
{
    writeBytes(root + QStringLiteral("/text.png"), "this is no picture at all");
    writeBytes(root + QStringLiteral("/empty.png"), QByteArray());
    // Cut from the end, so the file still begins like a PNG and its data breaks off.
    QByteArray truncated = zeroPng(64, 64, 64);
    truncated.chop(truncated.size() / 2);
    writeBytes(root + QStringLiteral("/truncated.png"), truncated);
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/folder.png")));

    // /dev/zero exists but has no end, so reading all of it would not return. Unlike a missing
    // path, these give a null image.
    for (QString const& path :
         {root + QStringLiteral("/text.png"), root + QStringLiteral("/empty.png"),
          root + QStringLiteral("/truncated.png"), root + QStringLiteral("/folder.png"), QStringLiteral("/dev/zero")}) {
        EXPECT_TRUE(loadedFrom(path).isNull()) << path.toStdString();
    }
}

TEST_F(OverlayPictureLoading, PicturesAboveTheLimitsAreRefusedBeforeTheyDecode)
{
    struct Case
    {
        char const* name;
        quint32 width;
        quint32 height;
        quint32 rows;
    };
    // The first decodes to 160 MB of pixels from a file of some 40 KB; the others only claim their size.
    Case const cases[] = {
        {"wide", 100000, 400, 400},
        {"area", 8000, 8000, 0},
        {"claimed", 100000, 100000, 0},
        {"tall", 1, 100000, 0},
    };
    for (Case const& c : cases) {
        QString const path = root + QStringLiteral("/%1.png").arg(QLatin1String(c.name));
        writeBytes(path, zeroPng(c.width, c.height, c.rows));
        // Reset after the file is built and written, so that the peak covers the loading and not
        // the making of the PNG.
        test_support::resetPeakResident();
        long long const before = test_support::peakResidentKiB();
        QImage const image = loadedFrom(path);
        long long const after = test_support::peakResidentKiB();
        EXPECT_TRUE(image.isNull()) << c.name;
        // A negative reading is left out of the comparison. The bound is 64 MiB, while the wide
        // picture alone would take about 153 MiB once decoded (100000 × 400 × 4 bytes).
        if (before >= 0 && after >= 0) {
            EXPECT_LT(after - before, 64 * 1024) << c.name << ": KiB taken by a refused picture";
        }
    }

    // Within the limits the same kind of file loads.
    QString const small = root + QStringLiteral("/small.png");
    writeBytes(small, zeroPng(1920, 1080, 1080));
    QImage const image = loadedFrom(small);
    EXPECT_EQ(image.size(), QSize(1920, 1080));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    // The last pixel of the last row: grey 0 becomes opaque black, as the file has no alpha.
    EXPECT_EQ(image.pixel(1919, 1079), qRgb(0, 0, 0));
}

} // namespace overlay_resource_manager_test
