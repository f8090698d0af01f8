#include "libcore/audio/helpers/m3u.h"

#include <QByteArray>
#include <QTextCodec>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace m3u_test {

using core::audio::helpers::InfoList;
using core::audio::helpers::loadM3u;
using core::audio::helpers::saveAsM3u;
using core::audio::source::FileInfo;
using core::audio::source::Info;
using core::audio::source::RadioInfo;
using core::audio::source::Type;

struct Expected
{
    Type type;
    QString title;
    QString location;
    unsigned long duration; // only for files
};

void PrintTo(Expected const& e, std::ostream* os)
{
    *os << static_cast<int>(e.type) << " \"" << e.title.toStdString() << "\" " << e.location.toStdString() << " "
        << e.duration;
}

void expectItems(InfoList const& items, std::vector<Expected> const& expected)
{
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(::testing::PrintToString(expected[i]));
        ASSERT_TRUE(items[i]);
        EXPECT_EQ(items[i]->type, expected[i].type);
        EXPECT_EQ(items[i]->title, expected[i].title);
        EXPECT_EQ(items[i]->location, expected[i].location);
        EXPECT_EQ(items[i]->identifier, 0);
        if (expected[i].type == Type::file) {
            auto const* file = dynamic_cast<FileInfo const*>(items[i].data());
            ASSERT_NE(file, nullptr);
            EXPECT_EQ(file->duration, expected[i].duration);
        } else {
            EXPECT_EQ(dynamic_cast<RadioInfo const*>(items[i].data()) != nullptr, expected[i].type == Type::radio);
        }
    }
}

InfoList readText(QByteArray text)
{
    QTextStream stream(&text, QIODevice::ReadOnly);
    stream.setCodec(QTextCodec::codecForName("UTF-8"));
    return loadM3u(stream);
}

QByteArray writeText(InfoList const& items)
{
    QByteArray text;
    QTextStream stream(&text, QIODevice::WriteOnly);
    stream.setCodec(QTextCodec::codecForName("UTF-8"));
    saveAsM3u(items, stream);
    // No flush here: each line is flushed as it is written, so the bytes are complete already.
    return text;
}

QSharedPointer<Info> file(QString const& path, QString const& title, unsigned long durationMs)
{
    return QSharedPointer<FileInfo>::create(path, title, durationMs);
}

QSharedPointer<Info> radio(QString const& url, QString const& title)
{
    auto item = QSharedPointer<RadioInfo>::create(url);
    item->title = title;
    return item;
}

// An item kind the format has no lines for.
struct NoSourceInfo : Info
{
    NoSourceInfo() : Info(Type::no_source, QStringLiteral("nothing"), QStringLiteral("/Music/nothing.mp3")) {}
};

TEST(M3uWriting, WritesTheHeaderThenTwoLinesPerItemWithWholeSeconds)
{
    QString const url = QStringLiteral("http://radio.example.org:8000/stream");
    InfoList const items = {file(QStringLiteral("/Music/Song.mp3"), QStringLiteral("Song"), 200500),
                            QSharedPointer<NoSourceInfo>::create(), radio(url, url),
                            file(QStringLiteral("/Music/Short.wav"), QStringLiteral("Short"), 999)};
    EXPECT_EQ(writeText(items), QByteArray("#EXTM3U\n"
                                           "#EXTINF:200,Song\n"
                                           "/Music/Song.mp3\n"
                                           "#EXTINF:-1,http://radio.example.org:8000/stream\n"
                                           "http://radio.example.org:8000/stream\n"
                                           "#EXTINF:0,Short\n"
                                           "/Music/Short.wav\n"));
    EXPECT_EQ(writeText({}), QByteArray("#EXTM3U\n"));
}

TEST(M3uWriting, ListReadsBackEqualWithDurationsRoundedDownToSeconds)
{
    QString const url = QStringLiteral("https://radio.example.org/live?format=mp3&q=1");
    InfoList const items = {
        file(QStringLiteral("/Music/Song.mp3"), QStringLiteral("Song"), 200500),
        radio(url, url),
        // A comma and spaces inside the title belong to the title.
        file(QStringLiteral("/Music/A, B.flac"), QStringLiteral("Artist, Title  of it"), 61000),
        file(QStringLiteral("/Musik/Grüße/日本の歌.ogg"), QStringLiteral("Ünïcødé – 日本の歌 🎵"), 5999),
        // A long recording: more seconds than fit in an int once multiplied by 1000.
        file(QStringLiteral("/Music/Marathon.m4a"), QStringLiteral("Marathon"), 3000000000UL),
        radio(QStringLiteral("mms://radio.example.org/x"), QStringLiteral("My station")),
    };
    QByteArray const text = writeText(items);
    // Non-ASCII text goes out as UTF-8.
    EXPECT_TRUE(text.contains(QStringLiteral("/Musik/Grüße/日本の歌.ogg").toUtf8()));
    expectItems(
        readText(text),
        {
            {Type::file, QStringLiteral("Song"), QStringLiteral("/Music/Song.mp3"), 200000},
            {Type::radio, url, url, 0},
            {Type::file, QStringLiteral("Artist, Title  of it"), QStringLiteral("/Music/A, B.flac"), 61000},
            {Type::file, QStringLiteral("Ünïcødé – 日本の歌 🎵"), QStringLiteral("/Musik/Grüße/日本の歌.ogg"), 5000},
            {Type::file, QStringLiteral("Marathon"), QStringLiteral("/Music/Marathon.m4a"), 3000000000UL},
            {Type::radio, QStringLiteral("My station"), QStringLiteral("mms://radio.example.org/x"), 0},
        });
}

struct ReadCase
{
    char const* name;
    QByteArray text;
    std::vector<Expected> expected;
};

void PrintTo(ReadCase const& c, std::ostream* os)
{
    *os << c.name;
}

class M3uReading : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(M3uReading, GivesTheItemsOfTheText)
{
    expectItems(readText(GetParam().text), GetParam().expected);
}

QString const a = QStringLiteral("/m/a.mp3");
QString const b = QStringLiteral("/m/b.flac");
QString const link = QStringLiteral("http://radio.example.org/s");

INSTANTIATE_TEST_SUITE_P(
    Texts, M3uReading,
    ::testing::Values(
        ReadCase{"empty", "", {}}, ReadCase{"header only", "#EXTM3U\n", {}},
        // As a text editor on another system saves it: CRLF, spaces around the colon and the comma, no final
        // line end.
        ReadCase{"crlf hand written",
                 "#EXTM3U\r\n#EXTINF : 12 , My title\r\n/m/a.mp3\r\n\r\n#EXTINF:-1,Station\r\n"
                 "http://radio.example.org/s",
                 {{Type::file, "My title", a, 12000}, {Type::radio, "Station", link, 0}}},
        ReadCase{"bare lines have empty titles",
                 "#EXTM3U\n/m/a.mp3\nhttp://radio.example.org/s\n",
                 {{Type::file, "", a, 0}, {Type::radio, "", link, 0}}},
        // Blank lines, other comments, a second header, names of other files, a link with white space and a
        // link of an unknown scheme are skipped one line at a time.
        ReadCase{"junk skipped",
                 "#EXTM3U\n\n   \n#EXTVLCOPT:network-caching=1000\n#EXTM3U\nnotes.txt\n/m/cover.jpg\n"
                 "http://a b/c.mp3x\nrtsp://radio.example.org/s\n/m/a.mp3\n#PLAYLIST:x\n/m/b.flac\n",
                 {{Type::file, "", a, 0}, {Type::file, "", b, 0}}},
        // An information line without a title is no information line; the path after it stands alone.
        ReadCase{"no title", "#EXTM3U\n#EXTINF:12,\n/m/a.mp3\n", {{Type::file, "", a, 0}}},
        // An information line takes the next line as its location whatever it is.
        ReadCase{"info then junk",
                 "#EXTM3U\n#EXTINF:5,Lost\nnotes.txt\n#EXTINF:7,Kept\n/m/b.flac\n",
                 {{Type::file, "Kept", b, 7000}}},
        ReadCase{"info then info", "#EXTM3U\n#EXTINF:5,Lost\n#EXTINF:7,Kept\n/m/b.flac\n", {{Type::file, "", b, 0}}},
        ReadCase{"info at the end", "#EXTM3U\n/m/a.mp3\n#EXTINF:5,Last", {{Type::file, "", a, 0}}},
        ReadCase{"suffix in capitals", "#EXTM3U\n/m/B.MP3\n", {{Type::file, "", "/m/B.MP3", 0}}},
        // Without the exact header the text is read in full, from its first line on.
        ReadCase{"headerless",
                 "/m/a.mp3\n#EXTINF:3,Second\n/m/b.flac\nhttp://radio.example.org/s\n",
                 {{Type::file, "", a, 0}, {Type::file, "Second", b, 3000}, {Type::radio, "", link, 0}}},
        ReadCase{
            "header in lower case", "#extm3u\n/m/a.mp3\n/m/b.flac\n", {{Type::file, "", a, 0}, {Type::file, "", b, 0}}},
        ReadCase{"headerless info first", "#EXTINF:4,First\n/m/a.mp3\n", {{Type::file, "First", a, 4000}}},
        // A byte-order mark is not part of the header.
        ReadCase{"bom", "\xEF\xBB\xBF#EXTM3U\n#EXTINF:1,T\n/m/a.mp3\n", {{Type::file, "T", a, 1000}}}),
    [](auto const& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    });

TEST(M3uReading, OddDurationsGiveZeroOrTheirValue)
{
    struct Case
    {
        char const* field;
        unsigned long durationMs;
        char const* title;
    };
    Case const cases[] = {
        // Negative numbers would wrap to a duration of millions of years.
        {"-1", 0, "T"},
        {"-250", 0, "T"},
        {"-0", 0, "T"},
        {"0", 0, "T"},
        {"0012", 12000, "T"},
        // Past the int range: not a number.
        {"99999999999", 0, "T"},
        {"2147483647", 2147483647000UL, "T"},
        // More seconds than fit in an int once multiplied by 1000.
        {"3000000", 3000000000UL, "T"},
        // Not a number at all: the line is no information line, and the path stands alone.
        {"abc", 0, ""},
        {"1.5", 0, ""},
        {"", 0, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.field);
        QByteArray const text = QByteArray("#EXTM3U\n#EXTINF:") + c.field + ",T\n/m/a.mp3\n";
        expectItems(readText(text), {{Type::file, c.title, a, c.durationMs}});
    }
}

TEST(M3uReading, EntryOperatorLeavesThePointerAloneWithoutAnItem)
{
    QByteArray text("notes.txt\n#EXTINF:9,Nine\n/m/a.mp3\n");
    QTextStream stream(&text, QIODevice::ReadOnly);
    QSharedPointer<Info> const before = radio(link, QStringLiteral("before"));
    QSharedPointer<Info> item = before;
    stream >> item;
    EXPECT_EQ(item, before);
    stream >> item;
    expectItems({item}, {{Type::file, "Nine", a, 9000}});
    EXPECT_TRUE(stream.atEnd());
}

} // namespace m3u_test
