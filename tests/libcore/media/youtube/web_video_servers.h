#pragma once

// The servers a web video needs in the tests: the resolver (a Python server that checks the form and its
// signature and answers the test's JSON files) and nginx, which serves the streams the answers point at and logs
// which of them were fetched. The streams are numbered movies with sound made by ffmpeg, once per build tree
// (test_support::sharedFixture), and copied into each nginx root.

#include "tests/support/background_process.h"
#include "tests/support/http_servers.h"
#include "tests/support/temp_folder.h"

#include <QString>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace web_video_servers {

// The page address every test asks for: "&" and "=" inside it must reach the resolver whole and be signed as
// they are, or the resolver refuses the request.
inline constexpr char kPageUrl[] = "https://www.youtube.com/watch?v=a=b&t=1s&sig=forged&os=linux";

// Stream files the servers hold, under the nginx root.
struct Streams
{
    static constexpr char kStandard[] = "/sd.mp4"; // 320 x 240, a 440 Hz tone
    static constexpr char kHigh[] = "/hd.mp4";     // 640 x 360, a 440 Hz tone
    static constexpr char kHls[] = "/hls/index.m3u8";
    static constexpr char kLong[] = "/long.mp4"; // 160 x 120, 60 s at 5 pictures a second, a 440 Hz tone in mono
};

class WebVideoServers
{
public:
    WebVideoServers();
    ~WebVideoServers();

    // Points the program's resolver at an answer of `streams` (tag, address) and returns its name.
    void answer(std::vector<std::pair<int, std::string>> const& streams);
    // Points the program's resolver at a raw answer text.
    void answerText(std::string const& text);
    // Points the program's resolver at one of the resolver's other paths ("/html", "/sleep") or at any address.
    void useResolverPath(std::string const& path);
    void useResolverAddress(std::string const& address);

    // The address of a stream file of nginx, and of a server that accepts and never answers.
    std::string streamUrl(std::string const& path) const { return nginx.url(path); }
    std::string silentUrl() const;

    // The paths of the media files nginx served, in log order (the resolver's requests are not among them).
    std::vector<std::string> fetchedMedia() const;
    // The page addresses the resolver was asked about.
    std::vector<std::string> askedPages() const;

    test_support::NginxServer nginx;

private:
    test_support::TempFolder m_folder;
    test_support::BackgroundProcess m_resolver;
    int m_resolverPort = 0;
    int m_answers = 0;
};

} // namespace web_video_servers
