#include "libcore/settings/types/effect_hash.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace core::video::effects {

namespace {

constexpr int hashSize = 16;

} // namespace

EffectHash::EffectHash()
{
    m_bytes.fill(0);
}

EffectHash::EffectHash(QByteArray const& bytes)
{
    // Damaged project files can hand over a short array; whatever is missing stays zero.
    m_bytes.fill(0);
    auto const count = std::min<int>(bytes.size(), hashSize);
    if (count > 0)
        std::memcpy(m_bytes.data(), bytes.constData(), static_cast<std::size_t>(count));
}

bool EffectHash::isZero() const
{
    return word(0) == 0 && word(1) == 0;
}

QByteArray EffectHash::serialize() const
{
    return QByteArray(reinterpret_cast<char const*>(m_bytes.data()), hashSize);
}

EffectHash EffectHash::deserialize(QByteArray const& bytes)
{
    if (bytes.size() != hashSize)
        return EffectHash();
    return EffectHash(bytes);
}

QDataStream& EffectHash::operator<<(QDataStream& stream) const
{
    stream.writeRawData(reinterpret_cast<char const*>(m_bytes.data()), hashSize);
    return stream;
}

QDataStream& EffectHash::operator>>(QDataStream& stream)
{
    std::array<unsigned char, hashSize> bytes{};
    auto const read = stream.readRawData(reinterpret_cast<char*>(bytes.data()), hashSize);
    if (read == hashSize)
        m_bytes = bytes;
    else
        m_bytes.fill(0);
    return stream;
}

std::uint32_t EffectHash::combineToUInt() const
{
    std::uint32_t result = 0;
    for (int w = 0; w < 4; ++w) {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | m_bytes[static_cast<std::size_t>(w * 4 + i)];
        result ^= value;
    }
    return result;
}

QString EffectHash::toHexString() const
{
    return QString::fromLatin1(serialize().toHex());
}

bool EffectHash::operator<(EffectHash const& other) const
{
    auto const first = word(0);
    auto const otherFirst = other.word(0);
    if (first != otherFirst)
        return first < otherFirst;
    return word(1) < other.word(1);
}

bool EffectHash::operator<=(EffectHash const& other) const
{
    return !(other < *this);
}

bool EffectHash::operator>(EffectHash const& other) const
{
    return other < *this;
}

bool EffectHash::operator>=(EffectHash const& other) const
{
    return !(*this < other);
}

bool EffectHash::operator==(EffectHash const& other) const
{
    return m_bytes == other.m_bytes;
}

bool EffectHash::operator!=(EffectHash const& other) const
{
    return !(*this == other);
}

std::uint64_t EffectHash::word(int index) const
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | m_bytes[static_cast<std::size_t>(index * 8 + i)];
    return value;
}

QDataStream& operator<<(QDataStream& stream, EffectHash const& hash)
{
    return hash.operator<<(stream);
}

QDataStream& operator>>(QDataStream& stream, EffectHash& hash)
{
    return hash.operator>>(stream);
}

unsigned int qHash(EffectHash const& hash, unsigned int seed)
{
    return hash.combineToUInt() ^ static_cast<std::uint32_t>(seed);
}

EffectHash calculateHash(QByteArray const& bytes)
{
    return EffectHash(QCryptographicHash::hash(bytes, QCryptographicHash::Md5));
}

EffectHash calculateHash(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return EffectHash();
    QCryptographicHash md5(QCryptographicHash::Md5);
    // A file that opens but cannot be read to its end has no trustworthy identity.
    if (!md5.addData(&file))
        return EffectHash();
    return EffectHash(md5.result());
}

void registerEffectHashMetaTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<EffectHash>("core::video::effects::EffectHash");
        qRegisterMetaTypeStreamOperators<EffectHash>("core::video::effects::EffectHash");
        qRegisterMetaType<QList<EffectHash>>();
        qRegisterMetaTypeStreamOperators<QList<EffectHash>>();
    });
}

} // namespace core::video::effects
