#pragma once

#include "core/media/encoder/i_encoder.h"

#include <memory>
#include <string>
#include <vector>

namespace core::media::encoder {

// Encodes composed frames into H.264 for broadcasting: profile High, CABAC, no frame reordering, a key frame at
// least every two seconds (and every 2 x frame rate frames), each output sample one Annex B access unit with
// four-byte start codes and the sequence and picture parameter sets in front of every key frame.
//
// compress() never waits for the coding: the frame is handed to the encoder's own thread, where at most two frames
// wait; one more drops the oldest waiting frame ("framed dropped!" in the debug output). Encoded samples (type
// EncodedVideo, the frame's timestamp, duration 0) reach onSample on that thread; onError comes from the
// constructor when no encoder can be opened, after which every frame fails.
//
// Threads: construction, compress() and destruction on the owner's thread (the broadcaster's encoder lock held);
// the output on the encoder's thread. The key-frame lock guards the last key-frame time, which both sides raise;
// it is held only for that and never around the callback. The destructor drops what is still waiting or inside
// the encoder, and no callback runs once it has returned.
class H264Encoder : public IEncoder
{
public:
    // bitRate in bits per second (0: the encoder's own choice for a constant quality); frameRate in frames per
    // second (0: every frame is a key frame).
    H264Encoder(Callback* callback, unsigned int width, unsigned int height, unsigned int bitRate,
                unsigned int frameRate);
    // The same with the encoders tried in this order in place of the platform's own list.
    H264Encoder(Callback* callback, unsigned int width, unsigned int height, unsigned int bitRate,
                unsigned int frameRate, std::vector<std::string> encoderIds);
    ~H264Encoder() override;

    H264Encoder(H264Encoder const&) = delete;
    H264Encoder& operator=(H264Encoder const&) = delete;

    core::media::Codec codec() const override;
    // The frame is its `image` when it has one, else its own bytes (width x 4 bytes B, G, R, X a row); its
    // timestamp is in milliseconds. True when the frame went to the encoder.
    bool compress(core::media::Sample* sample) override;

    // Whether an encoder was opened.
    bool hasSession() const;
    // The encoders the constructor tries, in order.
    static std::vector<std::string> defaultEncoderIds();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::encoder
