/*
 * Provides the effect tests with input files and with a way to measure what was drawn. Pictures
 * are encoded to PNG bytes, wrapped as nodes of a JSON tree and put into an object or face
 * container; Files then has the Python generator write these to disk and returns their paths. On
 * the other side, a test draws onto a frame such as blackFrame() and footprintOf() reports where a
 * colour ended up. claimedPng() stands apart: it builds a PNG by hand whose header promises far
 * more than its data.
 */
#pragma once

// vze files for the effects' tests, written by the container's Python generator (../vze/make_vze.py) under the
// build's key, with pictures that Qt encodes; and measures of what a draw left on a frame.

#include "libcore/video/effects/vze/build_values.h"
#include "tests/support/temp_folder.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>

namespace vze_effect_fixtures {

// Picture and file bytes have to pass through JSON, which holds text only.
inline QString base64(QByteArray const& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// PNG is lossless, so colours and transparency reach the effect exactly as the test painted them.
inline QByteArray pngOf(QImage const& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The format has an alpha channel, so a translucent colour stays translucent. A new QImage has
// undefined pixels until fill() sets them.
inline QImage solid(int width, int height, QColor const& colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

inline QByteArray solidPng(int width, int height, QColor const& colour)
{
    return pngOf(solid(width, height, colour));
}

// A file node of the container's tree.
inline QJsonObject file(QString const& name, QByteArray const& data)
{
    return QJsonObject{{"name", name}, {"data", base64(data)}};
}

inline QJsonObject directory(QString const& name, QJsonArray const& children)
{
    return QJsonObject{{"name", name}, {"children", children}};
}

// A container of the given header type (1 object, 4 face) and tree.
inline QJsonObject container(int type, QJsonArray const& tree, QString const& category = QStringLiteral("Hats"))
{
    // The container goes under the build's key, and the tests choose only what matters to them:
    // type, tree and category. The remaining values are fixed fillers.
    return QJsonObject{{"key", QStringLiteral(VZ_VZE_KEY)},
                       {"version", 100},
                       {"type", type},
                       {"name", QStringLiteral("Effect")},
                       {"category", category},
                       {"author", QStringLiteral("Tests")},
                       {"created", 1615723200},
                       {"thumbnail", base64(solidPng(30, 20, Qt::gray))},
                       {"tree", tree}};
}

// An object file whose "640x480/" frames are the given pictures.
inline QJsonObject objectContainer(QList<QByteArray> const& frames, QString const& set = QStringLiteral("640x480"),
                                   QString const& category = QStringLiteral("Hats"))
{
    // Frames are numbered from 0 with two digits: 00.png, 01.png and so on. The leading zero keeps
    // name order equal to frame order up to 99, where plain numbers would sort 10 before 2.
    QJsonArray children;
    for (int i = 0; i < frames.size(); ++i)
        children.append(file(QStringLiteral("%1.png").arg(i, 2, 10, QLatin1Char('0')), frames[i]));
    return container(1, QJsonArray{directory(set, children)}, category);
}

// Both files lie at the top level of the tree, with no set directory around them as in an object
// container.
inline QJsonObject faceContainer(QByteArray const& properties, QByteArray const& picture)
{
    return container(
        4, QJsonArray{file(QStringLiteral("properties"), properties), file(QStringLiteral("mask.png"), picture)});
}

// Writes containers into a folder of its own, one run of the generator for all of them.
class Files
{
public:
    // Writes a path into its own copy of each layout and returns the paths in the same order. The
    // counter runs on between calls, so files from earlier calls stay untouched.
    std::vector<QString> make(std::vector<QJsonObject> layouts)
    {
        std::vector<QString> paths;
        QJsonArray list;
        for (auto& layout : layouts) {
            QString const path = QString::fromStdString(folder.str()) + QStringLiteral("/effect_%1.vze").arg(counter++);
            layout["path"] = path;
            paths.push_back(path);
            list.append(layout);
        }
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {qEnvironmentVariable("VZ_SOURCE_DIR") + "/tests/libcore/video/effects/vze/make_vze.py"});
        python.write(QJsonDocument(list).toJson(QJsonDocument::Compact));
        // Marks the end of the JSON for the script, which could otherwise go on waiting for more
        // input.
        python.closeWriteChannel();
        EXPECT_TRUE(python.waitForFinished(30000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return paths;
    }

    QString makeOne(QJsonObject layout) { return make({std::move(layout)}).front(); }

    QString folderPath() const { return QString::fromStdString(folder.str()); }

private:
    // The files lie in this folder, so the Files object has to be kept for as long as its paths
    // are in use.
    test_support::TempFolder folder;
    int counter = 0;
};

// Opaque black, so pixels that a draw did not touch are known and far from the bright colours that
// footprintOf() looks for.
inline QImage blackFrame(int width, int height)
{
    QImage frame(width, height, QImage::Format_ARGB32);
    frame.fill(Qt::black);
    return frame;
}

// Where pixels near the colour lie on the frame: their bounding box, count and centre.
struct Footprint
{
    // Stays null while no pixel has matched; test count before relying on the box or the centre.
    QRect box;
    int count = 0;
    double centreX = 0;
    double centreY = 0;
    // The direction of the footprint's long axis, degrees.
    double axisDegrees = 0;
};

// The distance is the sum of the three channel differences, and alpha is ignored. For pure red,
// (230, 10, 5) is 25 + 10 + 5 = 40 away and still counts by default. The sums gathered in one pass
// give the centre and the axis without storing the pixels.
inline Footprint footprintOf(QImage const& frame, QColor const& colour, int tolerance = 40)
{
    Footprint found;
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            QColor const c = frame.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) >
                tolerance)
                continue;
            // Uniting with the null rectangle gives the other one, so the first match needs no
            // special case.
            found.box |= QRect(x, y, 1, 1);
            ++found.count;
            sx += x;
            sy += y;
            sxx += double(x) * x;
            syy += double(y) * y;
            sxy += double(x) * y;
        }
    }
    // Leaves before the divisions by the count.
    if (found.count == 0)
        return found;
    double const n = found.count;
    // The half moves from pixel indexes to positions on the frame: columns 0 to 3 average 1.5,
    // while the middle of a strip four wide is 2.
    found.centreX = sx / n + 0.5;
    found.centreY = sy / n + 0.5;
    // Variances and covariance, each the mean of the products minus the product of the means.
    double const cxx = sxx / n - (sx / n) * (sx / n);
    double const cyy = syy / n - (sy / n) * (sy / n);
    double const cxy = sxy / n - (sx / n) * (sy / n);
    // Half the angle of the covariance gives the long axis, from -90 to 90 degrees. Pixels (0,0),
    // (1,1), (2,2) have all three values at 2/3, so atan2(4/3, 0) is 90 and the axis 45. As y
    // grows downwards, a positive angle points down to the right. A shape without a long axis,
    // such as a square, gives no meaningful direction.
    found.axisDegrees = 0.5 * std::atan2(2 * cxy, cxx - cyy) * 180 / 3.141592653589793;
    return found;
}

} // namespace vze_effect_fixtures

namespace vze_effect_fixtures {

// A PNG whose header claims the size and whose pixels are not there: what a decoder would take memory for.
inline QByteArray claimedPng(quint32 width, quint32 height)
{
    // Writes the length of the data, the type, the data and a CRC-32 over type and data, with
    // numbers highest byte first. The checksums are correct, so a decoder gets as far as the
    // claimed size.
    auto chunk = [](QByteArray const& type, QByteArray const& data) {
        QByteArray out;
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(static_cast<char>(data.size() >> shift));
        out += type + data;
        quint32 crc = 0xffffffffu;
        // The cast to quint8 keeps bytes from 0x80 upwards from being sign-extended into the upper
        // bits.
        for (char const byte : type + data) {
            crc ^= static_cast<quint8>(byte);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        crc ^= 0xffffffffu;
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(static_cast<char>(crc >> shift));
        return out;
    };
    QByteArray header;
    for (quint32 const v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(static_cast<char>(v >> shift));
    }
    // Brings the header to the 13 bytes of an IHDR chunk.
    header.append(QByteArray::fromHex("0806000000"));
    return QByteArray::fromHex("89504e470d0a1a0a") + chunk("IHDR", header) +
           chunk("IDAT", QByteArray::fromHex("78da63000000010001")) + chunk("IEND", QByteArray());
}

} // namespace vze_effect_fixtures
