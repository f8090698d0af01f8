/*
 * Shows one background entry at a time as a thumbnail with the name below it. setItem() writes the
 * name, then offers the entry to the presenter already in place; only if that returns false is the
 * old thumbnail dropped and a presenter created for the entry's type. Colours, font and tool tip
 * also follow theme and elision changes, which arrive queued through the event loop.
 */
#include "ui/tools/virtual_background/backgrounds/list_item_view.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/tools/virtual_background/backgrounds/i_list_item.h"
#include "ui/tools/virtual_background/backgrounds/item_thumbnail_presenter.h"

#include <QPointer>
#include <QVBoxLayout>

namespace ui::tools::virtual_background::backgrounds {

using ui::common::State;
using ui::common::VisualState;

class ListItemView::Impl : public QObject
{
public:
    Impl(ListItemView* owner, std::shared_ptr<IListController> controller)
        : owner(owner), controller(std::move(controller))
    {
        label = new ui::controls::PlainText(owner);
        label->setObjectName(QStringLiteral("listItemName"));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setElidedText(true);
        // The ignored width hint keeps a long name from widening the grid cell; the label takes
        // the width it gets and elides the text.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
        connect(
            label, &ui::controls::PlainText::renderedTextElidedChanged, this, [this] { updateToolTip(); },
            Qt::QueuedConnection);
        layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4_dpy);
        layout->addWidget(label);
        if (auto* const manager = ui::common::themeManager())
            connect(
                manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { updateTheme(); },
                Qt::QueuedConnection);
        // The signal reports only later changes, so the current theme is applied here once.
        updateTheme();
    }

    // An empty string removes the tool tip of a name that fits.
    void updateToolTip() { owner->setToolTip(label->isRenderedTextElided() ? label->text() : QString()); }

    void updateTheme()
    {
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        label->setTextColor(theme->text().color(State(0, VisualState::normal)));
        label->setFont(theme->textFont());
    }

    void dropThumbnail()
    {
        if (!thumbnail)
            return;
        layout->removeWidget(thumbnail);
        // deleteLater() waits for the event loop, so without hiding, the old thumbnail could still
        // be seen beside its successor.
        thumbnail->hide();
        thumbnail->deleteLater();
        thumbnail = nullptr;
    }

    ListItemView* const owner;
    std::shared_ptr<IListController> const controller;
    QVBoxLayout* layout = nullptr;
    std::shared_ptr<ItemThumbnailPresenter> presenter;
    // Turns null by itself if the widget is destroyed elsewhere, so dropThumbnail() and
    // thumbnail() do not meet a dangling pointer.
    QPointer<QWidget> thumbnail;
    ui::controls::PlainText* label = nullptr;
};

ListItemView::ListItemView(std::shared_ptr<IListController> controller, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, std::move(controller)))
{}

ListItemView::~ListItemView() = default;

void ListItemView::setItem(std::shared_ptr<IListItem> const& item)
{
    if (!item)
        return;
    d->label->setText(item->name());
    // Two long names in a row leave the elided state unchanged, so its change signal cannot be
    // relied on to replace the previous name.
    d->updateToolTip();
    if (d->presenter && d->presenter->setItem(item))
        return;

    d->dropThumbnail();
    d->presenter = createItemThumbnailPresenter(item->type(), d->controller);
    if (!d->presenter)
        return;
    d->thumbnail = d->presenter->widget();
    d->thumbnail->setFixedSize(130_dpx, 80_dpy);
    // Index 0 places the thumbnail above the label, which stays in the layout throughout.
    d->layout->insertWidget(0, d->thumbnail);
    d->presenter->setItem(item);
}

QWidget* ListItemView::thumbnail() const
{
    return d->thumbnail;
}

std::shared_ptr<ItemThumbnailPresenter> ListItemView::presenter() const
{
    return d->presenter;
}

QString ListItemView::name() const
{
    return d->label->text();
}

} // namespace ui::tools::virtual_background::backgrounds

#include "moc_list_item_view.cpp"
