/*
 * Checks the conversions between enumeration values and the words stored for them. Most
 * enumerations go through one table: vocabularies() pairs numbers with words and wraps the two
 * converters of each, and the first test drives every row through the same checks. Source kinds
 * and transitions have tests of their own, because a value without a word gives "unknown" for the
 * one and an exception for the other. The last test pins the package member names and media list
 * keys as literal text.
 */
#include "libcore/data/tags.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cctype>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tags_test {

namespace tags = core::data::tags;

// One enumeration's stored words as the package format fixes them, written out here rather than taken from the
// constants, so that a changed word is caught.
struct Vocabulary
{
    // Label for the failure trace only; the checks do not depend on it.
    char const* what;
    std::vector<std::pair<int, std::string>> words;
    // The value read from text that is no word of this enumeration. It need not be 0, nor a value
    // that has a word: both chroma-key rows use 1, and the matting row uses 0, which is absent
    // from its list.
    int fallback;
    int unnamed; // a value without a word, which writes the empty string
    // The converters take and return int, so that enumerations of different types fit in one
    // vector and run through one loop.
    std::function<std::string(int)> toName;
    std::function<int(std::string const&)> fromName;
};

// E is deduced from the two function pointers, so a row cannot pair the writer of one enumeration
// with the reader of another: the two deductions would disagree and the call would not compile.
template <typename E>
Vocabulary vocabulary(char const* what, std::vector<std::pair<int, std::string>> words, int fallback, int unnamed,
                      std::string (*toName)(E), E (*fromName)(std::string const&))
{
    // The lambdas copy the function pointers, so a Vocabulary stays usable after this call has
    // returned. The cast does not check the number, which lets the test pass values such as -1
    // that have no enumerator.
    return {what,
            std::move(words),
            fallback,
            unnamed,
            [toName](int value) { return toName(static_cast<E>(value)); },
            [fromName](std::string const& name) { return static_cast<int>(fromName(name)); }};
}

// The numbers are part of what is tested: inserting or reordering an enumerator shifts the values
// and fails a row here. When an enumeration gains a word, extend its list and move the unnamed
// value on, since that one must stay without a word; for rotation the words cover 0 to 3 and the
// unnamed value is 4.
std::vector<Vocabulary> vocabularies()
{
    return {
        vocabulary("rotation", {{0, "0"}, {1, "90"}, {2, "180"}, {3, "270"}}, 0, 4, &tags::rotationToString,
                   &tags::stringToRotation),
        vocabulary("scale", {{0, "fit"}, {1, "fill"}, {2, "fit_by_height"}, {3, "fit_by_width"}, {4, "stretch"}}, 0, 5,
                   &tags::scaleToString, &tags::stringToScale),
        vocabulary("video looping", {{0, "off"}, {1, "all"}, {2, "one"}}, 0, 3, &tags::loopingModeToString,
                   &tags::stringToLoopingMode),
        vocabulary("audio looping", {{0, "off"}, {1, "all"}, {2, "one"}}, 0, 3, &tags::audioLoopModeToString,
                   &tags::stringToAudioLoopMode),
        vocabulary("equaliser",
                   {{0, "normal"},
                    {1, "rock"},
                    {2, "rap"},
                    {3, "grunge"},
                    {4, "metal"},
                    {5, "dance"},
                    {6, "techno"},
                    {7, "country"},
                    {8, "jazz"},
                    {9, "acoustics"},
                    {10, "folk"},
                    {11, "classical"},
                    {12, "blues"},
                    {13, "retro"},
                    {14, "reggae"},
                    {15, "opera"},
                    {16, "swing"},
                    {17, "speech"}},
                   0, 18, &tags::equalizerTypeToString, &tags::stringToEqualizerType),
        vocabulary("background mode", {{0, "blur"}, {1, "replace"}, {2, "chromakey"}}, 0, 3,
                   &tags::virtualBackgroundModeToString, &tags::stringToVirtualBackgroundMode),
        vocabulary("matting model", {{1, "auto"}, {2, "quality"}, {3, "speed"}}, 0, 0,
                   &tags::portraitMattingModelTypeToString, &tags::stringToPortraitMattingModelType),
        vocabulary("chroma-key set-up", {{0, "auto"}, {1, "picker"}}, 1, 2, &tags::chromakeySetupModeToString,
                   &tags::stringToChromakeySetupMode),
        vocabulary("chroma-key algorithm", {{0, "yuv_ellipsoid"}, {1, "hsl"}}, 1, 2, &tags::chroamkeyAlgorithmToString,
                   &tags::stringToChromakeyAlgorithmType),
        vocabulary(
            "scrolling",
            {{0, "none"}, {1, "horizontal_r_l"}, {2, "vertical_t_b"}, {3, "horizontal_l_r"}, {4, "vertical_b_t"}}, 0, 5,
            &tags::textScrollingTypeToString, &tags::stringToTextScrollingType),
        vocabulary("period", {{0, "half_day"}, {1, "full_day"}}, 0, 2, &tags::timePeriodToString,
                   &tags::stringToTimePeriod),
        vocabulary("date order", {{0, "None"}, {1, "DDMMYY"}, {2, "MMDDYY"}, {3, "DDMMYYYY"}, {4, "MMDDYYYY"}}, 0, 5,
                   &tags::timeDateRoleToString, &tags::stringToTimeDateRole),
    };
}

// Swaps the case of each letter and leaves other characters alone: "fit_by_width" becomes
// "FIT_BY_WIDTH", "None" becomes "nONE", and "90" stays "90". The casts to unsigned char are
// needed because the cctype functions are undefined for negative char values.
std::string flipCase(std::string word)
{
    for (char& c : word)
        c = std::islower(static_cast<unsigned char>(c)) ? char(std::toupper(static_cast<unsigned char>(c)))
                                                        : char(std::tolower(static_cast<unsigned char>(c)));
    return word;
}

// Raises the first letter only, so "horizontal_r_l" becomes "Horizontal_r_l". The result equals
// the input when the word already starts with a capital or with a digit.
std::string capitalised(std::string word)
{
    if (!word.empty())
        word[0] = char(std::toupper(static_cast<unsigned char>(word[0])));
    return word;
}

// Every word writes and reads back as its value; a word in other letter case, with a blank around it, empty, or
// unknown reads as the enumeration's fallback; a value without a word writes the empty string.
TEST(DataTagsTest, EveryEnumerationWordRoundTripsAndOthersGiveTheFallback)
{
    for (auto const& v : vocabularies()) {
        // Names the enumeration in each failure below, since the loop runs the same lines for all
        // of them.
        SCOPED_TRACE(v.what);
        for (auto const& [value, word] : v.words) {
            SCOPED_TRACE(word);
            EXPECT_EQ(v.toName(value), word);
            EXPECT_EQ(v.fromName(word), value);

            // The variant with a zero byte at its end is one character longer than the word. A
            // reader that compared it as a C string would stop at that byte and accept it.
            std::vector<std::string> variants{" " + word, word + " ", word + std::string(1, '\0'), flipCase(word),
                                              capitalised(word)};
            for (auto const& variant : variants) {
                // Some variants are words themselves: both case changes leave "90" as it is, and
                // "DDMMYY" capitalised is still "DDMMYY". Those must read as their own value, so
                // the fallback is not expected of them.
                bool const isAWord = std::any_of(v.words.begin(), v.words.end(),
                                                 [&](auto const& other) { return other.second == variant; });
                if (!isAWord) {
                    EXPECT_EQ(v.fromName(variant), v.fallback) << "'" << variant << "'";
                }
            }
        }
        // The empty string is also what a value without a word writes, so such a value reads back
        // as the fallback: rotation 4 writes "" and returns as 0. For the matting model the
        // unnamed value and the fallback are both 0, so there it survives the trip.
        EXPECT_EQ(v.fromName(""), v.fallback);
        EXPECT_EQ(v.fromName("unknown"), v.fallback);
        EXPECT_EQ(v.toName(v.unnamed), "");
        // A value below the range is tried as well as one outside the words, so a converter that
        // indexed a table with only an upper bound check would be caught.
        EXPECT_EQ(v.toName(-1), "");
    }
}

// Words shared by several enumerations read as each one's own value.
TEST(DataTagsTest, SharedWordsReadPerEnumeration)
{
    using core::video::chromakey::SetupMode;
    using core::video::portrait_matting::ModelType;
    // The same word gives 1 here and 0 on the next line, so the readers cannot share one lookup.
    EXPECT_EQ(tags::stringToPortraitMattingModelType("auto"), ModelType(1));
    EXPECT_EQ(tags::stringToChromakeySetupMode("auto"), SetupMode(0));
    // "None" is the date order's value 0 and "none" the scrolling type's; the other spelling reaches value 0 only
    // through the fallback, which for both is 0 as well.
    EXPECT_EQ(tags::stringToTimeDateRole("none"), core::video::time::DateRole(0));
    EXPECT_EQ(tags::stringToTextScrollingType("None"), core::video::text::ScrollingType(0));
    EXPECT_EQ(tags::rotationToString(core::video::Rotation(0)), "0");
    EXPECT_EQ(tags::stringToRotation("45"), core::video::Rotation(0));
    // "rock" is value 1; the capital letter makes it an unknown word, which reads as 0.
    EXPECT_EQ(tags::stringToEqualizerType("Rock"), core::audio::effects::EqualizerType(0));
}

// Source kinds are kept out of the common table because a kind without a word writes "unknown"
// instead of the empty string.
TEST(DataTagsTest, SourceKindNames)
{
    using core::video::source::info::Type;
    // The numbering skips 12, which has no word; it is tried further down together with values
    // outside the list.
    std::vector<std::pair<int, std::string>> const words{
        {0, "none"},       {1, "blank"},       {2, "webcam"},      {3, "image"},         {4, "movie"},
        {5, "fullscreen"}, {6, "screen"},      {7, "custom_area"}, {8, "cursor_area"},   {9, "application"},
        {10, "game"},      {11, "ipcam"},      {13, "youtube"},    {14, "mobile"},       {15, "web"},
        {16, "rtmp"},      {17, "video_call"}, {18, "ndi"},        {19, "presentation"}, {20, "pdf"},
    };
    for (auto const& [value, word] : words) {
        SCOPED_TRACE(word);
        EXPECT_EQ(tags::sourceTypeToName(Type(value)), word);
        EXPECT_EQ(tags::nameToSourceType(word), Type(value));
    }
    // Kinds without a word write "unknown", which reads back as no source, never as one of them.
    for (int value : {12, 21, -1, 1000})
        EXPECT_EQ(tags::sourceTypeToName(Type(value)), "unknown") << value;
    EXPECT_EQ(tags::nameToSourceType("unknown"), Type(0));
    // "12" is here to show that a number in the text is not taken as the kind's value.
    for (std::string const name : {"Webcam", "WEBCAM", " webcam", "webcam ", "", "12", "camera"})
        EXPECT_EQ(tags::nameToSourceType(name), Type(0)) << "'" << name << "'";
}

TEST(DataTagsTest, TransitionsUseTheTransitionTableNames)
{
    using core::video::transition::Type;
    // The loop takes its types from the transition table itself, so a type added to that list is
    // covered without a change here.
    for (Type type : core::video::transition::typeList()) {
        std::string const word = tags::transitionTypeToString(type);
        SCOPED_TRACE(word);
        EXPECT_FALSE(word.empty());
        // Compares with the table's own name rather than a literal, so this checks that the two
        // agree and not what the spelling is.
        EXPECT_EQ(word, core::video::transition::name(type).toStdString());
        EXPECT_EQ(tags::stringToTransitionType(word), type);
        // Another letter case names no transition: it reads as Cut, whatever it named.
        if (flipCase(word) != word) {
            // The check is skipped for a name without letters, whose flipped form would be the
            // same valid name.
            EXPECT_EQ(tags::stringToTransitionType(flipCase(word)), Type::Cut);
        }
    }
    EXPECT_EQ(tags::stringToTransitionType(""), Type::Cut);
    EXPECT_EQ(tags::stringToTransitionType("Crossfade "), Type::Cut);
    // Unlike the enumerations of the common table, a transition without a name throws. The failure
    // recorded after the call is reached only if nothing was thrown; the text of the exception is
    // compared too.
    for (int value : {18, -1}) {
        try {
            tags::transitionTypeToString(Type(value));
            ADD_FAILURE() << value << " gave a name";
        } catch (std::logic_error const& error) {
            EXPECT_STREQ(error.what(), "Invalid video transition type.");
        }
    }
}

// The names other programs and older packages rely on, spelling mistakes included.
TEST(DataTagsTest, PackageMemberNamesAndMediaListKeys)
{
    // The left side is a std::string so that the comparison below is of characters and not of
    // pointers.
    std::vector<std::pair<std::string, char const*>> const fixed{
        {tags::kMemberProjectJson, "project.json"},
        {tags::kMemberPresetJson, "preset.json"},
        {tags::kMemberPreviewPng, "preview.png"},
        {tags::kMemberPresetStem, "preset"},
        {tags::kMemberMediaJson, "media.json"},
        {tags::kMemberPresetExtension, ".vzbox"},
        {tags::kMemberMediaFolder, "media/"},
        {tags::kMemberFilesFolder, "files/"},
        {tags::kOrginalPath, "orginal_path"},
        {tags::kArchivePath, "archive_path"},
        {tags::kFileList, "file_list"},
        {tags::kName, "name"},
    };
    for (auto const& [constant, text] : fixed)
        EXPECT_EQ(constant, text);
}

} // namespace tags_test
