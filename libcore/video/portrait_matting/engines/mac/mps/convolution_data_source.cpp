/*
 * Holds the parameters of one convolution and prepares its weights and bias in the form the
 * network takes. A batch normalisation may be added once; isValid() then checks that shapes and
 * numbers fit together, and load() builds the working tensors with the normalisation folded in.
 * purge() drops only these working tensors, and load() starts again from the given ones, so the
 * two can alternate.
 */
#include "libcore/video/portrait_matting/engines/mac/mps/convolution_data_source.h"

#include <algorithm>
#include <cmath>

namespace core::video::portrait_matting::mac {

namespace {

// The number of dimensions counts as well: {64, 1} does not pass for {64}, although both hold 64
// values.
bool hasShape(Weights const& tensor, std::vector<unsigned int> const& shape)
{
    return tensor.shape() == shape;
}

} // namespace

ConvolutionDataSource::ConvolutionDataSource(unsigned int inputChannels, unsigned int outputChannels,
                                             unsigned int kernelSize, unsigned int stride, Weights const& weights)
    : m_inputChannels(inputChannels), m_outputChannels(outputChannels), m_kernelSize(kernelSize), m_stride(stride),
      m_weights(weights)
{}

void ConvolutionDataSource::addBatchNorm(Weights const& mean, Weights const& variance, Weights const& gamma,
                                         Weights const& beta, float epsilon)
{
    // The first normalisation stays; load() folds in exactly one.
    if (m_bnAdded)
        return;
    m_bnAdded = true;
    m_bnMean = mean;
    m_bnVar = variance;
    m_bnGamma = gamma;
    m_bnBeta = beta;
    m_bnEpsilon = epsilon;
}

bool ConvolutionDataSource::isValid() const
{
    // Zero groups must be refused here, before the remainders and the division below use them as
    // divisor.
    if (!m_inputChannels || !m_outputChannels || !m_kernelSize || !m_stride || !m_groups)
        return false;
    if (m_inputChannels % m_groups || m_outputChannels % m_groups)
        return false;
    unsigned int const perGroup = m_inputChannels / m_groups;
    // Several groups are either depthwise, with as many outputs as inputs, or hold a multiple of 4
    // input channels each. With 32 inputs, 4 groups of 8 pass, 16 groups of 2 fail, and 32 groups
    // need 32 outputs.
    if (m_groups != 1) {
        if (m_groups == m_inputChannels) {
            if (m_outputChannels != m_inputChannels)
                return false;
        } else if (perGroup % 4) {
            return false;
        }
    }
    // Missing weights are accepted, since load() puts a zero kernel in their place.
    if (!m_weights.isEmpty() && !hasShape(m_weights, {m_outputChannels, perGroup, m_kernelSize, m_kernelSize}))
        return false;
    if (!m_bias.isEmpty() && !hasShape(m_bias, {m_outputChannels}))
        return false;
    if (m_bnAdded) {
        for (Weights const* tensor : {&m_bnMean, &m_bnVar, &m_bnGamma, &m_bnBeta}) {
            if (!hasShape(*tensor, {m_outputChannels}))
                return false;
        }
        for (unsigned int c = 0; c < m_outputChannels; ++c) {
            float const spread = m_bnVar.constData()[c] + m_bnEpsilon;
            // Written as a negation so that NaN fails too; a sum of zero or less would spoil the
            // division by its root.
            if (!(spread > 0.0f))
                return false;
            // The same factor and shift as load() folds in; the two places must be changed
            // together.
            float const factor = m_bnGamma.constData()[c] / std::sqrt(spread);
            float const shift = m_bnBeta.constData()[c] - m_bnMean.constData()[c] * factor;
            if (!std::isfinite(factor) || !std::isfinite(shift))
                return false;
        }
    }
    return true;
}

ConvolutionDescriptor ConvolutionDataSource::descriptor() const
{
    ConvolutionDescriptor descriptor;
    descriptor.depthwise = m_groups == m_inputChannels;
    // Depthwise is told by the flag, with the group count back at 1: 32 channels in 32 groups give
    // depthwise and 1, while 32 in 4 groups keep 4.
    descriptor.groups = descriptor.depthwise ? 1 : m_groups;
    descriptor.kernelWidth = descriptor.kernelHeight = m_kernelSize;
    descriptor.inputChannels = m_inputChannels;
    descriptor.outputChannels = m_outputChannels;
    descriptor.strideX = descriptor.strideY = m_stride;
    descriptor.relu = m_activation == 1;
    return descriptor;
}

bool ConvolutionDataSource::load()
{
    // Emptied first, so that a kernel without four dimensions leads to the zero fill below and not
    // to the weights of an earlier load.
    m_usingWeights = Weights();
    std::vector<unsigned int> const shape = m_weights.shape();
    if (shape.size() == 4) {
        unsigned int const outputs = shape[0], inputs = shape[1], height = shape[2], width = shape[3];
        m_usingWeights = Weights(DataType::Float32, {outputs, height, width, inputs});
        float const* from = m_weights.constData();
        float* to = m_usingWeights.data();
        // Moves the input channel from second place to last. For the shape {8, 4, 3, 3}, the value
        // at o=1, i=2, y=0, x=1 goes from index 55 to index 42.
        for (unsigned int o = 0; o < outputs; ++o)
            for (unsigned int i = 0; i < inputs; ++i)
                for (unsigned int y = 0; y < height; ++y)
                    for (unsigned int x = 0; x < width; ++x)
                        to[((std::size_t(o) * height + y) * width + x) * inputs + i] =
                            from[((std::size_t(o) * inputs + i) * height + y) * width + x];
    }
    m_usingBias = m_bias;
    if (m_usingWeights.isEmpty()) {
        unsigned int const perGroup = m_groups ? m_inputChannels / m_groups : m_inputChannels;
        m_usingWeights = Weights(DataType::Float32, {m_outputChannels, m_kernelSize, m_kernelSize, perGroup});
        m_usingWeights.zeroOut();
    }
    if (m_bnAdded && !m_usingWeights.isEmpty()) {
        unsigned int const channels = m_usingWeights.shape()[0];
        // The normalisation adds a shift to every output channel, so a bias is needed even where
        // the convolution came without one.
        if (m_usingBias.totalCount() != channels) {
            m_usingBias = Weights(DataType::Float32, {channels});
            m_usingBias.zeroOut();
        }
        // Only a valid source is loaded for the network; the bound keeps a short tensor from being read past.
        std::size_t const folded = std::min({std::size_t(channels), m_bnMean.totalCount(), m_bnVar.totalCount(),
                                             m_bnGamma.totalCount(), m_bnBeta.totalCount()});
        // The output channel is the outermost dimension, so its weights lie together: with {8, 3,
        // 3, 4} each has 36, and channel 2 starts at 72.
        std::size_t const perChannel = m_usingWeights.totalCount() / channels;
        float* weights = m_usingWeights.data();
        float* bias = m_usingBias.data();
        for (std::size_t c = 0; c < folded; ++c) {
            // Normalising w*x + b gives (factor*w)*x + factor*b + beta - mean*factor. With mean 2,
            // variance plus epsilon 4, gamma 6 and beta 1 the factor is 3: a weight of 0.5 becomes
            // 1.5 and a bias of 1 becomes -2.
            float const factor = m_bnGamma.constData()[c] / std::sqrt(m_bnVar.constData()[c] + m_bnEpsilon);
            for (std::size_t k = 0; k < perChannel; ++k)
                weights[c * perChannel + k] *= factor;
            bias[c] = factor * bias[c] + (m_bnBeta.constData()[c] - m_bnMean.constData()[c] * factor);
        }
    }
    return true;
}

void ConvolutionDataSource::purge()
{
    m_usingWeights = Weights();
    m_usingBias = Weights();
}

} // namespace core::video::portrait_matting::mac
