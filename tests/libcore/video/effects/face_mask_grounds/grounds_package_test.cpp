// Grounds read from the properties.json of packages that python3's zipfile writes, as a face mask reads them:
// comments and numbers written with a fraction, and a package whose grounds are damaged.

#include "libcore/video/effects/face_mask/grounds_applier.h"

#include "libcore/video/effects/vzv2/face/face_keys.h"
#include "tests/libcore/video/effects/package_fixtures.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace fm = core::video::effects::face_modifications;

namespace grounds_package_test {

// Writes small effect packages into a temporary folder, reads their properties back and builds an
// applier from the two lists of grounds. One test paints frames with and without a face and checks
// the pixels; the other expects an exception with an exact text for each damaged package. The
// folder object has to live until the package has been read.
QString packageWith(test_support::TempFolder const& folder, std::string const& name, std::string const& properties)
{
    auto const path = folder.path() / name;
    effects_test::makeZip(path, {{"effect.json", effects_test::effectJson({}, "\"face_modifications\"")},
                                 {"properties.json", QByteArray::fromStdString(properties)}});
    return QString::fromStdString(path.string());
}

fm::GroundsApplier appliedFrom(QString const& package)
{
    // Const matters here: looking up a missing key in a const Json::Value gives a null value and
    // adds nothing. The damaged packages below rely on this, as each holds only one of the two
    // lists.
    Json::Value const properties = fm::getEffectPropertiesDocument(package);
    return fm::GroundsApplier(properties["backgrounds"], properties["foregrounds"]);
}

TEST(GroundsPackageTest, GroundsOfAPackageArePaintedInTheirOrder)
{
    test_support::TempFolder const folder;
    QString const package = packageWith(folder, "grounds.vzv", R"({
        // Written by hand, as makers of masks do.
        "backgrounds": [
            {"when_apply": "always", "apply_index": 4.0, "type": "blank", "fill_color": "#336699"},
            {"when_apply": "has_not_face", "apply_index": 1, "type": "blank", "fill_color": "orange"}
        ],
        "foregrounds": [
            {"when_apply": "has_face", "apply_index": 0, "type": "blank", "fill_color": "#40000000"}
        ]
    })");
    fm::GroundsApplier const applier = appliedFrom(package);
    ASSERT_EQ(applier.backgrounds().size(), 2u);
    // The grounds are kept by apply_index, not by their place in the list: index 1 comes before 4,
    // though 4.0 is written first.
    EXPECT_EQ(applier.backgrounds().begin()->first, 1);
    EXPECT_EQ(applier.foregrounds().size(), 1u);

    fm::FaceObject noFace;
    fm::FaceObject face;
    face.points.assign(75, fm::TPoint<double>{0.4, 0.4});

    // Without a face: orange, then the blue over it; the foreground waits for a face.
    QImage frame(160, 90, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so white gives the checks a known start.
    frame.fill(Qt::white);
    applier.applyBackgrounds(&frame, noFace);
    applier.applyForegrounds(&frame, noFace);
    EXPECT_EQ(frame.pixel(0, 0), qRgb(0x33, 0x66, 0x99));
    // The last pixel of a 160 x 90 frame; with (0, 0) it shows that the fill reaches both corners.
    EXPECT_EQ(frame.pixel(159, 89), qRgb(0x33, 0x66, 0x99));
    test_support::keepPicture(frame, QStringLiteral("package_without_face"));

    // With a face the background walk stops at once, and the foreground is painted.
    frame.fill(Qt::white);
    // Index 1 asks for no face and comes first, so the always ground at index 4 is not painted
    // either.
    applier.applyBackgrounds(&frame, face);
    EXPECT_EQ(frame.pixel(80, 45), qRgb(255, 255, 255));
    applier.applyForegrounds(&frame, face);
    // The fill replaces the pixel with its alpha; blending 0x40 black over white would have given
    // an opaque grey of about 191.
    EXPECT_EQ(frame.pixel(80, 45), qRgba(0, 0, 0, 0x40));
    test_support::keepPicture(frame, QStringLiteral("package_with_face"));
}

TEST(GroundsPackageTest, DamagedGroundsOfAPackageAreRefused)
{
    struct Case
    {
        char const* name;
        std::string properties;
        std::string error;
    };
    // Each case spoils one field of an otherwise complete ground, so the expected text can come
    // only from that field.
    Case const cases[] = {
        {"colour null",
         R"({"foregrounds": [{"when_apply": "always", "apply_index": 0, "type": "blank", "fill_color": null}]})",
         fm::fieldErrorText("fill_color")},
        {"index written as text",
         R"({"backgrounds": [{"when_apply": "has_face", "apply_index": "0", "type": "blank", "fill_color": "red"}]})",
         fm::fieldErrorText("apply_index")},
        {"a picture ground",
         R"({"backgrounds": [{"when_apply": "always", "apply_index": 0, "type": "picture", "fill_color": "red"}]})",
         "Unknown ground type"},
    };
    test_support::TempFolder const folder;
    int n = 0;
    for (auto const& c : cases) {
        // The counter gives each case its own file: bad0.vzv, bad1.vzv, bad2.vzv.
        QString const package = packageWith(folder, "bad" + std::to_string(n++) + ".vzv", c.properties);
        try {
            appliedFrom(package);
            // Reached only when nothing was thrown; ADD_FAILURE records the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (std::runtime_error const& error) {
            EXPECT_EQ(std::string(error.what()), c.error) << c.name;
        }
    }
}

} // namespace grounds_package_test
