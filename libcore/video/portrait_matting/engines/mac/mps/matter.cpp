/*
 * Builds the matting network as an OpenCV DNN graph and runs it on a picture and the previous
 * alpha. The constructor walks the weight tree with a Builder, which turns convolution groups into
 * layers and remembers their names; `d` is set only once the whole net is built, so a null `d`
 * marks an invalid network. A run goes through prepare(), the net's forward() and postprocess().
 * Its blobs come from the ImagePool, which is told at the start of a run that all earlier blobs
 * are free again. stages() takes the same path but reads only the blobs' sizes.
 */
#include "libcore/video/portrait_matting/engines/mac/mps/matter.h"

#include "libcore/video/portrait_matting/engines/mac/mps/convolution_data_source.h"
#include "libcore/video/portrait_matting/engines/mac/mps/matter_opencv.h"
#include "libcore/video/portrait_matting/i_decoder.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace core::video::portrait_matting::mac {

namespace {

// The constructor gives the net's input this name and setInput() looks it up again, so both have
// to use the same one.
char const kInput[] = "input";

// The expansion's output count of a unit of `channels` and expansion factor t.
unsigned int hiddenCount(unsigned int channels, double expansion)
{
    // The nearest multiple of 8, halves going up: v = 20 gives 24 / 8 * 8 = 24, v = 50 gives 54 /
    // 8 * 8 = 48. The counts this network asks for (16 to 192) are multiples of 8 already and come
    // out unchanged. The result has to agree with the weights' shapes, which isValid() checks.
    double const v = channels * expansion;
    int r = int(v + 4) / 8 * 8;
    // At least 8 channels: v = 3 gives 7 / 8 * 8 = 0 here and becomes 8.
    if (r < 9)
        r = 8;
    // Rounding down may not lose more than a tenth: v = 19 gave 16, which is below 17.1, so it
    // becomes 24; v = 50 gave 48, which is above 45 and stays.
    if (r < 0.9 * v)
        r += 8;
    return unsigned(r);
}

// Adds the layers of the network to the net, each connected to the one before; stops at the first failure.
class Builder
{
public:
    explicit Builder(cv::dnn::Net& net) : m_net(net) {}

    bool ok() const { return m_ok; }
    // An id that add() did not record, such as the -1 of a failed step, gives an empty name.
    std::string nameOf(int id) const
    {
        auto const found = m_names.find(id);
        return found == m_names.end() ? std::string() : found->second;
    }

    // A convolution (or, `up`, a transposed convolution) with its batch norm and optionally a ReLU, from the
    // convolution group; the id of its last layer.
    int convolution(std::string const& name, IDecoder const& group, int input, unsigned int in, unsigned int out,
                    unsigned int kernel, unsigned int stride, unsigned int padding, unsigned int groups, bool relu,
                    bool up = false)
    {
        if (!m_ok)
            return -1;
        Weights const weight = group.subGroup(QStringLiteral("0")).weights(QStringLiteral("weight"));
        // load() would fill missing weights with zeros and still succeed, so an absent tensor has
        // to stop the build here.
        if (weight.isEmpty())
            return fail();
        ConvolutionDataSource source(in, out, kernel, stride, weight);
        if (groups != 1)
            source.setGroups(groups);
        IDecoder const& norm = group.subGroup(QStringLiteral("1"));
        // This only hands the tensors over; load() folds them into weights and bias, which is why
        // the net gets no batch norm layer.
        source.addBatchNorm(norm.weights(QStringLiteral("mean")), norm.weights(QStringLiteral("variance")),
                            norm.weights(QStringLiteral("weight")), norm.weights(QStringLiteral("bias")),
                            float(norm.scalar(QStringLiteral("epsilon"), 1e-5)));
        if (relu)
            source.addReLU();
        // isValid() comes first because load() reports no bad shapes, and the index arithmetic
        // below relies on the shapes being right.
        if (!source.isValid() || !source.load())
            return fail();

        // The loaded [O, k, k, I / groups] in OpenCV's layouts: [O, I / groups, k, k] for a convolution, [I, O, k, k]
        // for a transposed one (ungrouped).
        Weights const& loaded = source.loadedWeights();
        int const perGroup = int(in / groups);
        int const k = int(kernel);
        int const outputs = int(out);
        int const sizes[] = {up ? int(in) : outputs, up ? outputs : perGroup, k, k};
        cv::Mat weights(4, sizes, CV_32F);
        float const* from = loaded.constData();
        float* to = weights.ptr<float>();
        for (int o = 0; o < outputs; ++o)
            for (int y = 0; y < k; ++y)
                for (int x = 0; x < k; ++x)
                    for (int i = 0; i < perGroup; ++i) {
                        // The input channel moves from the innermost place to the second. With k =
                        // 3 and perGroup = 4, the value for o = 1, y = 0, x = 1, i = 2 is read at
                        // ((1 * 3 + 0) * 3 + 1) * 4 + 2 = 42 and written at ((1 * 4 + 2) * 3 + 0)
                        // * 3 + 1 = 55. For a depthwise convolution perGroup is 1 and both
                        // positions are equal.
                        float const value = from[((std::size_t(o) * k + y) * k + x) * perGroup + i];
                        std::size_t const at = up ? ((std::size_t(i) * outputs + o) * k + y) * k + x
                                                  : ((std::size_t(o) * perGroup + i) * k + y) * k + x;
                        to[at] = value;
                    }
        // The layer is declared with a bias term whatever the source holds, so the blob is needed
        // either way; it stays zero unless there is one value per output.
        cv::Mat bias(1, outputs, CV_32F, cv::Scalar(0));
        if (source.loadedBias().totalCount() == out)
            std::memcpy(bias.ptr<float>(), source.biasTerms(), out * sizeof(float));

        cv::dnn::LayerParams params;
        params.name = name;
        params.type = up ? "Deconvolution" : "Convolution";
        params.set("num_output", outputs);
        params.set("kernel_size", k);
        params.set("stride", int(stride));
        params.set("pad", int(padding));
        params.set("group", int(groups));
        params.set("bias_term", true);
        params.blobs = {weights, bias};
        int id = add(name, params.type, params, {input});
        // The ReLU is a layer of its own in this net. Its id replaces the convolution's, so
        // whatever is connected next reads the activated output.
        if (source.descriptor().relu) {
            cv::dnn::LayerParams activation;
            id = add(name + "/relu", "ReLU", activation, {id});
        }
        return id;
    }

    int sum(std::string const& name, int first, int second)
    {
        if (!m_ok)
            return -1;
        cv::dnn::LayerParams params;
        params.set("operation", "sum");
        return add(name, "Eltwise", params, {first, second});
    }

    // One inverted-residual unit: expansion, depthwise, projection, and the residual add when asked.
    int unit(std::string const& name, IDecoder const& group, int input, unsigned int in, unsigned int out,
             unsigned int stride, double expansion, bool residual)
    {
        // Only the depthwise step takes the stride, so it alone changes the size: with a 3 x 3
        // kernel and padding 1, stride 1 keeps 128 at 128 and stride 2 makes it (128 + 2 - 3) / 2
        // + 1 = 64. Passing `hidden` as the group count is what makes it depthwise. The projection
        // has no ReLU, so its output can be negative.
        unsigned int const hidden = hiddenCount(in, expansion);
        int x = convolution(name + "/in_pwise", group.subGroup(QStringLiteral("in_pwise")), input, in, hidden, 1, 1, 0,
                            1, true);
        x = convolution(name + "/dwise", group.subGroup(QStringLiteral("dwise")), x, hidden, hidden, 3, stride, 1,
                        hidden, true);
        x = convolution(name + "/out_pwise", group.subGroup(QStringLiteral("out_pwise")), x, hidden, out, 1, 1, 0, 1,
                        false);
        return residual ? sum(name + "/add", x, input) : x;
    }

    // A block of `units` units: "0" from in to out with the stride, the others out to out with residual adds.
    int block(std::string const& name, IDecoder const& group, int input, unsigned int units, unsigned int in,
              unsigned int out, unsigned int stride, double expansion)
    {
        if (units == 0)
            throw std::invalid_argument("t must be greater than or equal to 1");
        // The residual add needs input and output of one shape. Encoder_4 goes from 96 to 96
        // channels but with stride 2, so its unit "0" gets none; the out_conv of decoder_1, 96 to
        // 96 at stride 1, does.
        int x = unit(name + "/0", group.subGroup(QStringLiteral("0")), input, in, out, stride, expansion,
                     stride == 1 && in == out);
        for (unsigned int n = 1; n < units; ++n) {
            QString const unitName = QString::number(n);
            x = unit(name + "/" + unitName.toStdString(), group.subGroup(unitName), x, out, out, 1, expansion, true);
        }
        return x;
    }

private:
    int fail()
    {
        m_ok = false;
        return -1;
    }

    int add(std::string const& name, std::string const& type, cv::dnn::LayerParams& params,
            std::initializer_list<int> inputs)
    {
        int const id = m_net.addLayer(name, type, params);
        if (id < 0)
            return fail();
        m_names[id] = name;
        int pin = 0;
        // Each input is output 0 of an earlier layer, and the pins follow the order of the list.
        // Id 0 is the net's own input, which the head connects to.
        for (int input : inputs)
            m_net.connect(input, 0, id, pin++);
        return id;
    }

    cv::dnn::Net& m_net;
    std::map<int, std::string> m_names;
    // Once false it stays false, and later steps return -1 without adding a layer. The constructor
    // can therefore chain its calls and ask ok() once at the end.
    bool m_ok = true;
};

int channelsOf(cv::Mat const& blob)
{
    return blob.dims == 4 ? blob.size[1] : 0;
}

} // namespace

cv::Mat* ImagePool::image(int width, int height, int channels)
{
    auto& free = m_free[Key(width, height, channels)];
    if (!free.empty()) {
        cv::Mat* const image = free.front();
        free.pop_front();
        return image;
    }
    int const sizes[] = {1, channels, height, width};
    auto made = std::make_unique<cv::Mat>(4, sizes, CV_32F);
    m_made.reserve(m_made.size() + 1);
    // The vector owns the blob and the free lists hold plain pointers. The Mat itself does not
    // move when the vector grows, so a run can hold one blob while it asks for the next.
    m_made.push_back(std::move(made));
    return m_made.back().get();
}

ImagePool::Key ImagePool::keyOf(cv::Mat const& image)
{
    // The key comes from the blob's present shape, not from the one it was made with: run()
    // assigns the net's output to a pooled Mat, which is then filed under that output's size.
    return image.dims == 4 ? Key(image.size[3], image.size[2], image.size[1]) : Key(0, 0, 0);
}

void ImagePool::returnImage(cv::Mat* image)
{
    if (image)
        m_free[keyOf(*image)].push_back(image);
}

void ImagePool::returnAllImages()
{
    // Without clearing first, a blob that is already free would be listed twice and could go to
    // two takers. Pointers handed out earlier must not be used after this.
    m_free.clear();
    for (auto const& image : m_made)
        m_free[keyOf(*image)].push_back(image.get());
}

void ImagePool::reset()
{
    // Pointers handed out earlier dangle after this, so it has to come before a run takes its
    // blobs.
    m_free.clear();
    m_made.clear();
}

void Matter::Impl::prepare(QImage const& input, QImage const& previousAlpha, cv::Mat& blob)
{
    int const width = input.width();
    int const height = input.height();
    QImage const picture = input.format() == QImage::Format_ARGB32 || input.format() == QImage::Format_RGB32 ||
                                   input.format() == QImage::Format_ARGB32_Premultiplied
                               ? input
                               : input.convertToFormat(QImage::Format_ARGB32);
    std::size_t const plane = std::size_t(width) * std::size_t(height);
    // The blob must have been made for the input's size: its four planes lie one after the other,
    // blue at 0, green at `plane`, red at 2 * `plane` and the alpha at 3 * `plane`.
    float* const blue = blob.ptr<float>();
    float* const green = blue + plane;
    float* const red = green + plane;
    float* const alpha = red + plane;
    for (int y = 0; y < height; ++y) {
        auto const* row = reinterpret_cast<QRgb const*>(picture.constScanLine(y));
        std::size_t const at = std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            QRgb const pixel = row[x];
            // Colours are centred on zero, 0 becoming -0.5 and 255 becoming 0.5, while the alpha
            // plane below keeps the range 0 to 1.
            blue[at + x] = float(qBlue(pixel)) / 255.0f - 0.5f;
            green[at + x] = float(qGreen(pixel)) / 255.0f - 0.5f;
            red[at + x] = float(qRed(pixel)) / 255.0f - 0.5f;
        }
    }

    QImage const previous = previousAlpha.isNull() || previousAlpha.format() == QImage::Format_Grayscale8
                                ? previousAlpha
                                : previousAlpha.convertToFormat(QImage::Format_Grayscale8);
    if (previous.isNull()) {
        // The blob is reused from run to run and may still hold an older alpha, so the plane has
        // to be cleared.
        std::fill(alpha, alpha + plane, 0.0f);
        return;
    }
    int const pw = previous.width();
    int const ph = previous.height();
    // Per column and per row: the two texels a centre falls between (clamped to the edges) and its weight.
    struct Tap
    {
        int first, second;
        float weight;
    };
    auto taps = [](int count, int texels) {
        std::vector<Tap> made;
        made.resize(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            // Maps the centre of output pixel i to texel coordinates. From 128 texels to 256
            // pixels, i = 1 gives 1.5 / 256 * 128 - 0.5 = 0.25: texels 0 and 1, the second
            // weighing 0.25. For i = 0 it gives -0.25, whose neighbours -1 and 0 both clamp to
            // texel 0.
            float const at = (float(i) + 0.5f) / float(count) * float(texels) - 0.5f;
            float const below = std::floor(at);
            int const first = int(below);
            made[std::size_t(i)] = {std::clamp(first, 0, texels - 1), std::clamp(first + 1, 0, texels - 1), at - below};
        }
        return made;
    };
    std::vector<Tap> const columns = taps(width, pw);
    std::vector<Tap> const rows = taps(height, ph);
    for (int y = 0; y < height; ++y) {
        Tap const& row = rows[std::size_t(y)];
        uchar const* top = previous.constScanLine(row.first);
        uchar const* bottom = previous.constScanLine(row.second);
        float* out = alpha + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            Tap const& column = columns[std::size_t(x)];
            float const upper =
                float(top[column.first]) * (1.0f - column.weight) + float(top[column.second]) * column.weight;
            float const lower =
                float(bottom[column.first]) * (1.0f - column.weight) + float(bottom[column.second]) * column.weight;
            out[x] = (upper * (1.0f - row.weight) + lower * row.weight) / 255.0f;
        }
    }
}

void Matter::Impl::postprocess(cv::Mat const& output, QImage& mask)
{
    int const height = output.size[2];
    int const width = output.size[3];
    // A mask of the right size and format is kept and overwritten, which spares an allocation per
    // frame.
    if (mask.size() != QSize(width, height) || mask.format() != QImage::Format_Grayscale8)
        mask = QImage(width, height, QImage::Format_Grayscale8);
    float const* logits = output.ptr<float>();
    for (int y = 0; y < height; ++y) {
        uchar* row = mask.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // A logit of 0 gives 0.5 * 255 = 127.5, stored as 128; a logit of 2 gives about 0.881
            // * 255 = 224.6, stored as 225.
            float const logistic = 1.0f / (1.0f + std::exp(-logits[std::size_t(y) * std::size_t(width) + x]));
            row[x] = uchar(std::lrint(std::clamp(logistic, 0.0f, 1.0f) * 255.0f));
        }
    }
}

Matter::Matter(IDecoder const& decoder, QSize input) : m_input(input)
{
    // Head, encoder_2, encoder_3 and encoder_4 each halve the size, so both sides must divide by
    // 16 for the skips to fit. A side of 120 would shrink to 60, 30, 15 and 8, and doubling 8
    // gives 16, which cannot be added to 15.
    if (input.width() <= 0 || input.height() <= 0 || input.width() % 16 || input.height() % 16)
        return;
    auto impl = std::make_unique<Impl>();
    try {
        cv::dnn::Net& net = impl->net;
        net.setInputsNames({kInput});
        Builder build(net);
        // The four input channels are the three colours and the previous alpha. This first halving
        // is not undone later, hence a mask of half the input size.
        int const head = build.convolution("head", decoder.subGroup(QStringLiteral("head")), 0, 4, 8, 3, 2, 1, 1, true);
        std::vector<int> encoders;
        struct Encoder
        {
            char const* name;
            unsigned int in, out, stride;
        };
        int x = head;
        // For a 256 x 144 input the head gives 128 x 72, and the encoders 128 x 72, 64 x 36, 32 x
        // 18 and 16 x 9.
        for (Encoder const& e : {Encoder{"encoder_1", 8, 24, 1}, Encoder{"encoder_2", 24, 48, 2},
                                 Encoder{"encoder_3", 48, 96, 2}, Encoder{"encoder_4", 96, 96, 2}}) {
            x = build.block(e.name, decoder.subGroup(QString::fromLatin1(e.name)), x, 2, e.in, e.out, e.stride, 2.0);
            encoders.push_back(x);
        }
        struct Decoder
        {
            char const* name;
            int skip; // the encoder added to the previous stage, or -1
            unsigned int up, out;
        };
        std::vector<int> decoders;
        int previous = -1;
        for (Decoder const& s :
             {Decoder{"decoder_1", -1, 96, 96}, Decoder{"decoder_2", 2, 96, 48}, Decoder{"decoder_3", 1, 48, 24}}) {
            IDecoder const& group = decoder.subGroup(QString::fromLatin1(s.name));
            std::string const name = s.name;
            // The skip must match the previous stage in size and channels: decoder_1 gives 32 x 18
            // x 96 for a 256 x 144 input, as does encoder_3 (index 2), and decoder_2 gives 64 x 36
            // x 48, as does encoder_2 (index 1).
            int const sum =
                s.skip < 0 ? encoders[3] : build.sum(name + "/add", encoders[std::size_t(s.skip)], previous);
            // Kernel 2 and stride 2 without padding double the size exactly: 16 becomes (16 - 1) *
            // 2 + 2 = 32.
            int const up = build.convolution(name + "/up", group.subGroup(QStringLiteral("up")), sum, s.up, s.up, 2, 2,
                                             0, 1, false, true);
            previous =
                build.block(name + "/out_conv", group.subGroup(QStringLiteral("out_conv")), up, 2, s.up, s.out, 1, 1.0);
            decoders.push_back(previous);
        }
        // One unit from 24 channels to 1, without a residual add or a final ReLU: its output is a
        // logit of either sign, which postprocess() turns into the mask.
        int const fusion = build.block(
            "edge_fusion/fusion", decoder.subGroup(QStringLiteral("edge_fusion")).subGroup(QStringLiteral("fusion")),
            previous, 1, 24, 1, 1, 1.0);
        if (!build.ok())
            return;
        std::vector<int> const stageIds{head,        encoders[0], encoders[1], encoders[2], encoders[3],
                                        decoders[0], decoders[1], decoders[2], fusion};
        // forward() asks for layers by name, so the ids are turned into names such as "head/relu"
        // or "encoder_1/1/add". The fusion has to stay last, since run() takes the back of this
        // list as the network's output.
        for (int id : stageIds)
            impl->stageLayers.push_back(build.nameOf(id));
        net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
        net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
    } catch (cv::Exception const&) {
        return;
    } catch (std::bad_alloc const&) {
        return;
    }
    d = std::move(impl);
}

// Defined here because the unique_ptr needs the complete Impl to delete it, and matter.h only
// declares it.
Matter::~Matter() = default;

bool Matter::isValid() const
{
    return d != nullptr;
}

bool Matter::run(QImage const& input, QImage const& previousAlpha, QImage& mask)
{
    if (!d || input.size() != m_input)
        return false;
    d->pool.returnAllImages();
    QSize const output = outputSize();
    // The stored size starts at 0 x 0 and m_input is set only by the constructor, so the first run
    // is the one that gets here. It drops whatever stages() may have left in the pool.
    if (output.width() != d->outputWidth || output.height() != d->outputHeight) {
        d->pool.reset();
        d->outputWidth = output.width();
        d->outputHeight = output.height();
    }
    cv::Mat& blob = *d->pool.image(m_input.width(), m_input.height(), 4);
    Impl::prepare(input, previousAlpha, blob);
    d->net.setInput(blob, kInput);
    cv::Mat& result = *d->pool.image(output.width(), output.height(), 1);
    // The net's own output blob, shared: no copy.
    result = d->net.forward(d->stageLayers.back());
    Impl::postprocess(result, mask);
    return true;
}

std::vector<Matter::Stage> Matter::stages()
{
    if (!d)
        return {};
    QImage grey(m_input, QImage::Format_ARGB32);
    // Only the shapes of the blobs are read, so the picture's content does not matter.
    grey.fill(QColor(128, 128, 128));
    d->pool.returnAllImages();
    cv::Mat& blob = *d->pool.image(m_input.width(), m_input.height(), 4);
    Impl::prepare(grey, QImage(), blob);
    d->net.setInput(blob, kInput);
    std::vector<std::vector<cv::Mat>> outputs;
    std::vector<cv::String> names(d->stageLayers.begin(), d->stageLayers.end());
    d->net.forward(outputs, names);
    std::vector<Stage> made{{kInput, blob.size[3], blob.size[2], channelsOf(blob)}};
    for (std::size_t i = 0; i < outputs.size() && i < names.size(); ++i) {
        cv::Mat const& out = outputs[i].at(0);
        made.push_back({d->stageLayers[i], out.size[3], out.size[2], channelsOf(out)});
    }
    return made;
}

} // namespace core::video::portrait_matting::mac
