// Loading face-mask packages: what is refused and with which words, what is accepted, and what the loading logs.
// Nothing here needs OpenGL: the renderer is only made at the first draw.

#include "tests/libcore/video/effects/vzv2_face_mask/face_mask_fixtures.h"

#include "libcore/settings/types/effect_hash.h"
#include "libcore/video/effects/vzv2/face/face_mask_effect.h"

#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace face_mask_load_test {

namespace vzv2 = core::video::effects::vzv2;
using namespace face_mask_fixtures;
using core::video::effects::EffectHash;
using core::video::effects::EffectType;
using core::video::effects::EngineType;

// The inputs shared by the cases are built once, before main, in declaration order: mask reads
// pivots75, so it has to stay below it. Keeping these valid lets a case alter one thing and expect
// the outcome of that change alone.
QByteArray const maskPicture = pngOf(effects_test::filledImage(40, 40, Qt::blue));
// Exactly the needed count, reaching both ends of the allowed range: pivot 0 is (0, 0) and pivot
// 74 is (14 / 14, 4 / 4) = (1, 1).
std::string const pivots75 = pivotsJson(gridPivots());
std::string const mask = maskData(pivots75);

// One pivot more than the 75 needed. The extra one lies inside the picture, so only the count is
// unusual. The lambda is called on the spot, which lets the finished text be const.
std::string const pivots76 = [] {
    std::vector<Point> pivots = gridPivots();
    pivots.push_back({0.5, 0.5});
    return pivotsJson(pivots);
}();

// Replaces pivot 10 of the full grid instead of adding one. The count stays 75 and the other 74
// pivots keep their extent, so neither the count check nor the extent check can answer in place of
// the range check on the changed pivot.
std::string pivotsWith(Point changed)
{
    std::vector<Point> pivots = gridPivots();
    pivots[10] = changed;
    return pivotsJson(pivots);
}

// Builds the loader's message for a field that is absent or of the wrong type. The result is
// compared as a whole string, so its wording has to match the loader's to the letter.
std::string const fieldError(std::string const& key)
{
    return "Error with extracting field with name \"" + key + "\" is occurred!";
}

// One package to be refused. A message is given where the exact words matter; where it is empty,
// the exception's type alone is checked.
struct Case
{
    char const* name;
    std::vector<Member> members;
    std::string message; // empty: any std::runtime_error
};

// Builds an effect from each package and expects the constructor itself to throw. Failures are
// recorded without leaving the loop, so one wrong case does not hide the results of those after
// it.
void expectRefused(std::vector<Case> const& cases)
{
    vzv2_face_fixtures::Packages packages;
    std::vector<std::vector<Member>> layouts;
    for (Case const& c : cases)
        layouts.push_back(c.members);
    // The packages are written in one call, and paths[i] is taken to belong to cases[i]. The
    // layouts must therefore be collected in the order of the cases, with none skipped.
    auto const paths = packages.make(layouts);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The trace lasts for one turn of the loop, so a failure is reported with the name of its
        // own case.
        SCOPED_TRACE(cases[i].name);
        try {
            vzv2::FaceMaskEffect effect(EffectHash(), paths[i]);
            ADD_FAILURE() << "built";
        } catch (std::runtime_error const& error) {
            // Reaching this handler already proves the type of the exception, so a case without a
            // message has passed by now.
            if (!cases[i].message.empty()) {
                EXPECT_EQ(std::string(error.what()), cases[i].message);
            }
        } catch (...) {
            // Without this handler an exception of another type would leave the function and end
            // the test before the remaining cases.
            ADD_FAILURE() << "not a std::runtime_error";
        }
    }
}

TEST(FaceMaskLoad, DamagedPackagesAreRefusedWithTheirError)
{
    // Used by the last case, whose properties and picture are otherwise complete, so that the
    // missing name is what gets reported.
    std::string const grounds = "[" + ground("always", 0, "red") + "]";
    // Landmarks are numbered 0 to 74, so 75 is the first index refused. With the ring, 75 to 102
    // become usable as well and 103 is the first one refused; -1 gets the same words as an index
    // that is too large. The order of the checks matters too: "pivot x a text" holds a single
    // pivot yet expects "Invalid type", so a wrong type must be found before the pivots are
    // counted. Deformation cases carry no picture because they have no face_mask_data to name one.
    expectRefused({
        {"neither mask nor deformations", maskPackage(properties({{"need_extra_rect", "true"}})),
         "Creating effect does not consist a face mask data and a face deformation data!"},
        {"mask data not an object", maskPackage(properties({{"face_mask_data", "[1, 2]"}})),
         "Creating effect does not consist a face mask data and a face deformation data!"},
        {"74 pivots", maskPackage(properties({{"face_mask_data", maskData(pivotsJson(gridPivots(74)))}}), maskPicture),
         "Too few pivots"},
        {"no pivots", maskPackage(properties({{"face_mask_data", maskData("[]")}}), maskPicture), "Too few pivots"},
        {"x beyond 1", maskPackage(properties({{"face_mask_data", maskData(pivotsWith({1.01, 0.5}))}}), maskPicture),
         "Invalid pivot"},
        {"x below 0", maskPackage(properties({{"face_mask_data", maskData(pivotsWith({-0.01, 0.5}))}}), maskPicture),
         "Invalid pivot"},
        {"y beyond 1", maskPackage(properties({{"face_mask_data", maskData(pivotsWith({0.5, 2}))}}), maskPicture),
         "Invalid pivot"},
        {"pivot x a text",
         maskPackage(properties({{"face_mask_data", maskData(R"([{"x": "0.5", "y": 0.5}])")}}), maskPicture),
         "Invalid type"},
        {"no mask_data",
         maskPackage(properties({{"face_mask_data",
                                  R"({"face_mask_image_path": "mask.png", "face_mask_image_format": "PNG"})"}}),
                     maskPicture),
         fieldError("mask_pivots")},
        {"pivots on one vertical line",
         maskPackage(properties({{"face_mask_data", maskData(pivotsJson(std::vector<Point>(75, Point{0.5, 0.5})))}}),
                     maskPicture),
         "Pivots have no extent"},
        {"mask picture member missing", maskPackage(properties({{"face_mask_data", mask}})), ""},
        {"discrete animation without frames",
         maskPackage(properties({{"face_mask_data",
                                  maskData(pivots75, R"(, "animation": {"type": "discrete", "frame_width": 0.5})")}}),
                     maskPicture),
         fieldError("frame_height")},
        {"personal index 75",
         maskPackage(properties({{"face_mask_data", mask}, {"personal_face_in_indexes", "[0, 1, 75]"}}), maskPicture),
         "Too large index in personal indexes!!!"},
        {"line index 75", maskPackage(properties({{"face_deformations", oneLineDeformation(30, 75, 33)}})),
         "Too large index in face deformations"},
        {"modification index 75", maskPackage(properties({{"face_deformations", oneLineDeformation(30, 33, 75)}})),
         "Too large index in face deformations"},
        {"negative line index", maskPackage(properties({{"face_deformations", oneLineDeformation(-1, 33, 30)}})),
         "Too large index in face deformations"},
        {"ring index 103",
         maskPackage(properties({{"need_extra_rect", "true"}, {"face_deformations", oneLineDeformation(30, 103, 33)}})),
         "Too large index in face deformations"},
        // A number is no boolean: there is no ring, so its indexes are beyond the landmarks.
        {"need_extra_rect as 1",
         maskPackage(properties({{"need_extra_rect", "1"}, {"face_deformations", oneLineDeformation(30, 80, 33)}})),
         "Too large index in face deformations"},
        {"unknown line",
         maskPackage(properties({{"face_deformations", oneLineDeformation(30, 33, 31, 1, 1, 1, "jaw")}})),
         "Incorrect line name!"},
        {"line indexes missing", maskPackage(properties({{"face_deformations", R"({"point_modifications": []})"}})),
         fieldError("line_indexes")},
        {"line of three indexes",
         maskPackage(properties(
             {{"face_deformations",
               R"({"line_indexes": [{"name": "a", "line_indexes": [1, 2, 3]}], "point_modifications": []})"}})),
         "Invalid type"},
        {"rotation a text",
         maskPackage(properties(
             {{"face_deformations",
               R"({"line_indexes": [{"name": "a", "line_indexes": [1, 2]}], "point_modifications": [{"index": 3, "name_of_line": "a", "modification": {"x": 1, "y": 1}, "new_length": 1, "rotation": "left"}]})"}})),
         ""},
        {"ground of another type",
         maskPackage(
             properties({{"face_mask_data", mask},
                         {"backgrounds",
                          R"([{"when_apply": "always", "apply_index": 0, "type": "gradient", "fill_color": "red"}])"}}),
             maskPicture),
         "Unknown ground type"},
        {"ground without when_apply",
         maskPackage(properties({{"face_mask_data", mask},
                                 {"foregrounds", R"([{"apply_index": 0, "type": "blank", "fill_color": "red"}])"}}),
                     maskPicture),
         fieldError("when_apply")},
        {"ground index a text",
         maskPackage(
             properties({{"face_mask_data", mask},
                         {"foregrounds",
                          R"([{"when_apply": "always", "apply_index": "0", "type": "blank", "fill_color": "red"}])"}}),
             maskPicture),
         fieldError("apply_index")},
        {"properties no JSON", maskPackage("{\"face_mask_data\": "), ""},
        {"no properties", {{"effect.json", effects_test::effectJson({}, "\"face_modifications\"")}}, ""},
        {"no effect.json",
         {{"properties.json", QByteArray::fromStdString(properties({{"face_mask_data", mask}}))}},
         ""},
        {"effect without a name",
         {{"effect.json", R"({"version": "2", "type": "face_modifications"})"},
          {"properties.json",
           QByteArray::fromStdString(properties({{"face_mask_data", mask}, {"foregrounds", grounds}}))},
          {"mask.png", maskPicture}},
         fieldError("name")},
    });
}

TEST(FaceMaskLoad, BrokenJsonSaysSo)
{
    vzv2_face_fixtures::Packages packages;
    QString const path = packages.makeOne(maskPackage("{\"face_mask_data\": "));
    try {
        vzv2::FaceMaskEffect effect(EffectHash(), path);
        // FAIL leaves the test at once, so the missing-file check below runs only if the broken
        // JSON was refused.
        FAIL() << "built";
    } catch (std::runtime_error const& error) {
        // With a start position of 0, rfind can match only at the very beginning, which makes this
        // a prefix test. What follows the line break is left open and is printed if the prefix
        // differs.
        EXPECT_EQ(std::string(error.what()).rfind("JSON parsing error\n", 0), 0u) << error.what();
    }
    // A path that cannot be opened has to end in the same exception type as a damaged package.
    EXPECT_THROW(vzv2::FaceMaskEffect(EffectHash(), packages.folder().string().c_str() + QStringLiteral("/none.vzv")),
                 std::runtime_error);
}

// The edges of what is still a usable package.
TEST(FaceMaskLoad, EdgesOfUsablePackagesAreAccepted)
{
    struct Accepted
    {
        char const* name;
        std::vector<Member> members;
    };
    // Several of these mirror a refused case from one step inside the limit: 74 against 75, 102
    // against 103. A picture that is present but undecodable is accepted, while an absent one is
    // refused. Animation type "loop" needs none of the frame fields that "discrete" does. In
    // "later line of a name wins" the first line "a" holds index 200, so loading succeeds only if
    // the second replaces it before indexes are checked; its modification also shows that rotation
    // may be left out.
    std::vector<Accepted> const cases = {
        {"x of 1 and y of 0",
         maskPackage(properties({{"face_mask_data", maskData(pivotsWith({1.0, 0.0}))}}), maskPicture)},
        {"integer pivots", maskPackage(properties({{"face_mask_data", maskData(pivotsWith({1, 0}))}}), maskPicture)},
        {"76 pivots with a ring",
         maskPackage(properties({{"need_extra_rect", "true"}, {"face_mask_data", maskData(pivots76)}}), maskPicture)},
        {"personal index 74",
         maskPackage(properties({{"face_mask_data", mask}, {"personal_face_in_indexes", "[0, 1, 74]"}}), maskPicture)},
        // A text in the list makes the whole list the tuning's triangles, so its 75 is not looked at.
        {"personal indexes with a text",
         maskPackage(properties({{"face_mask_data", mask}, {"personal_face_in_indexes", "[0, 75, \"a\"]"}}),
                     maskPicture)},
        {"line index 74", maskPackage(properties({{"face_deformations", oneLineDeformation(0, 74, 74)}}))},
        {"ring index 102 with need_extra_rect",
         maskPackage(
             properties({{"need_extra_rect", "true"}, {"face_deformations", oneLineDeformation(30, 102, 101)}}))},
        // Stretching to the frame brings the ring without need_extra_rect.
        {"ring index 80 with stretch only",
         maskPackage(properties(
             {{"stretch_extra_rect_on_whole_frame", "true"}, {"face_deformations", oneLineDeformation(30, 80, 33)}}))},
        {"undecodable mask picture", maskPackage(properties({{"face_mask_data", mask}}), "not a picture")},
        {"animated mask",
         maskPackage(
             properties(
                 {{"face_mask_data",
                   maskData(
                       pivots75,
                       R"(, "animation": {"type": "discrete", "frame_width": 0.5, "frame_height": 0.5, "frame_per_second": 10, "frame_count": 4})")}}),
             maskPicture)},
        {"other animation type",
         maskPackage(properties({{"face_mask_data", maskData(pivots75, R"(, "animation": {"type": "loop"})")}}),
                     maskPicture)},
        {"later line of a name wins",
         maskPackage(properties(
             {{"face_deformations",
               R"({"line_indexes": [{"name": "a", "line_indexes": [1, 200]}, {"name": "a", "line_indexes": [1, 2]}], "point_modifications": [{"index": 3, "name_of_line": "a", "modification": {"x": 1, "y": 1}, "new_length": 1}]})"}}))},
        {"grounds as an object",
         maskPackage(properties({{"face_deformations", oneLineDeformation(27, 30, 33)},
                                 {"backgrounds", "{\"one\": " + ground("has_face", 3, "green") + "}"}}))},
    };
    vzv2_face_fixtures::Packages packages;
    std::vector<std::vector<Member>> layouts;
    for (auto const& c : cases)
        layouts.push_back(c.members);
    // As in expectRefused, a path is matched to its case by position alone.
    auto const paths = packages.make(layouts);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        std::unique_ptr<vzv2::FaceMaskEffect> effect;
        // The pointer is declared outside because the macro runs its statement in an inner scope.
        // The fatal form is needed since the next lines dereference the effect: a refusal ends the
        // test here, leaving later cases untried.
        ASSERT_NO_THROW(effect = std::make_unique<vzv2::FaceMaskEffect>(EffectHash(), paths[i]));
        // Both values must be right straight after construction, as nothing has been drawn yet.
        EXPECT_EQ(effect->type(), EffectType::Vzv2FaceMask);
        EXPECT_EQ(effect->engineType(), EngineType::Face);
    }
}

// The exception says only "Too few pivots"; the count found and the count needed go to the log,
// and this test keeps them there.
TEST(FaceMaskLoad, TooFewPivotsAreLoggedWithBothCounts)
{
    vzv2_face_fixtures::Packages packages;
    QString const path = packages.makeOne(
        maskPackage(properties({{"face_mask_data", maskData(pivotsJson(gridPivots(74)))}}), maskPicture));
    // The expected exception is caught inside the lambda, so it never passes through
    // recordsLoggedBy and the captured records are still returned.
    auto const records = test_support::recordsLoggedBy(
        [&] { EXPECT_THROW(vzv2::FaceMaskEffect(EffectHash(), path), std::runtime_error); });
    bool found = false;
    // Loading may log other records, and a record may hold more than this text, so one containing
    // it anywhere is enough.
    for (auto const& record : records)
        found = found || record.text.find("Too few pivots (74, need 75)") != std::string::npos;
    EXPECT_TRUE(found);
}

} // namespace face_mask_load_test
