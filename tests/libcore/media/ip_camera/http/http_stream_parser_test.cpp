#include "libcore/media/ip_camera/http_stream_parser.h"
#include "tests/libcore/media/ip_camera/http/recording_callback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using core::media::ip_camera::HttpStreamParser;

namespace http_stream_parser_test {

std::string jpeg(std::string const& body)
{
    return std::string("\xFF\xD8", 2) + body + std::string("\xFF\xD9", 2);
}

std::string part(std::string const& body, std::string const& headers = "Content-Type: image/jpeg\r\n")
{
    return "--b0undary\r\n" + headers + "\r\n" + jpeg(body) + "\r\n";
}

struct Case
{
    char const* name;
    std::vector<std::string> reads;
    std::vector<mjpeg_test::Picture> expected;
};

std::vector<Case> cases()
{
    std::string const two = part("one", "X-Timestamp: 1000\r\n") + part("two", "X-Timestamp: 1040\r\n");
    std::string const a = part("a", "X-Timestamp: 7\r\n");
    std::vector<std::string> bytewise;
    for (char c : two)
        bytewise.emplace_back(1, c);
    return {
        {"timestamp header", {part("p", "X-Timestamp: 1000\r\n")}, {{jpeg("p"), 1000}}},
        {"no timestamp header", {part("p")}, {{jpeg("p"), 0}}},
        {"timestamp header of any case", {part("p", "x-timestamp: 55\r\n")}, {{jpeg("p"), 55}}},
        {"timestamp keeps its low 32 bits", {part("p", "X-Timestamp: 4294967301\r\n")}, {{jpeg("p"), 5}}},
        {"timestamp not a number", {part("p", "X-Timestamp: soon\r\n")}, {{jpeg("p"), 0}}},
        {"two pictures in one read", {two}, {{jpeg("one"), 1000}, {jpeg("two"), 1040}}},
        {"delimiter split between reads",
         {two.substr(0, 5), two.substr(5)},
         {{jpeg("one"), 1000}, {jpeg("two"), 1040}}},
        {"second delimiter split",
         {two.substr(0, two.size() / 2 + 12), two.substr(two.size() / 2 + 12)},
         {{jpeg("one"), 1000}, {jpeg("two"), 1040}}},
        {"one byte per read", bytewise, {{jpeg("one"), 1000}, {jpeg("two"), 1040}}},
        {"end marker split between reads", {a.substr(0, a.find('\xD9')), a.substr(a.find('\xD9'))}, {{jpeg("a"), 7}}},
        {"garbage before the first delimiter", {"HTTP-ish preamble\r\n\r\nmore\r\n" + a}, {{jpeg("a"), 7}}},
        {"part without headers", {"--b0undary\r\n\r\n" + jpeg("bare") + "\r\n"}, {{jpeg("bare"), 0}}},
        {"picture incomplete", {"--b0undary\r\n\r\n\xFF\xD8 half"}, {}},
        {"bytes after the end marker dropped",
         {"--b0undary\r\n\r\n" + jpeg("x") + "trailing junk\r\n" + a},
         {{jpeg("x"), 0}, {jpeg("a"), 7}}},
    };
}

TEST(HttpStreamParser, CutsPicturesAndTimestamps)
{
    for (Case const& c : cases()) {
        SCOPED_TRACE(c.name);
        mjpeg_test::RecordingCallback callback;
        HttpStreamParser parser("b0undary", &callback);
        for (std::string const& read : c.reads)
            parser.pushData(read.data(), read.size());
        std::vector<mjpeg_test::Picture> const got = callback.pictures();
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].bytes, c.expected[i].bytes) << i;
            EXPECT_EQ(got[i].timestamp, c.expected[i].timestamp) << i;
        }
    }
}

// A part that claims 2 GB and never ends its picture, and a delimiter followed by endless bytes without a blank
// line: the parser holds no more than its limits (plus one read), and the picture after them still comes.
TEST(HttpStreamParser, BrokenPartsKeepMemoryBounded)
{
    struct Bound
    {
        char const* name;
        std::string start;
        char filler;
        std::size_t total;
        std::size_t limit;
    };
    std::size_t const chunk = 64 * 1024;
    std::vector<Bound> const bounds{
        {"picture that never ends", "--b0undary\r\nContent-Length: 2147483648\r\n\r\n", '\0', 20u << 20,
         HttpStreamParser::kMaxPictureBytes},
        {"headers that never end", "--b0undary\r\n", 'x', 2u << 20, HttpStreamParser::kMaxJunkBytes},
    };
    for (Bound const& b : bounds) {
        SCOPED_TRACE(b.name);
        mjpeg_test::RecordingCallback callback;
        HttpStreamParser parser("b0undary", &callback);
        parser.pushData(b.start.data(), b.start.size());
        std::string const block(chunk, b.filler);
        std::size_t most = 0;
        for (std::size_t sent = 0; sent < b.total; sent += chunk) {
            parser.pushData(block.data(), block.size());
            most = std::max(most, parser.bufferedBytes());
        }
        EXPECT_LE(most, b.limit + chunk);
        EXPECT_EQ(callback.pictureCount(), 0u);
        std::string const next = "\r\n" + part("after", "X-Timestamp: 9\r\n");
        parser.pushData(next.data(), next.size());
        std::vector<mjpeg_test::Picture> const got = callback.pictures();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].bytes, jpeg("after"));
        EXPECT_EQ(got[0].timestamp, 9u);
    }
}

TEST(HttpStreamParser, WaitingForADelimiterKeepsOnlyItsLength)
{
    mjpeg_test::RecordingCallback callback;
    HttpStreamParser parser("b0undary", &callback);
    std::string const noise(1 << 20, 'n');
    parser.pushData(noise.data(), noise.size());
    EXPECT_EQ(parser.bufferedBytes(), std::string("b0undary\r\n").size());
    EXPECT_EQ(parser.boundary(), "b0undary");
}

TEST(HttpHeaders, SplitAtTheLastSeparatorOfALine)
{
    using namespace core::media::ip_camera;
    HttpHeaders const map =
        parseHttpHeaders(QStringLiteral("X-Timestamp: 123456\r\nDate: Mon, 01 Jan\r\n\r\nno separator\r\n:x\r\n"));
    EXPECT_EQ(map.value(QStringLiteral("X-Timestamp")), QStringLiteral("123456"));
    EXPECT_EQ(map.value(QStringLiteral("Date: Mon")), QStringLiteral("01 Jan"));
    EXPECT_FALSE(map.contains(QStringLiteral("Date")));
    EXPECT_EQ(map.size(), 2);
    EXPECT_EQ(headerValue(QStringLiteral("x-timestamp"), map), QStringLiteral("123456"));
    EXPECT_EQ(headerValueAsULong(QStringLiteral("X-TIMESTAMP"), map), 123456ul);
    EXPECT_EQ(headerValueAsULong(QStringLiteral("Missing"), map), 0ul);
    EXPECT_EQ(jpeg_start_marker(), std::string("\xFF\xD8", 2));
    EXPECT_EQ(jpeg_finish_marker(), std::string("\xFF\xD9", 2));
}

} // namespace http_stream_parser_test
