#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

// A translation file of Qt's own format, written by a test: a few texts, nothing else.
namespace test_support {

struct TranslatedText
{
    char const* context;
    char const* source;
    QString translation;
};

namespace translation_file_detail {

inline void appendNumber(QByteArray& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(static_cast<char>((value >> shift) & 0xff));
}

inline void appendField(QByteArray& out, char tag, QByteArray const& bytes)
{
    out.append(tag);
    appendNumber(out, static_cast<std::uint32_t>(bytes.size()));
    out.append(bytes);
}

// The hash a translator looks a source text up by.
inline std::uint32_t elfHash(QByteArray const& text)
{
    std::uint32_t h = 0;
    for (char const c : text) {
        h = (h << 4) + static_cast<unsigned char>(c);
        std::uint32_t const g = h & 0xf0000000u;
        if (g)
            h ^= g >> 24;
        h &= ~g;
    }
    return h ? h : 1;
}

} // namespace translation_file_detail

// Writes the texts to path; false when the file cannot be written.
inline bool writeTranslationFile(QString const& path, std::vector<TranslatedText> const& texts)
{
    using namespace translation_file_detail;
    QByteArray messages;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> offsets; // hash of the source, where its message starts
    for (TranslatedText const& text : texts) {
        offsets.emplace_back(elfHash(text.source), static_cast<std::uint32_t>(messages.size()));
        QByteArray translation;
        for (QChar const c : text.translation) {
            translation.append(static_cast<char>(c.unicode() >> 8));
            translation.append(static_cast<char>(c.unicode() & 0xff));
        }
        appendField(messages, 0x03, translation);
        appendField(messages, 0x06, QByteArray(text.source));
        appendField(messages, 0x07, QByteArray(text.context));
        messages.append(char(0x01));
    }
    // The translator searches the hashes in order.
    std::sort(offsets.begin(), offsets.end());
    QByteArray hashes;
    for (auto const& [hash, offset] : offsets) {
        appendNumber(hashes, hash);
        appendNumber(hashes, offset);
    }
    static unsigned char const magic[] = {0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                                          0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd};
    QByteArray file(reinterpret_cast<char const*>(magic), sizeof magic);
    appendField(file, 0x42, hashes);
    appendField(file, 0x69, messages);
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
}

} // namespace test_support
