// The background list's split into images, videos and downloads and its display order: the fixed entries first,
// then by name regardless of case, by code units rather than numbers.

#include "tests/support/test_main.h"
#include "ui/tools/virtual_background/backgrounds/i_background_info.h"
#include "ui/tools/virtual_background/backgrounds/i_download_info.h"
#include "ui/tools/virtual_background/backgrounds/list_item.h"
#include "ui/tools/virtual_background/backgrounds/splitted_list_items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Each test writes its input as short strings, turns them into real list items over small
// in-memory records, runs the sort or split function on them and compares the result, read back as
// the same kind of strings. itemOf and itemsOf build the items and namesOf reads them back, so a
// table row needs no files, library or event loop. The two helpers must agree on the marks "-" and
// "+", since a mark changed in only one of them would make the rows with fixed entries fail.
VZ_USE_TEST_MAIN(gui_application);

namespace backgrounds_order_test {

using namespace ui::tools::virtual_background::backgrounds;

// A background record with a name, a kind and a media type and nothing else.
class Record : public IBackgroundInfo
{
public:
    Record(QString name, BackgroundKind kind, MediaType type) : m_name(std::move(name)), m_kind(kind), m_type(type) {}
    // The name doubles as the id, so two records with the same name also share an id.
    QString id() const override { return m_name; }
    BackgroundKind kind() const override { return m_kind; }
    bool isRemovable() const override { return false; }
    QString name() const override { return m_name; }
    bool canBeFavourite() const override { return false; }
    bool isFavourite() const override { return false; }
    QString filePath() const override { return QString(); }
    MediaType mediaType() const override { return m_type; }

private:
    QString m_name;
    BackgroundKind m_kind;
    MediaType m_type;
};

// An offered background that is never downloading; its media type is fixed to an image, so a ":d"
// entry cannot stand for an offered video.
class Offer : public IDownloadInfo
{
public:
    explicit Offer(QString name) : m_name(std::move(name)) {}
    QString id() const override { return m_name; }
    QString name() const override { return m_name; }
    MediaType mediaType() const override { return MediaType::Image; }
    bool isDownloading() const override { return false; }
    double progress() const override { return 0.0; }

private:
    QString m_name;
};

// "No Background" and "Transparent" are written "-" and "+"; a name alone is an image file, "name:v" a video,
// "name:u" an unsupported one, "name:d" a download.
std::shared_ptr<IListItem> itemOf(std::string const& text)
{
    if (text == "-")
        return std::make_shared<ListItem>(
            std::make_shared<Record>("No Background", BackgroundKind::NoBackground, MediaType::None));
    if (text == "+")
        return std::make_shared<ListItem>(
            std::make_shared<Record>("Transparent", BackgroundKind::Transparent, MediaType::None));
    // Without a colon, find gives npos and substr takes the whole text; "clip:v" gives the name
    // "clip" and the tag "v".
    QString const name = QString::fromStdString(text.substr(0, text.find(':')));
    // The npos case needs its own branch: npos + 1 wraps to 0, so the tag would be the whole text
    // and an image named "d" would turn into a download.
    std::string const tag = text.find(':') == std::string::npos ? "" : text.substr(text.find(':') + 1);
    if (tag == "d")
        return std::make_shared<ListItem>(std::make_shared<Offer>(name));
    // Any tag other than "v" or "u", the empty one included, falls through to an image.
    MediaType const type = tag == "v" ? MediaType::Video : (tag == "u" ? MediaType::Unsupported : MediaType::Image);
    return std::make_shared<ListItem>(std::make_shared<Record>(name, BackgroundKind::File, type));
}

ListItems itemsOf(std::vector<std::string> const& texts)
{
    ListItems items;
    for (std::string const& text : texts)
        items.push_back(itemOf(text));
    return items;
}

// The tag is not written back: "clip:v" is read as "clip", so expected lists hold bare names.
std::vector<std::string> namesOf(ListItems const& items)
{
    std::vector<std::string> names;
    for (std::shared_ptr<IListItem> const& item : items) {
        // An item without a background record counts as a plain file here, so downloads can be
        // listed by name too.
        BackgroundKind const kind = item->backgroundInfo() ? item->backgroundInfo()->kind() : BackgroundKind::File;
        names.push_back(kind == BackgroundKind::NoBackground
                            ? "-"
                            : (kind == BackgroundKind::Transparent ? "+" : item->name().toStdString()));
    }
    return names;
}

TEST(BackgroundListOrder, FixedEntriesFirstThenNamesRegardlessOfCase)
{
    struct Row
    {
        char const* name;
        std::vector<std::string> given;
        std::vector<std::string> sorted;
    };
    // The row "b", "C", "a" shows that case is ignored: by plain code units "C" (67) would come
    // before "a" (97). "Image10" precedes "Image2" because "1" is below "2" at the first differing
    // character. "Alps" after "-" shows that the fixed entries are not placed by name, as "Alps"
    // sorts before "No Background".
    Row const rows[] = {
        {"empty", {}, {}},
        {"only the fixed entries, Transparent first", {"+", "-"}, {"-", "+"}},
        {"case does not count", {"beach", "Autumn", "city"}, {"Autumn", "beach", "city"}},
        {"no numeric order", {"Image2", "Image10"}, {"Image10", "Image2"}},
        {"fixed entries anywhere", {"zoo", "+", "Alps", "-", "meadow"}, {"-", "+", "Alps", "meadow", "zoo"}},
        {"without fixed entries", {"b", "C", "a"}, {"a", "b", "C"}},
        {"one fixed entry", {"b", "+", "a"}, {"+", "a", "b"}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(namesOf(sortListItems(itemsOf(row.given))), row.sorted);
    }
}

TEST(BackgroundListOrder, SortingKeepsTheSameEntries)
{
    ListItems const given = itemsOf({"b", "-", "a"});
    ListItems const sorted = sortListItems(given);
    // Asserted rather than expected, because front() on an empty list below would be undefined.
    ASSERT_EQ(sorted.size(), 3u);
    // Compares the pointers, not the names: the "-" given second must come first as the very same
    // object, not as an equal copy.
    EXPECT_EQ(sorted.front(), *std::next(given.begin()));
}

TEST(BackgroundListSplit, ImagesVideosAndDownloadsKeepTheirOrder)
{
    struct Row
    {
        char const* name;
        std::vector<std::string> given;
        std::vector<std::string> images;
        std::vector<std::string> videos;
        std::vector<std::string> downloads;
    };
    // The expected lists follow the given order, not the sorted one: "b" stays before "a". In the
    // last row "n" is missing from all three lists, which is how an unsupported file is shown to
    // be dropped.
    Row const rows[] = {
        {"empty", {}, {}, {}, {}},
        {"a video among images", {"b", "clip:v", "a"}, {"b", "a"}, {"clip"}, {}},
        {"fixed entries go with the images", {"+", "clip:v", "-"}, {"+", "-"}, {"clip"}, {}},
        {"downloads apart, unsupported nowhere", {"x:d", "n:u", "a", "y:d"}, {"a"}, {}, {"x", "y"}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        SplittedListItems const split = splitListItems(itemsOf(row.given));
        EXPECT_EQ(namesOf(split.images), row.images);
        EXPECT_EQ(namesOf(split.videos), row.videos);
        EXPECT_EQ(namesOf(split.downloads), row.downloads);
    }
}

} // namespace backgrounds_order_test
