#include "ui/im/messages/call_message_view.h"

#include "libcore/im/message.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/types/dpi.h"
#include "ui/fonts.h"
#include "ui/helpers/dpi.h"
#include "ui/im/messages/chat_icons.h"
#include "ui/im/messages/message_helper.h"

#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTextOption>

namespace ui::im {

using common::types::DPIX;
using common::types::DPIY;

namespace {

struct CallIcons
{
    CallIcons() : call(QStringLiteral(":images/im/chat/call_icon")), arrow(QStringLiteral(":images/im/chat/arrow")) {}
    common::SvgIcon call;
    common::SvgIcon arrow;
};

// Made on the first paint, released at exit.
CallIcons& callIcons()
{
    registerChatIcons();
    static CallIcons icons;
    return icons;
}

QRect shrunk(QRect const& rect, int left, int top, int right, int bottom)
{
    return rect.marginsRemoved(ui::helpers::considerDpi(QMargins(left, top, right, bottom)));
}

} // namespace

struct CallMessageView::Impl
{
    QString title;
    QString details;
    bool outgoing = false;
    core::im::MessageCallInfo::Status status = core::im::MessageCallInfo::Ended;
};

CallMessageView::CallMessageView() : d(std::make_unique<Impl>()) {}

CallMessageView::~CallMessageView() = default;

void CallMessageView::updateSize(std::shared_ptr<core::im::Message> const& message, int)
{
    if (!message)
        return;
    auto const call =
        std::dynamic_pointer_cast<core::im::MessageCallInfo>(message->extension(core::im::IMessageExtension::CallInfo));
    if (!call)
        return;
    unsigned int const seconds = call->duration() > 0 ? unsigned(call->duration()) : 0u;
    d->details = utcToLocal(message->time(), QStringLiteral("hh:mm"), QLocale::system()) + QStringLiteral(", ") +
                 helper::callDurationText(seconds);
    d->status = call->status();
    d->outgoing = message->isOutgoing();
    d->title = helper::videoCallMessage(d->status, d->outgoing);
}

QSize CallMessageView::size() const
{
    return QSize(DPIX(210), DPIY(62));
}

int CallMessageView::arrowState() const
{
    switch (d->status) {
    case core::im::MessageCallInfo::Ended:
        return d->outgoing ? 0 : 2;
    case core::im::MessageCallInfo::Rejected:
    case core::im::MessageCallInfo::NoReply:
        return d->outgoing ? 1 : 3;
    default:
        return 0;
    }
}

void CallMessageView::draw(QPainter* painter, QStyleOptionViewItem const& option)
{
    QRect const row = option.rect;
    QSize const bubbleSize = size();
    int const left = d->outgoing ? row.left() + row.width() - bubbleSize.width() - 8 : row.left() + 8;
    QRect const bubble(QPoint(left, row.top()), bubbleSize);
    drawPopup(painter, d->outgoing, bubble);

    CallIcons& icons = callIcons();
    icons.call.setState(common::State(d->outgoing ? 0 : 1, common::VisualState::normal));
    icons.call.draw(painter, shrunk(bubble, 5, 6, 155, 6));
    icons.arrow.setState(common::State(arrowState(), common::VisualState::normal));
    icons.arrow.draw(painter, shrunk(bubble, 60, 32, 134, 14));

    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setFont(ui::fonts::mediumPx(DPIY(14)));
    painter->setPen(QColor("#000000"));
    painter->drawText(QRectF(shrunk(bubble, 60, 14, 0, 32)), d->title, QTextOption());
    painter->restore();

    drawTime(painter, d->outgoing, shrunk(bubble, 81, 33, 0, 15), d->details, ui::fonts::regularPx(DPIY(12)));
}

QString CallMessageView::title() const
{
    return d->title;
}

QString CallMessageView::details() const
{
    return d->details;
}

core::im::MessageCallInfo::Status CallMessageView::status() const
{
    return d->status;
}

} // namespace ui::im
