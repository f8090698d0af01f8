#include "platform/audio/capture.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop-api.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <stdexcept>

namespace platform::audio {

namespace {

pa_sample_format_t pulseFormat(SampleFormat format)
{
    return format == SampleFormat::S16LE ? PA_SAMPLE_S16LE : PA_SAMPLE_FLOAT32LE;
}

// Fragments of about 10 ms keep the capture latency low without waking the thread for every few frames.
constexpr unsigned int fragmentMilliseconds = 10;

} // namespace

bool isSupportedCaptureFormat(CaptureFormat const& format)
{
    bool const knownType = format.sampleFormat == SampleFormat::S16LE || format.sampleFormat == SampleFormat::Float32LE;
    return knownType && (format.channels == 1 || format.channels == 2) && format.rate >= 8000 && format.rate <= 384000;
}

struct CaptureStream::Impl
{
    std::string source;
    CaptureFormat format;
    CaptureListener listener;

    pa_threaded_mainloop* mainloop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    // Touched on the stream's thread, and by the destructor with the loop's lock held.
    bool streamReady = false;
    bool finished = false;
    bool stopping = false;

    void fail(int error)
    {
        if (finished || stopping) {
            return;
        }
        finished = true;
        if (stream) {
            pa_stream_set_read_callback(stream, nullptr, nullptr);
            pa_stream_set_state_callback(stream, nullptr, nullptr);
        }
        if (listener.failed) {
            listener.failed(error);
        }
    }

    int errorOf(int pulseError) const
    {
        switch (pulseError) {
        case PA_ERR_ACCESS:
        case PA_ERR_AUTHKEY:
            return AccessRefused;
        case PA_ERR_NOENTITY:
            // Before the stream ran this is the source that is not there; afterwards the server took it away.
            return streamReady ? StreamFailed : NoSuchSource;
        default:
            return StreamFailed;
        }
    }

    static void onContextState(pa_context* context, void* userdata)
    {
        auto* self = static_cast<Impl*>(userdata);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            self->openStream();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            self->fail(self->errorOf(pa_context_errno(context)));
            break;
        default:
            break;
        }
    }

    static void onStreamState(pa_stream* stream, void* userdata)
    {
        auto* self = static_cast<Impl*>(userdata);
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            self->streamReady = true;
            if (!self->finished && self->listener.started) {
                self->listener.started();
            }
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            // A source unplugged under a stream that may not move ends it as terminated or failed, depending on
            // the server; either way the capture is over.
            self->fail(self->errorOf(pa_context_errno(self->context)));
            break;
        default:
            break;
        }
    }

    static void onRead(pa_stream* stream, std::size_t, void* userdata)
    {
        auto* self = static_cast<Impl*>(userdata);
        void const* data = nullptr;
        std::size_t size = 0;
        while (pa_stream_readable_size(stream) > 0) {
            if (pa_stream_peek(stream, &data, &size) < 0) {
                self->fail(StreamFailed);
                return;
            }
            if (size == 0) {
                break;
            }
            // A hole (data == nullptr) carries no sound; it is dropped like the data.
            if (data && !self->finished && self->listener.data) {
                self->listener.data(static_cast<char const*>(data), size);
            }
            pa_stream_drop(stream);
        }
    }

    static void onConnectFailed(pa_mainloop_api*, void* userdata)
    {
        auto* self = static_cast<Impl*>(userdata);
        if (!self->stopping) {
            self->fail(self->errorOf(pa_context_errno(self->context)));
        }
    }

    void openStream()
    {
        pa_sample_spec const spec{pulseFormat(format.sampleFormat), format.rate, std::uint8_t(format.channels)};
        pa_channel_map map;
        pa_channel_map_init_auto(&map, format.channels, PA_CHANNEL_MAP_DEFAULT);
        stream = pa_stream_new(context, "Vezmora capture", &spec, &map);
        if (!stream) {
            fail(errorOf(pa_context_errno(context)));
            return;
        }
        pa_stream_set_state_callback(stream, &Impl::onStreamState, this);
        pa_stream_set_read_callback(stream, &Impl::onRead, this);
        pa_buffer_attr attributes;
        attributes.maxlength = std::uint32_t(-1);
        attributes.tlength = std::uint32_t(-1);
        attributes.prebuf = std::uint32_t(-1);
        attributes.minreq = std::uint32_t(-1);
        attributes.fragsize = std::uint32_t(pa_usec_to_bytes(fragmentMilliseconds * PA_USEC_PER_MSEC, &spec));
        auto const flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
        if (pa_stream_connect_record(stream, source.c_str(), &attributes, flags) < 0) {
            fail(errorOf(pa_context_errno(context)));
        }
    }
};

CaptureStream::CaptureStream(std::string source, CaptureFormat const& format, CaptureListener listener)
    : d(std::make_unique<Impl>())
{
    if (source.empty()) {
        throw std::invalid_argument("The capture source name is empty.");
    }
    if (!isSupportedCaptureFormat(format)) {
        throw std::invalid_argument("The capture format is not supported.");
    }
    d->source = std::move(source);
    d->format = format;
    d->listener = std::move(listener);

    d->mainloop = pa_threaded_mainloop_new();
    if (!d->mainloop) {
        throw std::runtime_error("The capture thread could not be made.");
    }
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(d->mainloop);
    d->context = pa_context_new(api, "Vezmora capture");
    if (!d->context) {
        pa_threaded_mainloop_free(d->mainloop);
        throw std::runtime_error("The capture connection could not be made.");
    }
    pa_context_set_state_callback(d->context, &Impl::onContextState, d.get());
    if (pa_threaded_mainloop_start(d->mainloop) < 0) {
        pa_context_unref(d->context);
        pa_threaded_mainloop_free(d->mainloop);
        throw std::runtime_error("The capture thread could not be started.");
    }
    pa_threaded_mainloop_lock(d->mainloop);
    // Never start a server of our own: with none running the capture fails and says so.
    if (pa_context_connect(d->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        // The failure is reported from the stream's thread, like every other outcome.
        pa_mainloop_api_once(api, &Impl::onConnectFailed, d.get());
    }
    pa_threaded_mainloop_unlock(d->mainloop);
}

CaptureStream::~CaptureStream()
{
    pa_threaded_mainloop_lock(d->mainloop);
    d->stopping = true;
    if (d->stream) {
        pa_stream_set_read_callback(d->stream, nullptr, nullptr);
        pa_stream_set_state_callback(d->stream, nullptr, nullptr);
        auto const state = pa_stream_get_state(d->stream);
        if (state == PA_STREAM_CREATING || state == PA_STREAM_READY) {
            pa_stream_disconnect(d->stream);
        }
        pa_stream_unref(d->stream);
        d->stream = nullptr;
    }
    pa_context_set_state_callback(d->context, nullptr, nullptr);
    pa_context_disconnect(d->context);
    pa_context_unref(d->context);
    d->context = nullptr;
    pa_threaded_mainloop_unlock(d->mainloop);
    pa_threaded_mainloop_stop(d->mainloop);
    pa_threaded_mainloop_free(d->mainloop);
}

std::string const& CaptureStream::source() const
{
    return d->source;
}

CaptureFormat CaptureStream::format() const
{
    return d->format;
}

} // namespace platform::audio
