/*
 * Writes a QImage as an RGBA PNG through libpng, and builds by hand a tiny PNG whose header can
 * declare any size. For a picture, writeQuickPng converts it and opens the file, then encode
 * drives libpng, whose output comes back through two callbacks holding the QFile. The hand-built
 * file is joined from chunks that each carry their own length and checksum.
 */
#include "tests/support/quick_png.h"

#include <QFile>
#include <QtEndian>

#include <png.h>

#include <csetjmp>

namespace test_support {

namespace {

// png_error does not return: it jumps to the setjmp in encode, so a short write, as on a full
// disk, ends the encoding there.
void appendToFile(png_structp png, png_bytep data, png_size_t length)
{
    auto* const file = static_cast<QFile*>(png_get_io_ptr(png));
    if (file->write(reinterpret_cast<char const*>(data), qint64(length)) != qint64(length))
        png_error(png, "write failed");
}

void flushFile(png_structp png)
{
    static_cast<QFile*>(png_get_io_ptr(png))->flush();
}

// libpng reports its errors by longjmp from png_error; nothing with a destructor may live between the setjmp and
// the calls that can jump, so the rows are passed in ready.
bool encode(QImage const& rgba, QFile& file)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // Both a failed info allocation and a later libpng error land here; png_destroy_write_struct
    // accepts a null info.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &file, &appendToFile, &flushFile);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, png_uint_32(rgba.width()), png_uint_32(rgba.height()), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < rgba.height(); ++y)
        png_write_row(png, rgba.constScanLine(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool writeQuickPng(QImage const& image, QString const& path)
{
    if (image.isNull())
        return false;
    // This format stores bytes as R, G, B, A on every platform, the order PNG_COLOR_TYPE_RGBA
    // expects.
    QImage const rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    bool const written = encode(rgba, file);
    file.close();
    // Checked after close(), as buffered bytes may reach the disk only then.
    if (!written || file.error() != QFileDevice::NoError) {
        file.remove();
        return false;
    }
    return true;
}

namespace {

quint32 crc32Of(QByteArray const& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char const c : bytes) {
        crc ^= quint8(c);
        // The mask is all ones when the low bit is set and zero otherwise, so the polynomial is
        // applied without a branch. "IEND" alone gives 0xAE426082.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray pngChunk(QByteArray const& type, QByteArray const& data)
{
    QByteArray chunk(4, '\0');
    // The length counts the data alone, while the checksum covers type and data; an empty IEND is
    // thus 12 bytes.
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    chunk += type + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32Of(type + data), crc.data());
    return chunk + crc;
}

} // namespace

QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    // Bytes 10 to 12 stay zero: standard compression and filtering, no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 2; // truecolour
    // A single deflated empty row: the rest of the picture is missing, as in a crafted file.
    QByteArray const row = qCompress(QByteArray(4, '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", row) +
           pngChunk("IEND", QByteArray());
}

} // namespace test_support
