#pragma once

#include <QImage>
#include <QSize>

#include <memory>
#include <string>
#include <vector>

namespace core::video::portrait_matting {
class IDecoder;
}

namespace core::video::portrait_matting::mac {

// The person-segmentation network, built once from a weight tree on OpenCV's DNN module (CPU): an encoder-decoder
// of inverted-residual units (1 x 1 expansion, 3 x 3 depthwise, 1 x 1 projection; batch norms folded into the
// convolutions) with additive skips and transposed-convolution up-sampling. One run takes a picture of the input
// size and the previous frame's alpha (any size) to an alpha mask of half the input size.
//
// The weight tree: "head"; "encoder_1" ... "encoder_4" (blocks of units "0", "1", each with "in_pwise", "dwise"
// and "out_pwise"); "decoder_1" ... "decoder_3" with "up" and the block "out_conv"; "edge_fusion" / "fusion" (one
// unit). Each convolution group holds "0" / "weight" [O, I / groups, k, k] and its batch norm "1" ("mean",
// "variance", "weight", "bias", each [O], and the number "epsilon", 1e-5 when absent). A transposed convolution's
// weight [o, i, y, x] takes input channel i at (Y, X) to output channel o at (2 Y + y, 2 X + x).
//
// Built on the thread that makes the engine, then run by one thread at a time; it holds no lock. A run may throw
// std::bad_alloc or cv::Exception when its buffers cannot be had: the engine's matte() is where a frame is given
// up.
class Matter
{
public:
    // The decoder is read only here. An input size of 0 or one that is not a multiple of 16 leaves it invalid.
    Matter(IDecoder const& decoder, QSize input);
    ~Matter();

    Matter(Matter const&) = delete;
    Matter& operator=(Matter const&) = delete;

    bool isValid() const;
    QSize inputSize() const { return m_input; }
    QSize outputSize() const { return m_input / 2; }

    // The mask (Grayscale8, half the input size; 0 background, 255 person) of `input` (any 32-bit RGB format, at
    // the input size) given the previous alpha (Grayscale8 of any size, or null for none: 0 everywhere). False,
    // with `mask` untouched, for an invalid network or an input of another size.
    bool run(QImage const& input, QImage const& previousAlpha, QImage& mask);

    // One network stage's output: its name and size (width x height x channels), as the blobs of a run say.
    struct Stage
    {
        std::string name;
        int width = 0;
        int height = 0;
        int channels = 0;
    };
    // Runs the network once on a grey picture and reads the size of every stage's blob: the input, the head,
    // the four encoders, the three decoders and the fusion. Empty for an invalid network.
    std::vector<Stage> stages();

    struct Impl;
    // For the benchmark's direct run of the same network (matter_opencv.h).
    Impl& impl() { return *d; }

private:
    QSize m_input;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::portrait_matting::mac
