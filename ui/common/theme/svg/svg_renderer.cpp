#include "ui/common/theme/svg/svg_renderer.h"

#include "libcore/log/log_wrapper.h"
#include "ui/common/state.h"
#include "ui/common/theme/color_map.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QMap>
#include <QObject>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSize>
#include <QSvgRenderer>

#include <vector>

namespace ui::common::theme {

namespace {

// The state word a placeholder naming a colour group alone is completed with.
QString const& stateWord(VisualState visualState)
{
    static QMap<VisualState, QString> const words = {{VisualState::normal, QStringLiteral("normal")},
                                                     {VisualState::hover, QStringLiteral("hover")},
                                                     {VisualState::pressed, QStringLiteral("pressed")},
                                                     {VisualState::disabled, QStringLiteral("disable")}};
    static QString const none;
    auto const it = words.find(visualState);
    return it == words.end() ? none : *it;
}

} // namespace

// A QObject only so that the colour map's signal is disconnected when the renderer goes before the map.
struct SvgRenderer::Impl : QObject
{
    QString path;
    VisualState visualState = VisualState::normal;
    std::shared_ptr<ColorMap> colorMap;
    QByteArray contents;
    QSvgRenderer document;
    QPixmap cache;
    QSize defaultSize{-1, -1};
    // The raster no longer shows the map's colours.
    bool stale = true;
    // The loaded document no longer shows them, or none was loaded yet. Kept apart from `stale` so that a
    // drawing without the raster can bring the document up to date without hiding that the raster is old.
    bool documentStale = true;

    QString recoloured() const;
    void loadDocument();
};

QString SvgRenderer::Impl::recoloured() const
{
    // An ampersand, then letters, colons or hyphens only, then an ampersand: entity references ("&amp;") end
    // with a semicolon and are left alone.
    static QRegularExpression const placeholder(QStringLiteral("&[a-z:-]+&"));
    QString text = QString::fromUtf8(contents.constData());
    std::vector<QRegularExpressionMatch> matches;
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        matches.push_back(it.next());
    // From the last to the first, so that each replacement leaves the offsets of the earlier ones valid.
    for (auto match = matches.rbegin(); match != matches.rend(); ++match) {
        QString key = match->captured().mid(1, match->capturedLength() - 2);
        if (!colorMap->contains(key))
            key += QStringLiteral("::") + stateWord(visualState);
        // An unknown key gives an invalid colour, whose name is "#000000".
        text.replace(match->capturedStart(), match->capturedLength(), (*colorMap)[key].name());
    }
    return text;
}

void SvgRenderer::Impl::loadDocument()
{
    document.load(recoloured().toUtf8());
    defaultSize = document.defaultSize();
    documentStale = false;
}

SvgRenderer::SvgRenderer(QString const& path, std::shared_ptr<ColorMap> colorMap, VisualState visualState)
    : d(std::make_unique<Impl>())
{
    d->path = path;
    d->visualState = visualState;
    d->colorMap = std::move(colorMap);

    QFile file(path);
    if (!file.exists())
        VZ_LOG(P7::Error, vz::log::Channel::Ui) << "icon with path '" << path << "' not found";
    if (file.open(QIODevice::ReadOnly))
        d->contents = file.readAll();
    else
        VZ_LOG(P7::Error, vz::log::Channel::Ui) << "can't open icon with path '" << path << "'";

    // Only a flag: the work waits for the next paint of the icons that are actually drawn.
    Impl* const impl = d.get();
    QObject::connect(d->colorMap.get(), &ColorMap::changed, impl, [impl] {
        impl->stale = true;
        impl->documentStale = true;
    });
}

SvgRenderer::~SvgRenderer() = default;

QSize SvgRenderer::size() const
{
    if (d->defaultSize.width() >= 0 && d->defaultSize.height() >= 0)
        return d->defaultSize;
    d->loadDocument();
    return d->defaultSize;
}

void SvgRenderer::render(QPainter* painter, QRect const& rect)
{
    // The scaled metric over its fixed scale: a fractional ratio, not the whole number of PdmDevicePixelRatio.
    double dpr = painter->device()->devicePixelRatioF();
    // A device that reports no ratio draws at one pixel per unit rather than dividing by zero.
    if (!(dpr > 0.0))
        dpr = 1.0;
    int const w = rect.width();
    int const h = rect.height();
    QSize const cachedSize(qRound(d->cache.width() / dpr), qRound(d->cache.height() / dpr));

    if (d->stale || cachedSize != QSize(w, h)) {
        if (d->documentStale)
            d->loadDocument();
        QPixmap pixmap(qRound(dpr * w), qRound(dpr * h));
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        if (!pixmap.isNull()) {
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            d->document.render(&p, QRectF(0, 0, w, h));
        }
        d->cache = pixmap;
        d->stale = false;
    }
    painter->drawPixmap(rect.topLeft(), d->cache);
}

void SvgRenderer::renderF(QPainter* painter, QRectF const& rect)
{
    if (d->documentStale)
        d->loadDocument();
    d->document.render(painter, rect);
}

} // namespace ui::common::theme
