/*
 * Routes FFmpeg's log into Qt's and turns decoded frames into interleaved 16-bit samples. FFmpeg
 * has one log callback for the whole process, so the hook, the half-built line and the rate limit
 * are kept per thread. The converter holds a resampler context between frames; prepare() must
 * succeed for a frame's format before convert() is called on it.
 */
#include "platform/av/ffmpeg_support.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include <QDebug>
#include <QString>

#include <chrono>
#include <cstdarg>
#include <mutex>
#include <string>

namespace platform::av::ffmpeg {

namespace {

constexpr int maxLogLinesPerSecond = 5;

thread_local ThreadLogHook t_hook = nullptr;
thread_local void* t_hookUser = nullptr;

void logLine(void* context, int level, char const* format, va_list arguments)
{
    // A hook takes over every message of its thread, before the level filter and the rate limit.
    if (t_hook) {
        t_hook(t_hookUser, context, level, format, arguments);
        return;
    }
    // Larger levels are less severe, so warnings and chatter end here.
    if (level > AV_LOG_ERROR) {
        return;
    }
    // FFmpeg may send one line in several calls; the prefix (the component's name) comes with the first.
    thread_local std::string pending;
    // FFmpeg reads and updates this flag on each call, so it has to outlive the call for a
    // continued line to get no second prefix.
    thread_local int printPrefix = 1;
    char piece[1024];
    av_log_format_line2(context, level, format, arguments, piece, sizeof piece, &printPrefix);
    pending += piece;
    if (pending.empty() || pending.back() != '\n') {
        return;
    }
    pending.pop_back();
    // A long broken file would fill the log with the same line: a few a second per reading thread are enough.
    thread_local auto windowStart = std::chrono::steady_clock::time_point();
    thread_local int linesInWindow = 0;
    auto const now = std::chrono::steady_clock::now();
    if (now - windowStart > std::chrono::seconds(1)) {
        windowStart = now;
        linesInWindow = 0;
    }
    // Lines over the limit are still counted and then cleared below, so the sixth line within a
    // second is dropped, not postponed.
    if (++linesInWindow <= maxLogLinesPerSecond) {
        qWarning().noquote() << "FFmpeg:" << QString::fromStdString(pending);
    }
    pending.clear();
}

} // namespace

std::string errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

void routeLog()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(logLine); });
}

void setThreadLogHook(ThreadLogHook hook, void* user)
{
    routeLog();
    t_hook = hook;
    t_hookUser = user;
}

S16Converter::S16Converter() = default;

S16Converter::~S16Converter()
{
    swr_free(&m_context);
    av_channel_layout_uninit(&m_layout);
}

bool S16Converter::prepare(AVFrame* frame, int rate)
{
    if (m_context && m_format == frame->format && m_rate == rate &&
        av_channel_layout_compare(&m_layout, &frame->ch_layout) == 0) {
        return true;
    }
    // The new context is built aside; a failure leaves the previous one and its remembered format
    // in place.
    SwrContext* context = nullptr;
    if (swr_alloc_set_opts2(&context, &frame->ch_layout, AV_SAMPLE_FMT_S16, rate, &frame->ch_layout,
                            static_cast<AVSampleFormat>(frame->format), rate, 0, nullptr) < 0 ||
        swr_init(context) < 0) {
        swr_free(&context);
        return false;
    }
    swr_free(&m_context);
    m_context = context;
    m_format = frame->format;
    m_rate = rate;
    av_channel_layout_uninit(&m_layout);
    av_channel_layout_copy(&m_layout, &frame->ch_layout);
    return true;
}

int S16Converter::convert(AVFrame const* frame, std::vector<std::int16_t>& samples)
{
    // A stereo frame of 1024 samples needs 2048 values. The vector only grows, so its size may
    // exceed the frame; the result, in samples per channel or negative on failure, tells what is
    // valid.
    std::size_t const values = std::size_t(frame->nb_samples) * std::size_t(frame->ch_layout.nb_channels);
    if (samples.size() < values) {
        samples.resize(values);
    }
    std::uint8_t* out[] = {reinterpret_cast<std::uint8_t*>(samples.data())};
    return swr_convert(m_context, out, frame->nb_samples, const_cast<std::uint8_t const**>(frame->extended_data),
                       frame->nb_samples);
}

} // namespace platform::av::ffmpeg
