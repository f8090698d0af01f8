#include "libcore/misc/svg_guard.h"

#include <QBuffer>
#include <QImageReader>
#include <QSize>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace core::misc {

namespace {

bool isHrefAttribute(QStringRef const& qualifiedName)
{
    return qualifiedName == QLatin1String("href") || qualifiedName.endsWith(QLatin1String(":href"));
}

// The pixels the renderer would decode for a data: URI, or nothing when the picture may not be decoded at all. The
// renderer decodes whatever follows the last "base64," as a picture of any format Qt reads: only pictures whose
// header names a size within the bound pass, and no SVG, which a renderer of its own would draw with nobody to
// clean its references. A URI without "base64," is decoded to nothing.
std::optional<qint64> embeddedPicturePixels(QStringRef const& uri)
{
    int const at = uri.lastIndexOf(QLatin1String("base64,"));
    if (at < 0)
        return 0;
    QByteArray const bytes = QByteArray::fromBase64(uri.mid(at + 7).toLatin1());
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    if (reader.format().startsWith("svg"))
        return std::nullopt;
    QSize const size = reader.size();
    if (!size.isValid())
        return std::nullopt;
    qint64 const pixels = qint64(size.width()) * size.height();
    if (pixels > maxEmbeddedImagePixels)
        return std::nullopt;
    return pixels;
}

// Decides, reference by reference in document order, which references stay. The check and the rewrite each walk
// the document with one of their own, so both come to the same decisions, the budget of embedded pixels included.
class ReferenceFilter
{
public:
    bool keeps(QStringRef const& element, QStringRef const& value)
    {
        QStringRef const trimmed = value.trimmed();
        // Case as the renderer reads it: "DATA:" would be a file name to it.
        if (trimmed.startsWith(QLatin1String("data:"))) {
            std::optional<qint64> const pixels = embeddedPicturePixels(trimmed);
            if (!pixels || *pixels > m_remainingPixels)
                return false;
            m_remainingPixels -= *pixels;
            return true;
        }
        bool const isImage = element == QLatin1String("image") || element.endsWith(QLatin1String(":image"));
        return !isImage && trimmed.startsWith(QLatin1Char('#'));
    }

private:
    qint64 m_remainingPixels = maxEmbeddedImagePixelsPerDocument;
};

enum class SvgCheck
{
    Clean,
    NeedsRewrite,
    Refused
};

SvgCheck checkSvg(QByteArray const& svg, QString* why)
{
    QXmlStreamReader reader(svg);
    reader.setNamespaceProcessing(false);
    ReferenceFilter filter;
    bool rewrite = false;
    int depth = 0;
    int elements = 0;
    while (!reader.atEnd()) {
        QXmlStreamReader::TokenType const token = reader.readNext();
        if (token == QXmlStreamReader::DTD) {
            if (!reader.entityDeclarations().isEmpty()) {
                if (why)
                    *why = QStringLiteral("it declares entities");
                return SvgCheck::Refused;
            }
            rewrite = true;
        }
        if (token == QXmlStreamReader::EntityReference) {
            if (why)
                *why = QStringLiteral("it refers to an entity");
            return SvgCheck::Refused;
        }
        if (token == QXmlStreamReader::ProcessingInstruction)
            rewrite = true;
        if (token == QXmlStreamReader::EndElement)
            --depth;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (++depth > maxSvgElementDepth || ++elements > maxSvgElements) {
            if (why)
                *why = depth > maxSvgElementDepth
                           ? QStringLiteral("its elements nest deeper than %1").arg(maxSvgElementDepth)
                           : QStringLiteral("it holds more than %1 elements").arg(maxSvgElements);
            return SvgCheck::Refused;
        }
        for (QXmlStreamAttribute const& attribute : reader.attributes()) {
            if (isHrefAttribute(attribute.qualifiedName()) && !filter.keeps(reader.qualifiedName(), attribute.value()))
                rewrite = true;
        }
    }
    if (reader.hasError()) {
        if (why)
            *why = QStringLiteral("it is no well-formed XML (%1 at line %2)")
                       .arg(reader.errorString())
                       .arg(reader.lineNumber());
        return SvgCheck::Refused;
    }
    return rewrite ? SvgCheck::NeedsRewrite : SvgCheck::Clean;
}

// The document again without its DOCTYPE, its processing instructions and the references the filter drops.
QByteArray rewriteSvg(QByteArray const& svg)
{
    QByteArray out;
    QXmlStreamReader reader(svg);
    reader.setNamespaceProcessing(false);
    QXmlStreamWriter writer(&out);
    ReferenceFilter filter;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            writer.writeStartDocument(reader.documentVersion().isEmpty() ? QStringLiteral("1.0")
                                                                         : reader.documentVersion().toString());
            break;
        case QXmlStreamReader::EndDocument:
            writer.writeEndDocument();
            break;
        case QXmlStreamReader::StartElement:
            writer.writeStartElement(reader.qualifiedName().toString());
            for (QXmlStreamAttribute const& attribute : reader.attributes()) {
                if (isHrefAttribute(attribute.qualifiedName()) &&
                    !filter.keeps(reader.qualifiedName(), attribute.value()))
                    continue;
                writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            }
            break;
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA())
                writer.writeCDATA(reader.text().toString());
            else
                writer.writeCharacters(reader.text().toString());
            break;
        case QXmlStreamReader::Comment:
            writer.writeComment(reader.text().toString());
            break;
        default:
            // The DOCTYPE and processing instructions are left out.
            break;
        }
    }
    return out;
}

} // namespace

std::optional<QByteArray> safeSvgData(QByteArray const& svg, QString* why)
{
    switch (checkSvg(svg, why)) {
    case SvgCheck::Clean:
        return svg;
    case SvgCheck::NeedsRewrite:
        return rewriteSvg(svg);
    case SvgCheck::Refused:
        break;
    }
    return std::nullopt;
}

} // namespace core::misc
