#pragma once

#include <QByteArray>
#include <QMetaType>

#include <array>
#include <cstdint>

class QDataStream;
class QString;

namespace core::video::effects {

// The identity of an effect: the 16 bytes of the MD5 digest of its package file. The zero hash means no effect.
// Compared and hashed as two (or four) little-endian words, which is not the byte order of the digest.
class EffectHash
{
public:
    EffectHash();
    // The first 16 bytes of the array; a shorter array is padded with zero bytes (never read past its end).
    explicit EffectHash(QByteArray const& bytes);

    bool isZero() const;
    explicit operator bool() const { return !isZero(); }

    QByteArray serialize() const;
    // The hash of an array of exactly 16 bytes, the zero hash for any other length.
    static EffectHash deserialize(QByteArray const& bytes);

    QDataStream& operator<<(QDataStream& stream) const;
    QDataStream& operator>>(QDataStream& stream);

    std::uint32_t combineToUInt() const;
    QString toHexString() const;

    bool operator<(EffectHash const& other) const;
    bool operator<=(EffectHash const& other) const;
    bool operator>(EffectHash const& other) const;
    bool operator>=(EffectHash const& other) const;
    bool operator==(EffectHash const& other) const;
    bool operator!=(EffectHash const& other) const;

private:
    std::uint64_t word(int index) const;

    std::array<unsigned char, 16> m_bytes;
};

// Written as the 16 raw bytes, no length, no byte-order change; a short read gives the zero hash.
QDataStream& operator<<(QDataStream& stream, EffectHash const& hash);
QDataStream& operator>>(QDataStream& stream, EffectHash& hash);

unsigned int qHash(EffectHash const& hash, unsigned int seed = 0);

EffectHash calculateHash(QByteArray const& bytes);
// The zero hash when the file cannot be opened.
EffectHash calculateHash(QString const& path);

// Registers "core::video::effects::EffectHash" and lists of it with their stream operators, so that hashes can be
// held in a QVariant and kept in QSettings. Safe to call more than once, from any thread.
void registerEffectHashMetaTypes();

} // namespace core::video::effects

Q_DECLARE_METATYPE(core::video::effects::EffectHash)
