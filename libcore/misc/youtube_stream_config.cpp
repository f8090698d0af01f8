#include "libcore/misc/youtube_stream_config.h"

#include "libcore/misc/helpers/string_conversions.h"
#include "libcore/misc/youtube_source.h"
#include "libcore/network/i_proxy_settings.h"

#include <json/json.h>

#include <memory>
#include <stdexcept>

namespace core::misc {

namespace {

struct ConfigRelease
{
    void operator()(youtubesource::IYoutubeStreamConfig* config) const
    {
        youtubesource::destroyYoutubeStreamConfig(config);
    }
};

QString textOf(Json::Value const& value)
{
    return helpers::mbtoq(value.asString().c_str());
}

} // namespace

std::string generateYoutubeConfigJson(QString const& url, std::atomic<bool> const* cancelled)
{
    core::network::IProxySettings const* network = core::network::currentProxySettings();
    // A disabled proxy passes nothing on, so a proxy set by an earlier request stays with the libcurl helpers;
    // the resolver's post does not use it.
    if (network && network->isProxyEnabled()) {
        youtubesource::setProxy(
            helpers::qtomb(network->address()).c_str(), helpers::qtomb(QString::number(network->port())).c_str(),
            helpers::qtomb(network->username()).c_str(), helpers::qtomb(network->password()).c_str());
    }

    std::unique_ptr<youtubesource::IYoutubeStreamConfig, ConfigRelease> config(
        youtubesource::generateYoutubeStreamConfig(helpers::qtomb(url).c_str(), cancelled));
    std::vector<char> buffer(config->bufferSize());
    config->copyToBuffer(buffer.data());
    return std::string(buffer.data());
}

YoutubeStreamConfig parseConfig(std::string const& text)
{
    Json::Reader reader;
    Json::Value root;
    if (!reader.parse(text, root, true))
        throw std::runtime_error("Cannot parse config");
    // jsoncpp reads a null or a number at the top level without complaint; the resolver's answer is an object.
    if (!root.isObject())
        throw Json::LogicError("Json::Value: the answer is not an object");

    YoutubeStreamConfig config;
    Json::Value const& duration = root["duration"];
    config.duration = duration.asString().empty() ? -1 : duration.asInt();
    config.title = textOf(root["title"]);
    config.thumbnailUrl = textOf(root["thumbnailUrl"]);
    config.description = textOf(root["description"]);

    Json::Value const& streams = root["streams"];
    // Iterating a text or a number gives nothing in jsoncpp; such an answer is broken, not empty.
    if (!streams.isNull() && !streams.isArray())
        throw Json::LogicError("Json::Value: \"streams\" is not an array");
    for (Json::Value const& element : streams) {
        if (!element.isObject())
            throw Json::LogicError("Json::Value: an element of \"streams\" is not an object");
        YoutubeStreamConfig::Stream stream;
        stream.itag = element["itag"].asInt();
        stream.url = textOf(element["url"]);
        config.streams.push_back(std::move(stream));
    }
    return config;
}

YoutubeStreamConfig generateYoutubeStreamConfigByUrl(QString const& url)
{
    return generateYoutubeStreamConfigByUrl(url, nullptr);
}

YoutubeStreamConfig generateYoutubeStreamConfigByUrl(QString const& url, std::atomic<bool> const* cancelled)
{
    return parseConfig(generateYoutubeConfigJson(url, cancelled));
}

} // namespace core::misc
