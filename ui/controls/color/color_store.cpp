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

QString const colorValueKey = QStringLiteral("color");

// Three full rows: bright hues, soft and deep tones, and greys from black to white.
char const* const defaultColors[] = {
    "#FF0000", "#FF5C00", "#FF9900", "#FFE600", "#BDFF00", "#00FF19", "#00AD11", "#00FFC2", "#00D1FF",
    "#0066FF", "#1400FF", "#7000FF", "#AD00FF", "#EB00FF", "#FF0099", "#ED858E", "#FFC1C3", "#FFC482",
    "#000000", "#181818", "#262626", "#363636", "#696969", "#989898", "#C0C0C0", "#DBDBDB", "#FFFFFF",
};

// The valid colours stored under the key, in their order: a colour as it was written, or whatever converts to one
// (a colour name); anything else is skipped.
QList<QColor> readColours(QString const& key)
{
    QList<QColor> colours;
    QSettings settings;
    int const count = settings.beginReadArray(key);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        QColor const colour = settings.value(colorValueKey, QVariant()).value<QColor>();
        if (colour.isValid())
            colours.append(colour);
    }
    settings.endArray();
    return colours;
}

void writeColours(QString const& key, QList<QColor> const& colours)
{
    QSettings settings;
    // Entries past the new end would otherwise stay in the file behind the shorter list.
    settings.remove(key);
    settings.beginWriteArray(key, colours.size());
    for (int i = 0; i < colours.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(colorValueKey, QVariant::fromValue(colours[i]));
    }
    settings.endArray();
}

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
        loaded.clear();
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
    // The swatches as the last load read them from the settings, by id: what saveChanges compares against.
    std::map<int, QColor> loaded;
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
    for (QColor const& colour : readColours(key)) {
        int const id = d->nextId;
        d->add(colour, true);
        d->loaded.emplace(id, colour);
    }
    update();
}

void ColorStore::save(QString const& key) const
{
    QList<QColor> colours;
    for (auto const& [id, item] : d->items)
        colours.append(item->color());
    writeColours(key, colours);
}

void ColorStore::saveChanges(QString const& key) const
{
    QList<QColor> removed;
    for (auto const& [id, colour] : d->loaded) {
        if (d->items.count(id) == 0)
            removed.append(colour);
    }
    QList<QColor> added;
    for (auto const& [id, item] : d->items) {
        if (d->loaded.count(id) == 0)
            added.append(item->color());
    }
    if (removed.isEmpty() && added.isEmpty())
        return;

    // Another store may have written the list since this one read it. A colour removed here goes once, as the
    // one swatch did; when it is gone already, the other store removed it too.
    QList<QColor> colours = readColours(key);
    for (QColor const& colour : removed)
        colours.removeOne(colour);
    colours.append(added);
    writeColours(key, colours);
}

} // namespace ui::controls

#include "moc_color_store.cpp"
