#include "ui/im/messages/date_message_view.h"

#include "libcore/im/message.h"
#include "ui/common/types/dpi.h"
#include "ui/im/messages/message_delegate.h"
#include "ui/im/messages/message_helper.h"

#include <QPainter>
#include <QStyleOptionViewItem>

namespace ui::im {

using common::types::DPIX;
using common::types::DPIY;

struct DateMessageView::Impl
{
    MessageDelegate* delegate = nullptr;
    QString dateText;
};

DateMessageView::DateMessageView(MessageDelegate* delegate) : d(std::make_unique<Impl>())
{
    d->delegate = delegate;
}

DateMessageView::~DateMessageView() = default;

void DateMessageView::updateSize(std::shared_ptr<core::im::Message> const& message, int)
{
    if (!message)
        return;
    QLocale const locale = d->delegate ? d->delegate->dateLocale() : QLocale();
    d->dateText = utcToLocal(message->time(), QStringLiteral("MMMM dd"), locale);
}

QSize DateMessageView::size() const
{
    return QSize(DPIX(100), DPIY(24));
}

void DateMessageView::draw(QPainter* painter, QStyleOptionViewItem const& option)
{
    QSize const pill = size();
    QRect const rect(QPoint(option.rect.left() + (option.rect.width() - pill.width()) / 2, option.rect.top()), pill);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setPen(Qt::NoPen);
    QColor ground("#000000");
    ground.setAlphaF(0.45);
    painter->setBrush(QBrush(ground, Qt::SolidPattern));
    painter->drawRoundedRect(rect, double(DPIX(15)), double(DPIY(15)));
    painter->setFont(datePresenterFont());
    painter->setPen(QColor("#ffffff"));
    painter->drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter, d->dateText);
    painter->restore();
}

QString DateMessageView::dateText() const
{
    return d->dateText;
}

} // namespace ui::im
