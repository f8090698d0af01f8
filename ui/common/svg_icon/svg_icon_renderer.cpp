/*
 * Loads icons that bundle SVG documents with a table of states, and draws these or a theme's
 * visual icons through one interface. Reading colours and parses a document for every state
 * combination at once; drawing then picks an entry, rasterises it and keeps the raster for the
 * next time. A process-wide store shares one renderer per path; it must exist before the first
 * request, and destroying it ends the pointers it gave out. Rotation and rasters belong to the
 * renderer, so users of a shared icon set their rotation before they draw.
 */
#include "ui/common/svg_icon/svg_icon_renderer.h"

#include "libcore/log/log_wrapper.h"
#include "ui/common/state.h"
#include "ui/common/theme/svg/svg_visual_icon.h"

#include <QByteArray>
#include <QColor>
#include <QDataStream>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QSharedPointer>
#include <QSvgRenderer>
#include <QTextStream>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace ui::common {

namespace {

// Must match the number of VisualState values, which run from 0 to 3: it is the stride of the
// substate table in read, substateOf and availableStateCount.
int const visualStateCount = 4;
int const maxStateCount = 100;

// One drawable entry of a built-in icon. It is held by pointer because a QSvgRenderer cannot be
// copied or moved within a vector.
struct SubstateDesc
{
    QPixmap cachedPixmap;
    QPointF position;
    QSvgRenderer renderer;
    double cachedRotation = 0.0;
};

[[noreturn]] void fail(QString const& path, char const* message)
{
    throw SvgIconLoadError(SvgIconLoadError::Reason::invalid, path, message);
}

// Counts come from the file: a damaged one may claim billions of entries, so reading stops as soon as the stream
// runs dry instead of reserving or looping for all of them.
template <typename Container> Container readCounted(QDataStream& stream)
{
    quint32 count = 0;
    stream >> count;
    Container items;
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        typename Container::value_type item;
        stream >> item;
        // An item cut off by the end of the data is dropped, so the result may be shorter than the
        // count claimed.
        if (stream.status() == QDataStream::Ok)
            items.append(item);
    }
    return items;
}

// Truncated to whole pixels as the rest of the icon code counts them; a fractional ratio below 1 still draws at 1.
int iconPixelRatio()
{
    // Worked out at the first raster drawing and kept for the life of the process; without a
    // primary screen it is 1.
    static int const ratio = [] {
        QScreen* screen = QGuiApplication::primaryScreen();
        int const truncated = screen ? static_cast<int>(screen->devicePixelRatio()) : 1;
        return truncated < 1 ? 1 : truncated;
    }();
    return ratio;
}

} // namespace

SvgIconLoadError::SvgIconLoadError(Reason reason, QString const& path, std::string const& message)
    : std::runtime_error(message), m_reason(reason), m_path(path)
{}

struct SvgIconRenderer::Impl
{
    // A built-in icon: its file, design size and a substate per visual state of every logical state.
    QSize size{-1, -1};
    QString path;
    std::vector<QSharedPointer<SubstateDesc>> substates;
    double rotation = 0.0;
    // A theme icon: a visual icon per logical state.
    std::vector<std::shared_ptr<theme::SvgVisualIcon>> visualIcons;
    bool themed = false;

    void read(QByteArray const& contents);
    SubstateDesc& substateOf(State const& state) const;
    theme::SvgVisualIcon* visualIconOf(State const& state) const;
};

// The outer stream holds a version, a header block and the list of SVG texts. The header block
// holds the design size, the number of logical states and then one nested block per substate with
// its position, source index and colours. Any failure throws out of the constructor, so no
// half-read icon is ever drawn.
void SvgIconRenderer::Impl::read(QByteArray const& contents)
{
    QDataStream stream(contents);
    qint32 version = 0;
    stream >> version;
    if (version != 1)
        fail(path, "Usupported icon version.");
    QByteArray header;
    stream >> header;
    QStringList const sources = readCounted<QStringList>(stream);
    if (header.isEmpty() || sources.isEmpty())
        fail(path, "Invalid icon header.");

    QDataStream headerStream(header);
    qint32 width = 0;
    qint32 height = 0;
    qint32 stateCount = 0;
    headerStream >> width >> height >> stateCount;
    if (stateCount < 1 || stateCount > maxStateCount)
        fail(path, "Invalid state count.");

    // Entries come state by state, four visual states each, the order substateOf counts on. The
    // limit checked above keeps this loop to 400 rounds at most.
    for (int i = 0; i < stateCount * visualStateCount; ++i) {
        QByteArray substateData;
        headerStream >> substateData;
        QDataStream substateStream(substateData);
        double x = 0.0;
        double y = 0.0;
        qint32 sourceIndex = 0;
        substateStream >> x >> y >> sourceIndex;
        QVector<QColor> const colors = readCounted<QVector<QColor>>(substateStream);
        if (sourceIndex < 0 || sourceIndex >= sources.size())
            fail(path, "Invalid source index.");

        auto substate = QSharedPointer<SubstateDesc>::create();
        substate->position = QPointF(x, y);
        // The colours are written into the text before parsing, so two substates that use the same
        // source in different colours each need a renderer of their own.
        if (!substate->renderer.load(colorizeSvg(sources.at(sourceIndex), colors).toUtf8()))
            fail(path, "Could not parse svg source.");
        substates.push_back(substate);
    }
    size = QSize(width, height);
}

SubstateDesc& SvgIconRenderer::Impl::substateOf(State const& state) const
{
    // Id 1 with pressed (2) gives 2 + 4 * 1 = 6. An icon with one logical state has 4 entries, so
    // 6 falls back to entry 0, which exists because read accepts no icon without states. A
    // negative id counts as its absolute value.
    std::size_t index = static_cast<std::size_t>(state.visualState()) +
                        visualStateCount * static_cast<std::size_t>(std::abs(state.id()));
    if (index >= substates.size())
        index = 0;
    return *substates[index];
}

theme::SvgVisualIcon* SvgIconRenderer::Impl::visualIconOf(State const& state) const
{
    // Null for an unknown id or an empty entry, on which render and renderF draw nothing.
    if (state.id() < 0 || state.id() >= static_cast<int>(visualIcons.size()))
        return nullptr;
    theme::SvgVisualIcon* const icon = visualIcons[static_cast<std::size_t>(state.id())].get();
    if (icon)
        icon->setVisualState(state.visualState());
    return icon;
}

SvgIconRenderer::SvgIconRenderer(std::vector<std::shared_ptr<theme::SvgVisualIcon>> visualIcons)
    : d(std::make_unique<Impl>())
{
    d->visualIcons = std::move(visualIcons);
    // A flag, not the length of the list, tells the two kinds apart: a theme icon without states
    // is still a theme icon.
    d->themed = true;
}

SvgIconRenderer::SvgIconRenderer(QString const& path) : d(std::make_unique<Impl>())
{
    d->path = path;
    QFile file(path);
    if (!file.exists()) {
        VZ_LOG(P7::Error, vz::log::Channel::Ui) << "icon with path '" << path << "' not found";
        throw SvgIconLoadError(SvgIconLoadError::Reason::notFound, path,
                               QStringLiteral("icon with path '%1' not found").arg(path).toStdString());
    }
    if (!file.open(QIODevice::ReadOnly)) {
        VZ_LOG(P7::Error, vz::log::Channel::Ui) << "can't open icon with path '" << path << "'";
        throw SvgIconLoadError(SvgIconLoadError::Reason::unreadable, path,
                               QStringLiteral("can't open icon with path '%1'").arg(path).toStdString());
    }
    d->read(file.readAll());
}

SvgIconRenderer::~SvgIconRenderer() = default;

QString const& SvgIconRenderer::path() const
{
    return d->path;
}

int SvgIconRenderer::availableStateCount() const
{
    if (d->themed)
        return static_cast<int>(d->visualIcons.size());
    return static_cast<int>(d->substates.size()) / visualStateCount;
}

QSize SvgIconRenderer::size() const
{
    if (!d->themed)
        return d->size;
    if (d->visualIcons.empty() || !d->visualIcons.front())
        return QSize(-1, -1);
    return d->visualIcons.front()->size();
}

void SvgIconRenderer::setRotation(double degrees)
{
    d->rotation = degrees;
}

void SvgIconRenderer::render(QPainter* painter, QRect const& rect, State const& state) const
{
    if (d->themed) {
        if (theme::SvgVisualIcon* const icon = d->visualIconOf(state))
            icon->render(painter, rect);
        return;
    }
    SubstateDesc& substate = d->substateOf(state);
    int const ratio = iconPixelRatio();
    int const w = rect.width();
    int const h = rect.height();

    // Rasterising a document is slow; a control repaints far more often than its icon changes size or angle.
    if (substate.cachedPixmap.size() / double(ratio) != QSize(w, h) || substate.cachedRotation != d->rotation) {
        // The raster is counted in device pixels: 24 wide at ratio 2 makes 48. With the ratio set
        // on it, the painter below still works in logical units.
        QPixmap pixmap(std::lround(w * double(ratio)), std::lround(h * double(ratio)));
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the pixmap is stored and drawn.
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            double const kx = double(w) / d->size.width();
            double const ky = double(h) / d->size.height();
            QSizeF const s(substate.renderer.defaultSize().width() * kx, substate.renderer.defaultSize().height() * ky);
            // The origin moves so that the rotation turns about it, and topLeft takes the same
            // shift off again. In a rectangle 40 wide with a design width of 20, kx is 2; a
            // document 10 wide at x 5 becomes 20 wide, the shift is 10 and topLeft is 10 - 10 = 0,
            // so unrotated it lands at 10.
            p.translate(s.width() / 2, s.height() / 2);
            p.rotate(d->rotation);
            QPointF const topLeft(kx * substate.position.x() - s.width() / 2,
                                  ky * substate.position.y() - s.height() / 2);
            substate.renderer.render(&p, QRectF(topLeft, s));
        }
        substate.cachedRotation = d->rotation;
        substate.cachedPixmap = pixmap;
    }
    painter->drawPixmap(rect.topLeft(), substate.cachedPixmap);
}

void SvgIconRenderer::renderF(QPainter* painter, QRectF const& rect, State const& state) const
{
    if (d->themed) {
        if (theme::SvgVisualIcon* const icon = d->visualIconOf(state))
            icon->renderF(painter, rect);
        return;
    }
    d->substateOf(state).renderer.render(painter, rect);
}

namespace {

// Holds every shared icon in the order it was first asked for.
std::vector<std::shared_ptr<SvgIconRenderer>>* cache = nullptr;

} // namespace

void initSvgIconRendererChacher()
{
    // A second call keeps the store and the icons in it.
    if (!cache)
        cache = new std::vector<std::shared_ptr<SvgIconRenderer>>();
}

void deinitSvgIconRendererChacher()
{
    delete cache;
    // Cleared so that a later request throws instead of reading the deleted store, and a second
    // call does nothing.
    cache = nullptr;
}

SvgIconRenderer* cachedSvgIconRenderer(QString const& path)
{
    if (!cache)
        throw std::logic_error("A built-in icon was asked for while the shared icon store does not exist.");
    for (auto const& renderer : *cache) {
        if (renderer->path() == path)
            return renderer.get();
    }
    auto renderer = std::make_shared<SvgIconRenderer>(path);
    // The vector may move its elements as it grows, but the renderers stay where they are, so
    // pointers given out earlier remain valid.
    cache->push_back(renderer);
    return renderer.get();
}

QString colorizeSvg(QString const& svg, QVector<QColor> const& colors)
{
    static QRegularExpression const hexColor(QStringLiteral("#[0-9a-fA-F]{6}"));
    QString result = svg;
    int offset = 0;
    for (QColor const& color : colors) {
        QRegularExpressionMatch const match = hexColor.match(result, offset);
        if (!match.hasMatch())
            break;
        // The new colour is also "#" and six digits, without alpha, so the text keeps its length
        // and the search goes on behind it; a colour just written is not matched again. With blue
        // alone, "#ff0000 #00ff00" becomes "#0000ff #00ff00".
        result.replace(match.capturedStart(), 7, color.name(QColor::HexRgb));
        offset = match.capturedStart() + 7;
    }
    return result;
}

} // namespace ui::common
