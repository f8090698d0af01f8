#include "ui/im/contact_book/contact_book_item_delegate.h"

#include "libcore/im/contact.h"
#include "ui/common/types/dpi.h"
#include "ui/im/contacts/contact_model_adapter.h"
#include "ui/im/contacts/contact_renderer.h"

#include <QMargins>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace ui::im {

struct ContactBookItemDelegate::Impl
{
    ContactRenderer renderer;
    QMargins const margins{20_dpx, 8_dpy, 10_dpx, 8_dpy};
};

ContactBookItemDelegate::ContactBookItemDelegate(QObject* parent)
    : QAbstractItemDelegate(parent), d(std::make_unique<Impl>())
{}

ContactBookItemDelegate::~ContactBookItemDelegate() = default;

void ContactBookItemDelegate::paint(QPainter* painter, QStyleOptionViewItem const& option,
                                    QModelIndex const& index) const
{
    auto const contact = index.data(ContactModelAdapter::ContactRole).value<std::shared_ptr<core::im::Contact>>();
    if (!contact)
        return;
    ContactRenderInfo info;
    info.contactId = contact->id();
    info.name = contact->name();
    info.margins = d->margins;
    info.kind = 1;
    info.selected = option.state.testFlag(QStyle::State_Selected);
    d->renderer.render(*painter, option.rect, info);
}

QSize ContactBookItemDelegate::sizeHint(QStyleOptionViewItem const&, QModelIndex const&) const
{
    QSize const content = d->renderer.sizeHint(false);
    return {content.width() + d->margins.left() + d->margins.right(),
            content.height() + d->margins.top() + d->margins.bottom()};
}

} // namespace ui::im

#include "moc_contact_book_item_delegate.cpp"
