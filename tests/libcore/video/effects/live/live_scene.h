#pragma once

// The effects of a live scene, as packages python3's zipfile writes, and the picture of the face fixture the scene's
// image layer shows. Shared by the live composition test and the effects benchmark, so both draw the same scene.
// Every effect has a colour of its own that the photograph does not hold, so that a test finds each by its pixels.

#include "tests/libcore/video/effects/face/face_fixtures.h"
#include "tests/libcore/video/effects/package_fixtures.h"
#include "tests/libcore/video/effects/vzv2/animation_fixtures.h"
#include "tests/libcore/video/effects/vzv2_face_mask/face_mask_fixtures.h"
#include "tests/support/temp_folder.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>

#include <string>
#include <vector>

namespace live_scene {

// The placed object's picture, the lower third's, the face picture's; the GIF's first frame is
// animation_fixtures::frameColor(0).
inline QColor const objectColor(250, 40, 40);
inline QColor const lowerThirdColor(40, 60, 250);
inline QColor const faceColor(0, 255, 0);
inline QColor const maskColor(255, 0, 255);
inline QColor gifColor()
{
    return animation_fixtures::frameColor(0);
}

// Long enough that a test's whole run sees only the first frame of the GIF on every back-end.
int const stillGifDelayCs = 60000;

std::string const objectProperties = R"({"position": [0.1, 0.2], "size": [0.3, 0.4]})";
// Its area is first kept inside the frame at the designed size in frame widths, so the position leaves room for 0.3.
std::string const gifProperties =
    R"({"canvas_aspect": 1, "position": [0.7, 0.45], "size": [0.3, 0.3], "animation_type": "gif", "repeat": true})";
std::string const lowerThirdProperties =
    R"({"canvas_aspect": 1.7777777777777777, "position": [0, 0.75], "size": [1, 0.25]})";
// A bar as wide as twice the eye distance and a quarter of it high, centred between the eyes.
std::string const faceProperties = R"({"position": [0, 0], "size": [2.0, 0.25]})";

inline QByteArray picture(int width, int height, QColor const& color)
{
    return effects_test::imageBytes(effects_test::filledImage(width, height, color), "PNG");
}

// The package files, and beside them the pictures they hold, for a peer that lays the same pictures on a frame.
struct Packages
{
    QString object;
    QString gif;
    QString lowerThird;
    QString face;
    // A face mask of one opaque colour over the whole landmark mesh.
    QString mask;
    QString objectPicture;
    QString gifPicture;
    QString lowerThirdPicture;
    QString facePicture;
};

// The five packages in the folder, written by one run of python3; the GIF has `gifFrames` frames of `gifDelayCs`.
inline Packages makePackages(test_support::TempFolder const& folder, int gifFrames = 2,
                             int gifDelayCs = stillGifDelayCs)
{
    using effects_test::effectJson;
    auto const file = [&](char const* name) { return folder.path() / name; };
    auto const path = [&](char const* name) { return QString::fromStdString(file(name).string()); };
    QByteArray const gif = animation_fixtures::animationBytes(gifFrames, gifDelayCs);
    struct Picture
    {
        char const* name;
        QByteArray bytes;
    };
    Picture const pictures[] = {{"object.png", picture(64, 64, objectColor)},
                                {"animation.gif", gif},
                                {"lower_third.png", picture(320, 45, lowerThirdColor)},
                                {"face.png", picture(300, 40, faceColor)}};
    for (Picture const& p : pictures)
        test_support::writeFile(file(p.name), p.bytes.toStdString());
    // The vzv2 reader wants a preview picture in every package.
    effects_test::Member const thumbnail{"images/thumbnail/small.jpg", picture(8, 8, Qt::blue)};
    std::vector<effects_test::Member> mask = face_mask_fixtures::maskPackage(
        face_mask_fixtures::properties({{"face_mask_data", face_mask_fixtures::maskData(face_mask_fixtures::pivotsJson(
                                                               face_mask_fixtures::gridPivots()))}}),
        picture(150, 50, maskColor));
    mask.push_back(thumbnail);
    effects_test::makeZips({
        {file("object.vzv"),
         {{"effect.json", effectJson({}, "\"object\"")},
          thumbnail,
          {"images/main/picture.png", pictures[0].bytes},
          {"properties.json", QByteArray::fromStdString(objectProperties)}}},
        {file("gif.vzv"),
         {{"effect.json", effectJson({}, "\"animation\"")},
          thumbnail,
          {"images/main/animation.gif", pictures[1].bytes},
          {"properties.json", QByteArray::fromStdString(gifProperties)}}},
        {file("lower_third.vzv"),
         {{"effect.json", effectJson({}, "\"lowers\"")},
          thumbnail,
          {"images/main/picture.png", pictures[2].bytes},
          {"properties.json", QByteArray::fromStdString(lowerThirdProperties)}}},
        {file("face.vzv"),
         {{"effect.json", effectJson({}, "\"face\"")},
          thumbnail,
          {"images/main/picture.png", pictures[3].bytes},
          {"properties.json", QByteArray::fromStdString(faceProperties)}}},
        {file("mask.vzv"), mask},
    });
    return {path("object.vzv"), path("gif.vzv"),       path("lower_third.vzv"), path("face.vzv"), path("mask.vzv"),
            path("object.png"), path("animation.gif"), path("lower_third.png"), path("face.png")};
}

// The face fixture on a grey frame of the size: the photograph `side` pixels square (as in the tracker's own 720p
// sequences at 768), its face to the right of the placed object and above the GIF, its top cut by the frame;
// `shift` moves it that many pixels right and half as many down.
inline QImage scenePicture(QSize frame, int shift = 0, int side = 768)
{
    QImage const large = face_fixtures::astronaut()
                             .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32);
    QImage picture(frame, QImage::Format_ARGB32);
    picture.fill(QColor(96, 96, 96));
    QPainter painter(&picture);
    painter.drawImage(QPoint(frame.width() * 3 / 8 + shift, -side * 5 / 96 + shift / 2), large);
    return picture;
}

} // namespace live_scene
