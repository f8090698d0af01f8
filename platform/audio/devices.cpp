#include "platform/audio/devices.h"

#include "platform/audio/connection.h"

#include <utility>

namespace platform::audio {

namespace {

detail::ServerState settledState()
{
    detail::Connection& connection = detail::Connection::instance();
    connection.waitSettled();
    return connection.state();
}

} // namespace

std::vector<DeviceInfo> listDevices(Direction direction)
{
    detail::ServerState const state = settledState();
    if (direction == Direction::Capture)
        return state.sources;
    std::vector<DeviceInfo> sinks;
    sinks.reserve(state.sinks.size());
    for (detail::SinkInfo const& sink : state.sinks)
        sinks.push_back({sink.name, sink.description});
    return sinks;
}

std::string defaultDevice(Direction direction)
{
    detail::ServerState const state = settledState();
    return direction == Direction::Playback ? state.defaultSink : state.defaultSource;
}

std::string defaultSinkMonitor()
{
    detail::ServerState const state = settledState();
    for (detail::SinkInfo const& sink : state.sinks)
        if (sink.name == state.defaultSink)
            return sink.monitorSource;
    return std::string();
}

void setChangeListener(std::function<void(bool devicesChanged, bool defaultSinkChanged)> listener)
{
    detail::Connection::instance().setListener(std::move(listener));
}

} // namespace platform::audio
