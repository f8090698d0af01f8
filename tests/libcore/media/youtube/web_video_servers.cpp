/*
 * Runs two local servers for the web-video tests: an nginx that serves generated movies and a
 * Python resolver that serves prepared answers. The movies are made through a shared fixture and
 * copied into the nginx root before the resolver starts. An answer is written to the resolver's
 * folder, and its address is then published in an environment variable. Afterwards tests read the
 * fetched paths from nginx's access log and the requested pages from the resolver's request file.
 */
#include "tests/libcore/media/youtube/web_video_servers.h"

#include "libcore/misc/build_values.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/eventually.h"
#include "tests/support/shared_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace web_video_servers {

namespace {

namespace mf = test_support::movie_files;

// Every setting of a movie, for the fixture's key.
std::string describe(mf::MovieSpec const& spec)
{
    std::ostringstream text;
    // This text becomes part of the fixture's key. A setting left out of it could change without
    // the key changing, and movies made with the old value would be used again.
    text << spec.width << "x" << spec.height << " fps " << spec.fps << " seconds " << spec.seconds << " key "
         << spec.keyInterval << " audio " << int(spec.audio) << " rate " << spec.audioRate << " channels "
         << spec.audioChannels << " codec " << int(spec.codec) << " marker " << spec.cornerMarker << " rotate "
         << spec.rotate << " flashes " << spec.flashes << " variable " << spec.variableRate;
    return text.str();
}

// The stream files, made once per build tree (test_support::sharedFixture) and copied into each nginx root, which
// the tests' servers may change.
std::filesystem::path const& madeStreams()
{
    static std::filesystem::path folder;
    static std::once_flag once;
    // Runs once per process. If making the movies throws, the flag stays unset and the next caller
    // tries again.
    std::call_once(once, [] {
        mf::MovieSpec sd;
        sd.width = 320;
        sd.height = 240;
        sd.seconds = 3.0;
        sd.audio = mf::Audio::Tone;
        sd.audioRate = 44100;
        // Copied after sd is filled in, so duration, tone and sample rate carry over; only the
        // picture size differs.
        mf::MovieSpec hd = sd;
        hd.width = 640;
        hd.height = 360;
        mf::MovieSpec longOne = sd;
        longOne.width = 160;
        longOne.height = 120;
        // Keeps the long movie cheap: 5 pictures a second for 60 seconds are 300 pictures.
        longOne.fps = 5;
        longOne.seconds = 60.0;
        // Its sound only has to play for as long as its pictures: one channel takes half the encoder's time.
        longOne.audioChannels = 1;

        // The movies are drawn and their ffmpeg command lines built by the movie fixtures, from these settings.
        std::filesystem::path const here = std::filesystem::path(__FILE__).parent_path();
        std::filesystem::path const av = here / "../../../platform/av";
        // Null when the variable is not set, hence the check below before it is added to a
        // std::string. The value is part of the key, so another setting gives another fixture.
        char const* ffmpeg = std::getenv("VZ_FFMPEG");
        test_support::FixtureRecipe recipe;
        recipe.name = "web-video-streams";
        // The segment length is written out here and passed again to makeHls below; both have to
        // change together, or the key no longer describes the files.
        recipe.commands = std::string("ffmpeg ") + (ffmpeg ? ffmpeg : "") + "\n" + Streams::kStandard + " " +
                          describe(sd) + "\n" + Streams::kHigh + " " + describe(hd) + "\n" + Streams::kLong + " " +
                          describe(longOne) + "\nhls/index.m3u8 of " + Streams::kStandard + " segments 1.0\n";
        // The sources that draw and encode the movies belong to the recipe along with their
        // settings.
        recipe.inputs = {av / "movie_fixtures.h", av / "movie_fixtures.cpp", av / "audio_fixtures.h",
                         av / "audio_fixtures.cpp"};
        folder = test_support::sharedFixture(recipe, [&](std::filesystem::path const& made) {
            QString const root = QString::fromStdString(made.string());
            // The stream names are appended without a separator, so they have to begin with a
            // slash.
            mf::makeNumberedMovie(root + Streams::kStandard, sd);
            mf::makeNumberedMovie(root + Streams::kHigh, hd);
            mf::makeNumberedMovie(root + Streams::kLong, longOne);
            // Cut from the standard movie, so it has to come after that one is made.
            mf::makeHls(root + "/hls", root + Streams::kStandard, 1.0);
        });
    });
    return folder;
}

std::string resolverScript()
{
    // Next to this file, which the test programs of both web-video folders compile.
    return (std::filesystem::path(__FILE__).parent_path() / "webvideo_resolver.py").string();
}

} // namespace

WebVideoServers::WebVideoServers() : nginx("")
{
    // The files go into a root that may already have content, which is why existing files are
    // overwritten.
    std::filesystem::copy(madeStreams(), nginx.root(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // Created before the resolver starts, since its path is among the script's arguments.
    std::filesystem::create_directories(m_folder.path() / "answers");
    std::string const portFile = (m_folder.path() / "port").string();
    m_resolver.start({"python3", resolverScript(), (m_folder.path() / "answers").string(), portFile,
                      (m_folder.path() / "requests.jsonl").string()},
                     (m_folder.path() / "resolver.log").string(), SIGKILL,
                     {{"VZ_WEBVIDEO_SIGNING_TEXT", VZ_WEBVIDEO_SIGNING_TEXT}});
    // The resolver reports its port through this file, so the file's appearance marks it as
    // started. Throwing here skips this class's destructor, because construction has not finished;
    // members already built are still destroyed.
    if (!test_support::eventually([&] { return std::filesystem::exists(portFile); }, 10000))
        throw std::runtime_error("the resolver did not start: " + m_resolver.log());
    m_resolverPort = std::stoi(test_support::readTextFile(portFile));
}

WebVideoServers::~WebVideoServers()
{
    // The environment belongs to the whole process. Left in place, the address would point later
    // tests at a resolver that has stopped.
    unsetenv("VEZMORA_WEBVIDEO_RESOLVER");
    m_resolver.stop(1000, SIGKILL);
}

void WebVideoServers::answer(std::vector<std::pair<int, std::string>> const& streams)
{
    QJsonArray list;
    for (auto const& [tag, url] : streams)
        list.append(QJsonObject{{"itag", tag}, {"url", QString::fromStdString(url)}});
    // The duration is 3 whichever streams are listed, also for the 60-second movie. A test that
    // needs another value has to supply its own JSON through answerText.
    QJsonObject const root{{"duration", 3}, {"title", "A test video"}, {"streams", list}};
    answerText(QJsonDocument(root).toJson().toStdString());
}

void WebVideoServers::answerText(std::string const& text)
{
    // A new name for each call: the first is answer1, the next answer2. Earlier answers are not
    // overwritten and stay reachable under their own paths.
    std::string const name = "answer" + std::to_string(++m_answers);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the next line publishes its address.
    std::ofstream(m_folder.path() / "answers" / (name + ".json"), std::ios::binary) << text;
    useResolverPath("/answer/" + name);
}

void WebVideoServers::useResolverPath(std::string const& path)
{
    useResolverAddress("http://127.0.0.1:" + std::to_string(m_resolverPort) + path);
}

void WebVideoServers::useResolverAddress(std::string const& address)
{
    // The last argument replaces an earlier value, so the most recent call decides.
    setenv("VEZMORA_WEBVIDEO_RESOLVER", address.c_str(), 1);
}

std::string WebVideoServers::silentUrl() const
{
    // The resolver's /sleep path reads a request and never answers, whatever its method.
    return "http://127.0.0.1:" + std::to_string(m_resolverPort) + "/sleep";
}

std::vector<std::string> WebVideoServers::fetchedMedia() const
{
    std::vector<std::string> paths;
    for (auto const& entry : nginx.accessLog())
        paths.push_back(entry.uri.substr(0, entry.uri.find('?')));
    return paths;
}

std::vector<std::string> WebVideoServers::askedPages() const
{
    std::vector<std::string> pages;
    std::istringstream lines(test_support::readTextFile((m_folder.path() / "requests.jsonl").string()));
    for (std::string line; std::getline(lines, line);) {
        QJsonObject const request = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        // Form fields are arrays, and only the first url counts. A missing form, a missing url or
        // a line that is not JSON gives an empty array, so the request still appears in the
        // result, as a placeholder, and positions keep matching the order of requests.
        QJsonArray const urls = request["form"].toObject()["url"].toArray();
        pages.push_back(urls.isEmpty() ? std::string("<none>") : urls.at(0).toString().toStdString());
    }
    return pages;
}

} // namespace web_video_servers
