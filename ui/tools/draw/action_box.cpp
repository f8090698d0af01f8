#include "ui/tools/draw/action_box.h"

#include "ui/common/color_table.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/flat_button.h"
#include "ui/helpers/dpi.h"

#include <QGridLayout>
#include <QMap>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::tools::draw {

namespace {

// The add button's frame has no rounded corner.
constexpr auto kNoRoundedCorner = static_cast<ui::controls::FlatButton::RoundingType>(5);

} // namespace

class ActionBox::Impl : public QWidget
{
public:
    Impl(ActionBox* owner, int columns, QSize const& itemSize, int spacing, QString const& addText, bool removable)
        : owner(owner), columns(columns), itemSize(itemSize), removable(removable)
    {
        setFocusPolicy(Qt::NoFocus);
        setMouseTracking(true);
        owner->setData(-1);

        if (!addText.isEmpty()) {
            addButton = new ui::controls::FlatButton(QStringLiteral("draw_tools/add_item"), 8, addText, nullptr,
                                                     ui::controls::FlatButton::Custom);
            addButton->setObjectName(QStringLiteral("addItemButton"));
            addButton->setEnabledBackground(false);
            addButton->setEnabledBorder(false);
            addButton->setRoundingType(kNoRoundedCorner);
            connect(addButton, &ui::controls::BaseButton::clicked, owner, &ActionBox::needAddItem);
        }

        scrollArea = ui::containers::scrolling::ScrollArea::createDefault(this);
        auto* const content = new QWidget;
        content->setMouseTracking(true);
        grid = new QGridLayout(content);
        grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(spacing);
        scrollArea->setWidget(content);
        // Item size and spacing are pixels already: three rows show, and the columns with room for the bar. The
        // width is held at that room too: sized to the grid alone, the bar would lie over the last column's remove
        // buttons.
        int const width = (itemSize.width() + spacing) * columns + ui::helpers::considerDpiX(16);
        scrollArea->setMinimumWidth(width);
        scrollArea->setMaximumWidth(width);
        scrollArea->setMaximumHeight(3 * (itemSize.height() + spacing));
        scrollArea->setScrollBackColor(Qt::transparent);
        scrollArea->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);

        auto* const layout = new QVBoxLayout(this);
        layout->setContentsMargins(ui::helpers::considerDpiX(8), ui::helpers::considerDpiY(3), 0,
                                   ui::helpers::considerDpiY(3));
        layout->addWidget(scrollArea, 1);
        if (addButton)
            layout->addWidget(addButton);
    }

    void add(ToolsItem* item)
    {
        connect(item, qOverload<int>(&ToolsItem::clicked), this, [this](int id) { clickOnItem(id); });
        connect(item, &ToolsItem::clickedRemove, owner, &ActionBox::needRemoveItem);
        items.insert(nextKey, item);
        item->setFixedSize(itemSize);
        item->setBackgroundColor(background);
        item->setBorderColor(border);
        place(item);
        ++nextKey;
    }

    void place(ToolsItem* item)
    {
        if (column >= columns) {
            ++row;
            column = 0;
        }
        grid->addWidget(item, row, column);
        ++column;
    }

    void remove(int id)
    {
        for (int const key : items.keys()) {
            ToolsItem* const item = items.value(key);
            if (item->itemId() != id)
                continue;
            grid->removeWidget(item);
            item->hide();
            item->deleteLater();
            items.remove(key);
        }
        row = 0;
        column = 0;
        for (ToolsItem* const item : items) {
            grid->removeWidget(item);
            place(item);
        }
    }

    void clickOnItem(int id)
    {
        owner->setData(id);
        owner->activate(QAction::Trigger);
    }

    ActionBox* const owner;
    QGridLayout* grid = nullptr;
    ui::containers::scrolling::ScrollArea* scrollArea = nullptr;
    ui::controls::FlatButton* addButton = nullptr;
    int row = 0;
    int column = 0;
    int const columns;
    int nextKey = 0;
    QSize const itemSize;
    ui::common::ColorTable background;
    ui::common::ColorTable border;
    bool const removable;
    QMap<int, ToolsItem*> items;
};

ActionBox::ActionBox(int columns, QSize const& minimumSize, QSize const& itemSize, int spacing, QString const& addText,
                     bool removable, QWidget*)
    : ui::controls::menu::Action(nullptr),
      d(new Impl(this, std::max(columns, 1), itemSize, spacing, addText, removable))
{
    setDefaultWidget(d);
    d->setMinimumSize(minimumSize);
}

ActionBox::~ActionBox()
{
    // The action would delete its default widget too, but only after this part of it is gone. A widget some owner
    // has already deleted is no longer the default one.
    delete defaultWidget();
}

void ActionBox::addItem(int id, QString const& icon, IconType type)
{
    d->add(new ToolsItem(id, icon, type, d->removable));
}

void ActionBox::addItem(int id, QByteArray const& svg)
{
    d->add(new ToolsItem(id, svg, IconType::Svg, d->removable));
}

void ActionBox::addItem(int id, QImage const& image)
{
    d->add(new ToolsItem(id, image, d->removable));
}

void ActionBox::removeItem(int id)
{
    d->remove(id);
}

void ActionBox::setBackgroundColorItem(ui::common::ColorTable const& colors)
{
    d->background = colors;
}

void ActionBox::setBorderColorItem(ui::common::ColorTable const& colors)
{
    d->border = colors;
}

} // namespace ui::tools::draw

#include "moc_action_box.cpp"
