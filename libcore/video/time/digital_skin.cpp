#include "libcore/video/time/digital_skin.h"

#include "libcore/misc/files.h"
#include "libcore/misc/svg_guard.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRectF>
#include <QSvgRenderer>

#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>

// The built-in skins are compiled-in resources. Reading a skin registers them first, so that every program that
// draws a clock has them, whether or not it links the resource objects directly.
static void registerBuiltInSkins()
{
    static bool const registered = [] {
        Q_INIT_RESOURCE(vezmora_plugins);
        return true;
    }();
    (void)registered;
}

namespace core::video::time {

namespace {

char const* const invalidSvg = "Invalid svg file";

// Only regular files and compiled-in resources, and only up to the limit: a device such as /dev/zero or a huge
// file named as a skin would otherwise be read whole.
QByteArray readSkinFile(QString const& path)
{
    registerBuiltInSkins();
    QFileInfo const info(path);
    if (!info.exists() || !info.isFile() || info.size() > DigitalSkin::maxFileSize)
        throw std::runtime_error(invalidSvg);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(invalidSvg);
    // The file may have grown since it was looked at; never take more than the limit, nor reserve it all first as
    // QIODevice::read(n) does.
    QByteArray bytes = misc::readAtMost(file, DigitalSkin::maxFileSize + 1);
    if (bytes.isEmpty() || bytes.size() > DigitalSkin::maxFileSize)
        throw std::runtime_error(invalidSvg);
    return bytes;
}

void recolour(QDomElement element, QString const& colourName)
{
    // Iterative depth-first walk: a deeply nested drawing must not exhaust the stack.
    QVector<QDomElement> pending{element};
    while (!pending.isEmpty()) {
        QDomElement current = pending.takeLast();
        QString const tag = current.tagName();
        if ((tag == QLatin1String("path") || tag == QLatin1String("polygon") || tag == QLatin1String("rect")) &&
            current.attribute(QStringLiteral("fill")).contains(QLatin1String("custom")))
            current.setAttribute(QStringLiteral("fill"), colourName);
        for (QDomElement child = current.lastChildElement(); !child.isNull(); child = child.previousSiblingElement())
            pending.append(child);
    }
}

struct Glyph
{
    QString id;
    QRectF cell;
};

} // namespace

struct DigitalSkin::Impl
{
    std::map<unsigned char, Glyph> glyphs;
    // Guards the renderer only; glyph cells are measured once at construction so that size() never needs it.
    mutable std::mutex rendererLock;
    QSvgRenderer renderer;
    bool hasBackground = false;
    int radius = 0;
    QColor background;

    bool addGlyph(unsigned char character, QString const& id)
    {
        if (!renderer.elementExists(id))
            return false;
        QRectF const cell = renderer.boundsOnElement(id);
        // A glyph without height would make the text's scale infinite when drawn.
        if (!std::isfinite(cell.width()) || !std::isfinite(cell.height()) || cell.height() <= 0 || cell.width() < 0)
            throw std::runtime_error("Element with name \"" + id.toStdString() + "\" has no height.");
        glyphs[character] = Glyph{id, cell};
        return true;
    }

    Glyph const* glyph(QChar unit) const
    {
        ushort const code = unit.unicode();
        auto const found = glyphs.find(code > 255 ? 0 : static_cast<unsigned char>(code));
        return found == glyphs.end() ? nullptr : &found->second;
    }
};

DigitalSkin::DigitalSkin(QString const& path, QColor const& color) : d(std::make_unique<Impl>())
{
    // A skin is any file a stored clock names, and scenes come from anywhere: only its guarded form is read, so
    // that neither the DOM's entities nor the renderer's references to other files are taken from it.
    std::optional<QByteArray> const bytes = misc::safeSvgData(readSkinFile(path));
    if (!bytes)
        throw std::runtime_error(invalidSvg);
    QDomDocument document;
    if (!document.setContent(*bytes))
        throw std::runtime_error(invalidSvg);
    QDomElement const root = document.documentElement();
    recolour(root, color.name(QColor::HexRgb));

    QDomNodeList const rects = document.elementsByTagName(QStringLiteral("rect"));
    for (int i = 0; i < rects.size(); ++i) {
        QDomElement const rect = rects.at(i).toElement();
        if (rect.attribute(QStringLiteral("id")) != QLatin1String("bg"))
            continue;
        d->hasBackground = true;
        bool ok = false;
        int const radius = rect.attribute(QStringLiteral("rx")).toInt(&ok);
        d->radius = ok ? radius : 0;
        d->background = QColor(rect.attribute(QStringLiteral("fill")));
        break;
    }

    if (!d->renderer.load(document.toByteArray(1)) || !d->renderer.isValid())
        throw std::runtime_error(invalidSvg);

    static std::pair<unsigned char, char const*> const required[] = {
        {'0', "digit0"},        {'1', "digit1"}, {'2', "digit2"},        {'3', "digit3"}, {'4', "digit4"},
        {'5', "digit5"},        {'6', "digit6"}, {'7', "digit7"},        {'8', "digit8"}, {'9', "digit9"},
        {':', "timeSeparator"}, {' ', "space"},  {'/', "dateSeparator"}, {'p', "pm"},     {'a', "am"}};
    for (auto const& [character, id] : required) {
        if (!d->addGlyph(character, QString::fromLatin1(id)))
            throw std::runtime_error(std::string("Element with name \"") + id + "\" does not exist.");
    }
    // End caps are optional, and the tail only counts together with a head.
    try {
        if (d->addGlyph('[', QStringLiteral("head")))
            d->addGlyph(']', QStringLiteral("tail"));
    } catch (std::runtime_error const&) {
        d->glyphs.erase('[');
        d->glyphs.erase(']');
    }
}

DigitalSkin::~DigitalSkin() = default;

QSizeF DigitalSkin::size(QString const& text) const
{
    qreal width = 0;
    qreal height = 0;
    for (QChar const unit : text) {
        if (Glyph const* glyph = d->glyph(unit)) {
            width += glyph->cell.width();
            height = std::max(height, glyph->cell.height());
        }
    }
    if (d->hasBackground) {
        width += 48;
        height += 48;
    }
    return {width, height};
}

void DigitalSkin::draw(QPainter* painter, QRectF const& rect, QString const& text) const
{
    if (!painter)
        return;
    QString const drawn = QLatin1Char('[') + text + QLatin1Char(']');
    QSizeF const measured = size(drawn);
    // Nothing to draw, or nothing to draw into: a text without height or an empty rectangle would give an
    // infinite or zero scale.
    if (measured.height() <= 0 || !rect.isValid())
        return;
    qreal const k = rect.height() / measured.height();
    if (!std::isfinite(k) || k <= 0)
        return;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);

    QRectF area = rect;
    qreal contentWidth = measured.width();
    if (d->hasBackground) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QBrush(d->background, Qt::SolidPattern));
        painter->drawRoundedRect(area, d->radius * k, d->radius * k, Qt::AbsoluteSize);
        area.adjust(24 * k, 24 * k, -24 * k, -24 * k);
        contentWidth -= 48;
    }

    qreal x = area.x() + (area.width() - contentWidth * k) / 2;
    qreal const y = area.y();
    for (QChar const unit : drawn) {
        Glyph const* glyph = d->glyph(unit);
        if (!glyph)
            continue;
        qreal const w = glyph->cell.width() * k;
        {
            std::lock_guard<std::mutex> const lock(d->rendererLock);
            d->renderer.render(painter, glyph->id, QRectF(x, y, w, glyph->cell.height() * k));
        }
        x += std::trunc(w);
    }
    painter->restore();
}

QSharedPointer<ISkin const> createSkin(QString const& path, QColor const& color)
{
    return QSharedPointer<ISkin const>(new DigitalSkin(path, color));
}

} // namespace core::video::time
