#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::codec {

// What an H.264 stream for a live broadcast is made with: profile High at an automatic level, CABAC, no frame
// reordering (so decode and presentation order are one), key frames by the rule of H264Encoder. Pictures are
// converted with the BT.601 matrix in video range, and the stream is tagged so (primaries and transfer BT.709's).
struct H264Settings
{
    int width = 0;
    int height = 0;
    // Average bits per second; 0 lets the encoder pick the rate for a constant quality.
    unsigned int bitRate = 0;
    // Frames per second; 0 when unknown (the rate control then assumes 30, and every picture is a key frame).
    unsigned int frameRate = 0;

    // What a movie file needs beyond a broadcast:
    // Pictures are coded on the caller's thread inside encode(), none is dropped, and the handlers run before
    // encode() and flush() return; otherwise the encoder's own thread codes them, as described at H264Encoder.
    bool callerThread = false;
    // The encoder's clock counts the pictures' own milliseconds rather than pictures at the frame rate, so that the
    // rate control spends bits by how long each picture is shown.
    bool millisecondTimeBase = false;
    // Key frames at most this many pictures apart, placed by the encoder alone (at scene cuts too) in place of the
    // broadcast rule; 0 for the rule.
    unsigned int keyFrameInterval = 0;
    // False when a container carries the parameter sets once (from parameterSets()): key frames then come without
    // them.
    bool parameterSetsInKeyFrames = true;
};

// The settings the encoder is opened with, one per property a caller may want to report as not taken.
enum class H264Property
{
    AllowFrameReordering,
    RealTime,
    MaxKeyFrameInterval,
    MaxKeyFrameIntervalDuration,
    MaxFrameDelayCount,
    ExpectedFrameRate,
    AverageBitRate,
    ProfileLevel,
    EntropyMode,
};

struct H264OpenResult
{
    enum Outcome
    {
        Opened,
        // No encoder of that name in this build of the codec library.
        EncoderNotFound,
        // The encoder is there but refused the settings (a size it cannot code, say).
        OpenFailed,
    };
    Outcome outcome = OpenFailed;
    // The codec library's error code when not opened.
    int status = 0;
    // Settings the encoder did not take; it is open without them.
    std::vector<H264Property> refused;
};

// One picture to encode: rows of width x 4 bytes B, G, R, X at stride bytes apart. owner keeps the bytes valid
// until the picture has been encoded; nothing is copied before that. forceKeyFrame asks for a key frame beyond
// those of the encoder's own rule.
struct H264Picture
{
    std::uint8_t const* bgra = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;
    std::shared_ptr<void const> owner;
    std::int64_t timestampMs = 0;
    bool forceKeyFrame = false;
};

// One encoded picture: an Annex B access unit with four-byte start codes, the sequence and picture parameter sets
// first in every key frame (an IDR picture) unless the settings leave them to the container.
struct H264AccessUnit
{
    std::vector<std::uint8_t> annexB;
    std::int64_t timestampMs = 0;
    bool keyFrame = false;
};

enum class H264Failure
{
    // The encoder refused the picture.
    Encode,
    // The encoder failed while producing output.
    Output,
};

// An H.264 encoder with a thread of its own, so that whoever hands it pictures never waits for the coding: at most
// maximalWaitingFrames pictures wait, and one more makes room by dropping the oldest waiting one (a key frame that
// was asked of a dropped picture is asked of the next). Output and failures are reported on the encoder's thread.
//
// Key frames (IDR pictures) come at most keyFrameDistanceMs apart, so that a viewer joining a broadcast waits at
// most that long for a whole picture, and at most every 2 x frame rate pictures: a picture is made a key frame
// when the next one, expected as far after it as it came after the one before, would lie keyFrameDistanceMs or
// more after the last key frame, or when 2 x frame rate pictures have been handed in since the last key frame
// the rule asked for. Times are the pictures' own timestampMs.
//
// Threads: open() and the destructor on the owner's thread, encode() on one producer thread at a time, the
// handlers on the encoder's thread (on the producer's, inside encode() and flush(), with callerThread); flush() on any
// one thread once the producer is done. The queue lock
// is never held while coding or while a handler runs. The destructor stops the thread: waiting pictures and those
// inside the encoder are dropped, and no handler runs once it has returned.
class H264Encoder
{
public:
    using OutputHandler = std::function<void(H264AccessUnit&&)>;
    using FailureHandler = std::function<void(H264Failure)>;

    static constexpr int maximalWaitingFrames = 2;
    // The most pictures the encoder itself holds before it gives the first one out.
    static constexpr int maximalFrameDelay = 24;
    // The longest time between two key frames.
    static constexpr std::int64_t keyFrameDistanceMs = 2000;

    H264Encoder(OutputHandler output, FailureHandler failure);
    ~H264Encoder();

    H264Encoder(H264Encoder const&) = delete;
    H264Encoder& operator=(H264Encoder const&) = delete;

    // Opens the named encoder ("libx264"); after a failure another name (or other settings) may be tried. Once open,
    // a further call changes nothing and reports OpenFailed.
    H264OpenResult open(std::string const& encoderName, H264Settings const& settings);
    bool isOpen() const;
    // The sequence and picture parameter sets the stream is coded with, Annex B with four-byte start codes, for a
    // container's header; empty until open.
    std::vector<std::uint8_t> parameterSets() const;

    enum class Queued
    {
        Accepted,
        // Accepted, and the oldest waiting picture was dropped for it.
        DroppedOldest,
        // Not taken: the encoder is not open, or the picture is not of its size.
        Refused,
    };
    // Decides by the key-frame rule whether the picture is to be a key frame, and queues it.
    Queued encode(H264Picture picture);

    // Codes the pictures still waiting and what the encoder still holds, and hands them out before it returns: on
    // the caller's thread with callerThread, else on the encoder's thread, which ends then. False when not open,
    // flushed already, or on a failure (which the failure handler is told of). Nothing can be encoded afterwards.
    // It takes as long as coding those pictures (at most maximalWaitingFrames + maximalFrameDelay).
    bool flush();

    // Pictures waiting or being coded, for tests and statistics.
    int pendingFrames() const;

    // The codec library's text for one of its error codes.
    static std::string errorText(int status);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform::codec
