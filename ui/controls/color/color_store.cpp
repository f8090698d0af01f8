#include "ui/controls/color/color_store.h"

#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/color/color_item.h"

#include <QGridLayout>
#include <QSettings>
#include <QVBoxLayout>

#include <map>

namespace ui::controls {

namespace {

constexpr int columns = 9;

// Three full rows: bright hues, soft and deep tones, and greys from black to white.
char const* const defaultColors[] = {
    "#FF0000", "#FF5C00", "#FF9900", "#FFE600", "#BDFF00", "#00FF19", "#00AD11", "#00FFC2", "#00D1FF",
    "#0066FF", "#1400FF", "#7000FF", "#AD00FF", "#EB00FF", "#FF0099", "#ED858E", "#FFC1C3", "#FFC482",
    "#000000", "#181818", "#262626", "#363636", "#696969", "#989898", "#C0C0C0", "#DBDBDB", "#FFFFFF",
};

} // namespace

class ColorStore::Impl : public QObject
{
public:
    explicit Impl(ColorStore* owner) : owner(owner)
    {
        scrollArea = containers::scrolling::ScrollArea::createDefault(owner);
        auto* content = new QWidget;
        content->setMouseTracking(true);
        grid = new QGridLayout(content);
        grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(0);
        grid->setVerticalSpacing(0);
        scrollArea->setWidget(content);

        scrollArea->setMaximumWidth(178_dpx);
        scrollArea->setMaximumHeight(90_dpy);
        scrollArea->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
        scrollArea->setScrollBackColor(Qt::transparent);

        auto* layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(scrollArea, 1);
    }

    void place(ColorItem* item)
    {
        if (column == columns) {
            ++row;
            column = 0;
        }
        grid->addWidget(item, row, column);
        ++column;
    }

    void add(QColor const& colour, bool removable)
    {
        auto* item = new ColorItem(nextId, colour, removable, owner);
        connect(item, &ColorItem::colorClicked, owner, &ColorStore::colorClicked);
        connect(item, &ColorItem::needRemoveItem, this, &Impl::removeItem);
        place(item);
        items.emplace(nextId, item);
        ++nextId;
    }

    // A swatch scheduled for deletion leaves the grid at once: until the event loop deletes it, it would otherwise
    // keep its cell and be painted under the swatch that moves up into it.
    void dispose(ColorItem* item)
    {
        grid->removeWidget(item);
        item->hide();
        item->deleteLater();
    }

    // Swatches left from an earlier fill are taken away, so that a refill shows only the new colours and a
    // following save writes only those.
    void clear()
    {
        for (auto const& [id, item] : items)
            dispose(item);
        items.clear();
        column = 0;
        row = 0;
    }

    void removeItem(int id)
    {
        auto const found = items.find(id);
        if (found == items.end())
            return;
        dispose(found->second);
        items.erase(found);

        // The grid is emptied before the swatches go back in: a widget added to its own layout again before that
        // layout has placed it would be listed twice.
        for (auto const& [itemId, item] : items)
            grid->removeWidget(item);
        column = 0;
        row = 0;
        for (auto const& [itemId, item] : items)
            place(item);
    }

    ColorStore* owner;
    std::map<int, ColorItem*> items;
    containers::scrolling::ScrollArea* scrollArea = nullptr;
    QGridLayout* grid = nullptr;
    int column = 0;
    int row = 0;
    int nextId = 0;
};

ColorStore::ColorStore(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {}

ColorStore::~ColorStore() = default;

void ColorStore::addColor(QColor const& color, bool removable)
{
    d->add(color, removable);
}

void ColorStore::defaultStore()
{
    d->clear();
    for (char const* name : defaultColors) {
        QColor colour;
        colour.setNamedColor(QLatin1String(name));
        d->add(colour, false);
    }
}

void ColorStore::loadFromSettings(QString const& key)
{
    d->clear();
    QSettings settings;
    int const count = settings.beginReadArray(key);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        QVariant const value = settings.value(QStringLiteral("color"), QVariant());
        // A colour as it was written, or whatever converts to one (a colour name); anything else is invalid.
        QColor const colour = value.value<QColor>();
        if (colour.isValid())
            d->add(colour, true);
    }
    settings.endArray();
    update();
}

void ColorStore::save(QString const& key) const
{
    QSettings settings;
    settings.beginWriteArray(key);
    int index = 0;
    for (auto const& [id, item] : d->items) {
        settings.setArrayIndex(index++);
        settings.setValue(QStringLiteral("color"), QVariant::fromValue(item->color()));
    }
    settings.endArray();
}

} // namespace ui::controls
