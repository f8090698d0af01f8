#include "ui/dialogs/item_selector_button_bar.h"

#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/flat_button.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace ui::dialogs6 {

namespace {

// The frame of a button inside a row: neither end, so no corner is rounded.
constexpr auto kSquareCorners = static_cast<ui::controls::FlatButton::RoundingType>(5);

// A toggle button that carries its element.
class SelectorItem : public ui::controls::FlatButton
{
public:
    SelectorItem(QString const& text, int element)
        : FlatButton(text, nullptr, ui::controls::FlatButton::Toggle), m_element(element)
    {}
    int element() const { return m_element; }

private:
    int const m_element;
};

} // namespace

class ItemSelectorButtonBar::Impl : public QObject
{
public:
    Impl(ItemSelectorButtonBar* bar, std::function<QString(int)> text) : owner(bar), textOf(std::move(text))
    {
        auto* const inner = new QWidget;
        row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(1_dpx);
        scroll = ui::containers::scrolling::ScrollArea::createHorizontalDefault(owner);
        scroll->setScrollBarHiddable(true);
        scroll->setWidget(inner);
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll);
    }

    SelectorItem* find(int element) const
    {
        auto const it = std::find_if(items.begin(), items.end(),
                                     [element](SelectorItem* item) { return item->element() == element; });
        return it == items.end() ? nullptr : *it;
    }

    void itemClicked(SelectorItem* clicked)
    {
        int const element = clicked->element();
        auto const selected =
            std::find_if(items.begin(), items.end(), [](SelectorItem* item) { return item->activatedStateId() == 1; });
        if ((selected != items.end() && (*selected)->element() == element) ||
            (selected == items.end() && element == -1))
            return;
        select(element);
        emit owner->elementActivated(element);
    }

    void select(int element)
    {
        for (SelectorItem* const item : items)
            item->activateState(item->element() == element ? 1 : 0);
    }

    ItemSelectorButtonBar* const owner;
    std::function<QString(int)> const textOf;
    std::vector<SelectorItem*> items;
    int buttonWidth = -1;
    QHBoxLayout* row = nullptr;
    ui::containers::scrolling::ScrollArea* scroll = nullptr;
};

ItemSelectorButtonBar::ItemSelectorButtonBar(std::function<QString(int)> textOf, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, std::move(textOf)))
{}

ItemSelectorButtonBar::~ItemSelectorButtonBar() = default;

void ItemSelectorButtonBar::setElements(QSet<int> const& elements)
{
    std::vector<SelectorItem*> kept;
    for (SelectorItem* const item : d->items) {
        d->row->removeWidget(item);
        if (elements.contains(item->element())) {
            kept.push_back(item);
        } else {
            item->hide();
            item->deleteLater();
        }
    }
    d->items = std::move(kept);
    for (int const element : elements) {
        if (d->find(element))
            continue;
        auto* const item = new SelectorItem(d->textOf ? d->textOf(element) : QString::number(element), element);
        item->setFixedHeight(30_dpy);
        item->activateState(0);
        if (d->buttonWidth != 0)
            item->setMinimumWidth(d->buttonWidth);
        connect(item, &SelectorItem::clicked, d.get(), [impl = d.get(), item] { impl->itemClicked(item); });
        d->items.push_back(item);
    }
    std::sort(d->items.begin(), d->items.end(),
              [](SelectorItem* a, SelectorItem* b) { return a->element() < b->element(); });
    for (std::size_t i = 0; i < d->items.size(); ++i) {
        SelectorItem* const item = d->items[i];
        d->row->addWidget(item);
        item->show();
        item->setRoundingType(i == 0 ? ui::controls::FlatButton::Left : kSquareCorners);
    }
    if (!d->items.empty()) {
        SelectorItem* const last = d->items.back();
        if (d->items.size() == 1)
            last->setRoundingType(ui::controls::FlatButton::All);
        else if (last->roundingType() == kSquareCorners)
            last->setRoundingType(ui::controls::FlatButton::Right);
    }
    d->row->parentWidget()->adjustSize();
}

void ItemSelectorButtonBar::selectElement(int element)
{
    d->select(element);
}

int ItemSelectorButtonBar::selectedElement() const
{
    for (SelectorItem* const item : d->items) {
        if (item->activatedStateId() == 1)
            return item->element();
    }
    return -1;
}

void ItemSelectorButtonBar::disableElement(int element)
{
    if (SelectorItem* const item = d->find(element))
        item->setEnabled(false);
}

void ItemSelectorButtonBar::setButtonWidth(int width)
{
    d->buttonWidth = width;
}

QList<int> ItemSelectorButtonBar::elements() const
{
    QList<int> elements;
    for (SelectorItem* const item : d->items)
        elements << item->element();
    return elements;
}

QWidget* ItemSelectorButtonBar::buttonOf(int element) const
{
    return d->find(element);
}

} // namespace ui::dialogs6

#include "moc_item_selector_button_bar.cpp"
