#pragma once

#include "libcore/video/portrait_matting/weights.h"

namespace core::video::portrait_matting::mac {

// How a convolution runs: what the network hands to the convolution it makes from a data source.
struct ConvolutionDescriptor
{
    // Groups equal to the input channels: one filter per channel.
    bool depthwise = false;
    // 1 for a depthwise convolution (it needs no groups) and for an ungrouped one.
    unsigned int groups = 1;
    unsigned int kernelWidth = 0;
    unsigned int kernelHeight = 0;
    unsigned int inputChannels = 0;
    unsigned int outputChannels = 0;
    unsigned int strideX = 0;
    unsigned int strideY = 0;
    // A ReLU fused after the convolution.
    bool relu = false;
};

// One convolution of the matting network as the weight tree gives it: its geometry (square kernel, equal strides),
// weights [O, I / groups, k, k], an optional bias [O], an optional batch normalisation after it and an optional
// ReLU. load() makes what the convolution runs with: the weights laid out [O, k, k, I / groups], with the batch
// normalisation folded into weights and bias; purge() drops that again.
//
// Configured on one thread, then read; copies share the tensors' bytes.
class ConvolutionDataSource
{
public:
    ConvolutionDataSource(unsigned int inputChannels, unsigned int outputChannels, unsigned int kernelSize,
                          unsigned int stride, Weights const& weights);

    void setGroups(unsigned int groups) { m_groups = groups; }
    unsigned int groups() const { return m_groups; }
    void setWeights(Weights const& weights) { m_weights = weights; }
    void setBias(Weights const& bias) { m_bias = bias; }
    // Mean, variance, scale and shift, each [O]; a second call is ignored.
    void addBatchNorm(Weights const& mean, Weights const& variance, Weights const& gamma, Weights const& beta,
                      float epsilon);
    void addReLU() { m_activation = 1; }

    unsigned int inputChannels() const { return m_inputChannels; }
    unsigned int outputChannels() const { return m_outputChannels; }
    unsigned int kernelSize() const { return m_kernelSize; }
    unsigned int stride() const { return m_stride; }
    bool hasBatchNorm() const { return m_bnAdded; }
    float batchNormEpsilon() const { return m_bnEpsilon; }
    bool hasReLU() const { return m_activation == 1; }

    // The geometry is whole (non-zero, channels divisible by the groups, a depthwise one keeping its channel count,
    // a grouped one taking multiples of 4 channels per group), the tensors have the shapes it asks for, and the
    // batch normalisation's factor gamma / sqrt(variance + epsilon) is finite for every channel (a variance plus
    // epsilon of 0 or below would make the fused weights NaN or infinite).
    bool isValid() const;

    DataType dataType() const { return DataType::Float32; }
    ConvolutionDescriptor descriptor() const;

    // The loaded weights [O, k, k, I / groups] and bias [O] (empty: no bias); empty before load() and after
    // purge().
    Weights const& loadedWeights() const { return m_usingWeights; }
    Weights const& loadedBias() const { return m_usingBias; }
    float const* weights() const { return m_usingWeights.constData(); }
    // Null when there is no bias.
    float const* biasTerms() const { return m_usingBias.constData(); }

    // Missing weights load as zeros; never fails.
    bool load();
    void purge();

private:
    unsigned int m_inputChannels = 0;
    unsigned int m_outputChannels = 0;
    unsigned int m_kernelSize = 0;
    unsigned int m_stride = 0;
    unsigned int m_groups = 1;
    Weights m_weights;
    Weights m_bias;
    Weights m_usingWeights;
    Weights m_usingBias;
    bool m_bnAdded = false;
    Weights m_bnMean;
    Weights m_bnVar;
    Weights m_bnGamma;
    Weights m_bnBeta;
    float m_bnEpsilon = 0;
    int m_activation = 0;
};

} // namespace core::video::portrait_matting::mac
