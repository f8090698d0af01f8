#pragma once

// Object-effect packages for the tests of this folder, made with the vzv1 package generator of the reader's tests,
// and the small drawing helpers they share.

#include "tests/libcore/video/effects/vzv1/vzv1_fixtures.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <cstdlib>
#include <string>
#include <vector>

namespace vzv1_effect_packages {

// The frames' background: no package picture uses it.
inline QColor const ground(40, 40, 40);

inline QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    return image;
}

inline QByteArray png(QColor const& color, QSize size)
{
    return vzv1_test::imageBytes(color, size, "PNG");
}

// One frame line of an animation script.
inline std::string frameLine(std::string const& file, std::string const& delay)
{
    return "<Frame FileName=\"" + file + "\" Delay=\"" + delay + "\"/>\r\n";
}

// Whether the pixel is the colour, within the rounding of smooth scaling.
inline bool near(QColor const& seen, QColor const& wanted)
{
    return std::abs(seen.red() - wanted.red()) <= 3 && std::abs(seen.green() - wanted.green()) <= 3 &&
           std::abs(seen.blue() - wanted.blue()) <= 3;
}

class PackageFolder
{
public:
    // Writes a signed package of the members (with a description and a preview ahead of them) and returns its path.
    QString write(std::vector<vzv1_test::Member> members)
    {
        members.insert(members.begin(),
                       {{"Effect.xml", vzv1_test::standardXml("Fun")}, {"preview.png", png(Qt::white, {16, 16})}});
        return writeBytes(maker.package(members));
    }

    QString writeBytes(QByteArray const& bytes)
    {
        auto const path = maker.folder.path() / ("effect" + std::to_string(count++) + ".vzv");
        test_support::writeFile(path, bytes.toStdString());
        return QString::fromStdString(path.string());
    }

    vzv1_test::PackageMaker maker;

private:
    int count = 0;
};

} // namespace vzv1_effect_packages
