#pragma once

// The OpenCV side of the matting network: the pool of its blobs and the parts of a run, for the network itself,
// its tests and the benchmark (which build with OpenCV's headers).

#include "libcore/video/portrait_matting/engines/mac/mps/matter.h"

#include <opencv2/core/mat.hpp>
#include <opencv2/dnn.hpp>

#include <QImage>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace core::video::portrait_matting::mac {

// The blobs of the network's runs (1 x channels x height x width floats), by (width, height, channels): a blob
// handed out stays taken until it is returned; free ones are handed out oldest first, and every blob is reused
// from run to run.
class ImagePool
{
public:
    // A free blob of that size, or a new one; throws std::bad_alloc or cv::Exception when it cannot be had.
    cv::Mat* image(int width, int height, int channels);
    void returnImage(cv::Mat* image);
    // Every blob the pool made is free again, in the order they were made.
    void returnAllImages();
    // Drops every blob.
    void reset();

    std::size_t madeCount() const { return m_made.size(); }

private:
    using Key = std::tuple<int, int, int>;
    static Key keyOf(cv::Mat const& image);
    std::map<Key, std::deque<cv::Mat*>> m_free;
    std::vector<std::unique_ptr<cv::Mat>> m_made;
};

struct Matter::Impl
{
    cv::dnn::Net net;
    // The name of the last layer of each stage (head, encoders, decoders, fusion).
    std::vector<std::string> stageLayers;
    ImagePool pool;
    // The size of the last run's output, to reset the pool when it changes.
    int outputWidth = 0;
    int outputHeight = 0;

    // The network's input blob of a picture and the previous alpha: blue, green and red minus one half, and the
    // previous alpha sampled bilinearly (edges clamped) at the centres of the input's pixels.
    static void prepare(QImage const& input, QImage const& previousAlpha, cv::Mat& blob);
    // The logistic of the network's output, to 8 bits.
    static void postprocess(cv::Mat const& output, QImage& mask);
};

} // namespace core::video::portrait_matting::mac
