#pragma once

// vzv2 face packages written by python3's zipfile, and what the drawing tests measure of a picture in a frame.

#include "tests/libcore/video/effects/package_fixtures.h"
#include "tests/support/temp_folder.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <cmath>
#include <string>
#include <vector>

namespace vzv2_face_fixtures {

using effects_test::Member;

inline QByteArray png(int width, int height, QColor const& color)
{
    return effects_test::imageBytes(effects_test::filledImage(width, height, color), "PNG");
}

// A PNG whose header claims the size and whose data is a single empty row: what a damaged or hostile package may
// carry to make a decoder allocate gigabytes.
inline QByteArray claimingPng(quint32 width, quint32 height)
{
    auto bigEndian = [](quint32 value) {
        QByteArray bytes;
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char(value >> shift));
        return bytes;
    };
    auto chunk = [&](QByteArray const& type, QByteArray const& data) {
        quint32 crc = 0xffffffffu;
        for (char const byte : type + data) {
            crc ^= quint8(byte);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        return bigEndian(quint32(data.size())) + type + data + bigEndian(crc ^ 0xffffffffu);
    };
    QByteArray const header = bigEndian(width) + bigEndian(height) + QByteArray::fromHex("0806000000");
    return QByteArray::fromHex("89504e470d0a1a0a") + chunk("IHDR", header) +
           chunk("IDAT", QByteArray::fromHex("78da63000000010001")) + chunk("IEND", QByteArray());
}

// A "face" package: the picture under "images/main/" and the properties as written.
inline std::vector<Member> facePackage(QByteArray const& picture, std::string const& properties)
{
    return {{"effect.json", effects_test::effectJson({}, "\"face\"")},
            {"images/thumbnail/small.jpg", png(8, 8, Qt::blue)},
            {"images/main/picture.png", picture},
            {"properties.json", QByteArray::fromStdString(properties)}};
}

// Package files in a temporary folder, all written by one run of python3.
class Packages
{
public:
    std::vector<QString> make(std::vector<std::vector<Member>> const& packages)
    {
        std::vector<effects_test::Archive> archives;
        std::vector<QString> paths;
        for (auto const& members : packages) {
            auto const path = folder_.path() / ("package" + std::to_string(count_++) + ".vzv");
            archives.push_back({path, members});
            paths.push_back(QString::fromStdString(path.string()));
        }
        effects_test::makeZips(archives);
        return paths;
    }
    QString makeOne(std::vector<Member> const& members) { return make({members}).front(); }
    std::filesystem::path const& folder() const { return folder_.path(); }

private:
    test_support::TempFolder folder_;
    int count_ = 0;
};

inline QImage greyFrame(int width, int height)
{
    QImage frame(width, height, QImage::Format_ARGB32);
    frame.fill(QColor(40, 40, 40));
    return frame;
}

// The pixels of a frame that hold the colour (and did not before, when a frame before is given): their bounding
// box, centre and the direction of their long axis in degrees (from the second moments).
struct Footprint
{
    int count = 0;
    QRect box;
    double centreX = 0;
    double centreY = 0;
    double axisDegrees = 0;
};

inline Footprint footprintOf(QImage const& frame, QColor const& color, QImage const& before = QImage())
{
    Footprint print;
    QRgb const wanted = color.rgb();
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if ((frame.pixel(x, y) | 0xff000000) != wanted)
                continue;
            if (!before.isNull() && (before.pixel(x, y) | 0xff000000) == wanted)
                continue;
            ++print.count;
            print.box |= QRect(x, y, 1, 1);
            double const cx = x + 0.5, cy = y + 0.5;
            sx += cx;
            sy += cy;
            sxx += cx * cx;
            syy += cy * cy;
            sxy += cx * cy;
        }
    }
    if (print.count == 0)
        return print;
    double const n = print.count;
    print.centreX = sx / n;
    print.centreY = sy / n;
    double const vxx = sxx / n - print.centreX * print.centreX;
    double const vyy = syy / n - print.centreY * print.centreY;
    double const vxy = sxy / n - print.centreX * print.centreY;
    print.axisDegrees = 0.5 * std::atan2(2 * vxy, vxx - vyy) * 180 / M_PI;
    return print;
}

} // namespace vzv2_face_fixtures
