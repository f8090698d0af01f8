#pragma once

#include "libcore/video/portrait_matting/i_engine.h"

#include <QString>

#include <memory>

namespace core::video::portrait_matting::mac {

// The portrait-matting engine of every back-end: brings the asked region of a frame down to the network's input
// by area averaging (on the Vulkan device for Vulkan frames, in main memory otherwise), runs the network of its
// model on the CPU, and answers a mask of half the input's size, on the Vulkan device too for a Vulkan caller.
//
// Threads: built on the worker that creates engines; afterwards matte() is entered by one thread at a time (the
// provider's proxy serialises the callers) and the engine holds no lock. A Vulkan call waits for its own device
// work (the downscale and its read-back) before it returns, so calls from contexts with different queues never
// overlap on the device; only the mask's upload is left to run behind, on the caller's queue.
//
// A frame whose buffers cannot be had (std::bad_alloc, cv::Exception) gets no matte; the first such frame is
// logged.
class MPS : public IEngine
{
public:
    enum class Model : int
    {
        // 256 x 144 in, 128 x 72 out: "matting_weights_256_144".
        Large = 0,
        // 112 x 112 in, 56 x 56 out: "matting_weights_112_112".
        Small = 1,
    };

    // Why an engine is invalid.
    enum class Failure : int
    {
        None = 0,
        // The context is of no kind the engine runs on, or the network cannot run here.
        UnsupportedDevice,
        // No weights file of the model in the resources or in the data folder's "matting" folder.
        MissingWeights,
        // A weights file was found but does not decipher, is not a weight tree, or does not build the network.
        DamagedWeights,
    };

    // Builds the engine for the render context the engine will be used with (not owned); never throws.
    MPS(render::IContext* context, Model model);
    ~MPS() override;

    MPS(MPS const&) = delete;
    MPS& operator=(MPS const&) = delete;

    bool isValid() const;
    Failure failure() const;
    // For an invalid engine, what a user is told: for missing weights the files looked for and the folder where
    // they go.
    QString failureText() const;

    // The weights file names of a model ("matting_weights_256_144", "matting_weights_112_112").
    static QString weightsName(Model model);
    // Where the weights of a model are looked for, in order: the built-in resource, then the data folder's
    // "matting" folder.
    static QString weightsResource(Model model);
    static QString weightsFolder();
    // Where the weights of a model are found, in the order above; empty when they are installed in neither place.
    static QString installedWeights(Model model);
    // What a user is told when the weights of a model are installed nowhere: the file and the folder it goes into.
    static QString missingWeightsText(Model model);

    std::shared_ptr<IMatte> matte(std::shared_ptr<media::IVideoSample> const& sample, QRect const& roi,
                                  std::shared_ptr<IMatte> const& previous, render::IContext* context) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    Failure m_failure = Failure::UnsupportedDevice;
    QString m_failureText;
};

} // namespace core::video::portrait_matting::mac
