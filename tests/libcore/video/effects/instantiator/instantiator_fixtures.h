/*
 * Turns package descriptions into zip files on disk and gives tests the means to check what was
 * drawn from them. A description starts as a valid placed object and a test changes only the
 * fields it cares about; its colour fills both the preview and the main picture. The description
 * becomes a list of archive members, and these are zipped in one batch whose paths go back to the
 * caller. On the checking side, a plain ground frame is drawn over, then searched for the
 * package's colour to get the box it covers.
 */
#pragma once

// vzv2 packages for the instantiation and group tests, written by python3's zipfile (see package_fixtures.h), each
// with a picture of one colour so that packages differ and a drawn frame tells which one was drawn.

#include "tests/libcore/video/effects/package_fixtures.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace instantiator_fixtures {

// std::to_string writes six decimals, so 0.1 becomes 0.100000 and finer digits are lost;
// expectRectNear allows 1e-6 for this.
inline std::string placedAt(QRectF const& rect)
{
    auto const number = [](double value) { return std::to_string(value); };
    return "{\"position\": [" + number(rect.x()) + ", " + number(rect.y()) + "], \"size\": [" + number(rect.width()) +
           ", " + number(rect.height()) + "]}";
}

struct Vzv2Package
{
    // A JSON literal, so the inner quotes belong to the value.
    std::string type = "\"object\"";
    // With nullopt the package has no properties.json; an empty string still adds the file, with
    // no content.
    std::optional<std::string> properties = placedAt(QRectF(0.1, 0.2, 0.3, 0.3));
    QColor colour = Qt::red;
    // No picture at all when empty.
    QSize pictureSize = QSize(64, 64);
    bool preview = true;
    std::vector<effects_test::Member> extra = {};
};

inline std::vector<effects_test::Member> members(Vzv2Package const& package)
{
    std::vector<effects_test::Member> members{{"effect.json", effects_test::effectJson({}, package.type)}};
    // The bytes are PNG despite the .jpg name.
    if (package.preview)
        members.push_back({"images/thumbnail/small.jpg",
                           effects_test::imageBytes(effects_test::filledImage(8, 6, package.colour), "PNG")});
    if (!package.pictureSize.isEmpty())
        members.push_back(
            {"images/main/picture.png",
             effects_test::imageBytes(
                 effects_test::filledImage(package.pictureSize.width(), package.pictureSize.height(), package.colour),
                 "PNG")});
    if (package.properties)
        members.push_back({"properties.json", QByteArray::fromStdString(*package.properties)});
    // Appended last and without a check for names, so an extra member called properties.json joins
    // the generated one unless properties is nullopt.
    members.insert(members.end(), package.extra.begin(), package.extra.end());
    return members;
}

// All packages by one run of python3; the paths in the order given.
inline std::vector<QString> writePackages(std::vector<std::pair<std::filesystem::path, Vzv2Package>> const& packages)
{
    std::vector<effects_test::Archive> archives;
    std::vector<QString> paths;
    for (auto const& [path, package] : packages) {
        std::filesystem::create_directories(path.parent_path());
        archives.push_back({path, members(package)});
        paths.push_back(QString::fromStdString(path.string()));
    }
    // The files exist only from here on; the loop above just makes their folders and collects
    // members.
    effects_test::makeZips(archives);
    return paths;
}

inline QString writePackage(std::filesystem::path const& path, Vzv2Package const& package)
{
    return writePackages({{path, package}}).front();
}

inline QImage groundFrame(int width, int height, QColor const& ground = QColor(10, 20, 30))
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    return image;
}

// Whether the pixel is the colour, within the rounding of smooth scaling.
inline bool nearColour(QColor const& seen, QColor const& wanted, int tolerance = 3)
{
    // Alpha is not compared, and the limit is inclusive: with the default, a channel off by 3
    // passes and one off by 4 fails.
    return std::abs(seen.red() - wanted.red()) <= tolerance && std::abs(seen.green() - wanted.green()) <= tolerance &&
           std::abs(seen.blue() - wanted.blue()) <= tolerance;
}

// The bounding box of the pixels of the colour.
inline QRect boxOf(QImage const& image, QColor const& colour)
{
    // Starts null, and uniting with a null rectangle gives the other one, so pixels (2, 3) and (5,
    // 4) yield QRect(2, 3, 4, 2). Without a match it stays null.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (nearColour(image.pixelColor(x, y), colour))
                box |= QRect(x, y, 1, 1);
    return box;
}

inline void expectRectNear(QRectF const& actual, QRectF const& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-6);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-6);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-6);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-6);
}

// A final newline adds no empty line but blank lines inside are kept: "a\n\nb\n" gives "a", "" and
// "b", and empty text gives no lines.
inline std::vector<std::string> linesOf(std::string const& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t const end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace instantiator_fixtures
