/*
 * Turns an enciphered JSON weight file into a tree of named tensors, numbers and groups that the
 * network can be built from. parse() reads and deciphers the file and hands the plain text to
 * parseDocument(), which refills the root SubGroup; fill() then recurses through the nested
 * objects. Look-ups on JSONDecoder are forwarded to that root, so before a successful parse they
 * give empty tensors and defaults. A later successful parse clears the tree, which ends the
 * references to child groups handed out earlier.
 */
#include "libcore/video/portrait_matting/json_decoder.h"

#include "libcore/misc/aes_256_cbc.h"
#include "libcore/video/portrait_matting/weights_key.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <cstddef>
#include <map>

namespace core::video::portrait_matting {

namespace {

constexpr int hexDigit(char c)
{
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

// N includes the literal's terminating null, so 64 digits need an array of 65. Taking the array by
// reference keeps its length known at compile time.
template <std::size_t N> constexpr bool isHex(char const (&text)[N], std::size_t digits)
{
    if (N != digits + 1)
        return false;
    for (std::size_t i = 0; i < digits; ++i) {
        if (hexDigit(text[i]) < 0)
            return false;
    }
    return true;
}

static_assert(isHex(VZ_MATTING_WEIGHTS_KEY, 64), "VZ_MATTING_WEIGHTS_KEY must be exactly 64 hexadecimal digits");
static_assert(isHex(VZ_MATTING_WEIGHTS_IV, 32), "VZ_MATTING_WEIGHTS_IV must be exactly 32 hexadecimal digits");

// Two digits make one byte, high digit first: "a7" gives 10 * 16 + 7 = 167. It reads 2 * N
// characters without checking them, relying on the assertions above.
template <std::size_t N> void bytesOf(char const* hex, unsigned char (&into)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        into[i] = static_cast<unsigned char>(hexDigit(hex[2 * i]) * 16 + hexDigit(hex[2 * i + 1]));
}

// A "shape" array as dimensions; empty when an element is not a number, not a whole count below 2^32 once its
// fraction is dropped, or zero.
std::vector<unsigned int> dimensionsOf(QJsonArray const& shape)
{
    std::vector<unsigned int> dimensions;
    dimensions.reserve(std::size_t(shape.size()));
    for (QJsonValue const& element : shape) {
        if (!element.isDouble())
            return {};
        // Truncation comes before the range test, so 112.7 counts as 112, while 0.5 becomes 0 and
        // is refused.
        double const value = std::trunc(element.toDouble());
        // Converting a double outside the unsigned range is undefined: such a dimension makes the tensor empty.
        if (!(value >= 1.0 && value <= 4294967295.0))
            return {};
        dimensions.push_back(static_cast<unsigned int>(value));
    }
    return dimensions;
}

Weights tensorOf(QJsonArray const& shape, QString const& data)
{
    std::vector<unsigned int> const dimensions = dimensionsOf(shape);
    if (dimensions.empty())
        return {};
    // Strict decoding refuses the whole tensor at the first bad character; skipping it would shift
    // all the bytes that follow.
    auto decoded = QByteArray::fromBase64Encoding(data.toLocal8Bit(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    return Weights::fromBytes(dimensions, *decoded);
}

} // namespace

// The group every missing look-up ends in: no tensors, no numbers, and itself as every child.
class DummySubGroup : public IDecoder
{
public:
    Weights weights(QString const&) const override { return {}; }
    double scalar(QString const&, double defaultValue) const override { return defaultValue; }
    IDecoder const& subGroup(QString const&) const override { return *this; }
};

// One JSON object of the tree, its members sorted by kind into three maps.
class SubGroup : public IDecoder
{
public:
    Weights weights(QString const& name) const override
    {
        auto const found = m_tensors.find(name);
        return found == m_tensors.end() ? Weights() : found->second;
    }

    double scalar(QString const& name, double defaultValue) const override
    {
        auto const found = m_numbers.find(name);
        return found == m_numbers.end() ? defaultValue : found->second;
    }

    // The reference points into this node: a std::map entry stays in place when others are added,
    // and the fallback is a member, so both last until the node is destroyed or, for a child,
    // cleared.
    IDecoder const& subGroup(QString const& name) const override
    {
        auto const found = m_children.find(name);
        if (found == m_children.end())
            return m_dummy;
        return found->second;
    }

    void clear()
    {
        m_children.clear();
        m_tensors.clear();
        m_numbers.clear();
    }

    // Adds to what the node holds, hence the clear() before a refill. Strings, arrays, booleans
    // and nulls are ignored.
    void fill(QJsonObject const& object)
    {
        // keys() is in ascending order; a later member of the same name (none in a JSON object) would replace.
        for (QString const& name : object.keys()) {
            QJsonValue const value = object.value(name);
            if (value.isObject()) {
                QJsonObject const member = value.toObject();
                QJsonValue const shape = member.value(QStringLiteral("shape"));
                QJsonValue const data = member.value(QStringLiteral("data"));
                // Both kinds are tested, so a group may still have child groups named "shape" or
                // "data". A tensor that fails to decode is stored empty and looks the same as a
                // missing one.
                if (shape.isArray() && data.isString()) {
                    m_tensors[name] = tensorOf(shape.toArray(), data.toString());
                    continue;
                }
                m_children[name].fill(member);
            } else if (value.isDouble()) {
                m_numbers[name] = value.toDouble();
            }
        }
    }

private:
    std::map<QString, SubGroup> m_children;
    std::map<QString, Weights> m_tensors;
    std::map<QString, double> m_numbers;
    DummySubGroup m_dummy;
};

JSONDecoder::JSONDecoder() : m_root(std::make_unique<SubGroup>()) {}

// Defined after SubGroup, because destroying the owned root needs the complete type.
JSONDecoder::~JSONDecoder() = default;

// On failure the tree of an earlier parse stays as it was, since only parseDocument() changes it.
bool JSONDecoder::parse(QString const& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > MaxFileSize)
        return false;
    // A device without a size (none of ours) is read no further than the bound either.
    QByteArray const enciphered = file.read(MaxFileSize + 1);
    // The extra byte asked for above tells a file of exactly MaxFileSize from a longer one, which
    // would otherwise be deciphered cut short.
    if (enciphered.isEmpty() || enciphered.size() > MaxFileSize)
        return false;

    misc::cipher::aes_256_cbc::Key key;
    misc::cipher::aes_256_cbc::Vector iv;
    bytesOf(VZ_MATTING_WEIGHTS_KEY, key);
    bytesOf(VZ_MATTING_WEIGHTS_IV, iv);
    QByteArray const plain = misc::cipher::aes_256_cbc::decrypt(enciphered, key, iv);
    if (plain.isEmpty())
        return false;
    return parseDocument(plain);
}

// True means only that the text is a JSON object; tensors inside may still be empty, so the caller
// has to check those it needs.
bool JSONDecoder::parseDocument(QByteArray const& json)
{
    QJsonDocument const document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return false;
    m_root->clear();
    m_root->fill(document.object());
    return true;
}

Weights JSONDecoder::weights(QString const& name) const
{
    return m_root->weights(name);
}

double JSONDecoder::scalar(QString const& name, double defaultValue) const
{
    return m_root->scalar(name, defaultValue);
}

IDecoder const& JSONDecoder::subGroup(QString const& name) const
{
    return m_root->subGroup(name);
}

} // namespace core::video::portrait_matting
