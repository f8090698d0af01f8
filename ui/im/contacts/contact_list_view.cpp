/*
 * Makes a list view whose size hint follows its contents. The current model is watched for resets
 * and for rows inserted or removed, and each of these asks the surrounding layout to read the hint
 * again. The hint is worked out from the delegate's row size and the row count, so it also depends
 * on the avatar-only flag, which is kept in the delegate.
 */
#include "ui/im/contacts/contact_list_view.h"

#include "ui/helpers/widget_impl_base.h"
#include "ui/im/contacts/contact_item_delegate.h"

#include <QPointer>

#include <algorithm>

namespace ui::im {

class ContactListView::Impl : public ui::WidgetImplBase
{
public:
    explicit Impl(ContactListView* listView) : view(listView), delegate(new ContactItemDelegate) {}

    void retranslateUI() override { view->viewport()->update(); }

    void onItemCountChanged() { view->updateGeometry(); }

    ContactListView* const view;
    // A child of the view.
    ContactItemDelegate* const delegate;
    // The model last given; one that was destroyed counts as none.
    QPointer<QAbstractItemModel> model;
};

ContactListView::ContactListView() : d(std::make_unique<Impl>(this))
{
    // setItemDelegate takes no ownership; being a child is what gets the delegate deleted.
    d->delegate->setParent(this);
    setItemDelegate(d->delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setDragEnabled(true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    viewport()->setAutoFillBackground(false);
}

ContactListView::~ContactListView()
{
    // The delegate is the view's child and goes with it; it must not be used by the view's own teardown.
    setItemDelegate(nullptr);
}

void ContactListView::setModel(QAbstractItemModel* model)
{
    if (model != d->model) {
        // The former model may live on and would keep changing this view's geometry if it stayed
        // connected.
        if (d->model)
            QObject::disconnect(d->model, nullptr, d.get(), nullptr);
        d->model = model;
        if (model) {
            connect(model, &QAbstractItemModel::modelReset, d.get(), &Impl::onItemCountChanged);
            connect(model, &QAbstractItemModel::rowsInserted, d.get(), &Impl::onItemCountChanged);
            connect(model, &QAbstractItemModel::rowsRemoved, d.get(), &Impl::onItemCountChanged);
        }
    }
    QListView::setModel(model);
}

QSize ContactListView::sizeHint() const
{
    if (!d->model)
        return QSize(-1, -1);
    // An empty model still counts as one row. Three rows of 58 with a spacing of 2 give 2 * 2 + 3
    // * 58 = 178.
    int const rows = std::max(1, d->model->rowCount(rootIndex()));
    QSize const row = d->delegate->sizeHint();
    return QSize(row.width(), (rows - 1) * spacing() + rows * row.height());
}

QSize ContactListView::minimumSizeHint() const
{
    return sizeHint();
}

void ContactListView::setAvatarOnly(bool avatarOnly)
{
    if (avatarOnly == d->delegate->isAvatarOnly())
        return;
    d->delegate->setAvatarOnly(avatarOnly);
    // The delegate's signal makes the view lay out its rows; this tells the layout around the view
    // that the hint has changed.
    updateGeometry();
}

bool ContactListView::isAvatarOnly() const
{
    return d->delegate->isAvatarOnly();
}

int ContactListView::avatarOnlyWidthHint() const
{
    // Measured for full rows in either mode, so the value stays put when the mode switches.
    return d->delegate->sizeHint(false).width();
}

} // namespace ui::im
