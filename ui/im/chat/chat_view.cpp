#include "ui/im/chat/chat_view.h"

#include "libcore/im/message.h"
#include "ui/common/types/dpi.h"
#include "ui/im/chat/chat_images.h"
#include "ui/im/messages/message_delegate.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace ui::im {

class ChatView::Impl : public QObject
{
public:
    Impl(ChatView* view, core::facade::Messaging* messaging)
        : view(view), delegate(std::make_unique<MessageDelegate>(messaging, view))
    {
        fillCheck.setSingleShot(true);
        fillCheck.setInterval(0);
        connect(&fillCheck, &QTimer::timeout, this, &Impl::askWhileNotFilled);
    }

    void onVerticalScrollRangeChanged(int, int maximum)
    {
        if (keepPosition) {
            keepPosition = false;
            // The rows put in above push the shown ones down by what the range grew.
            QScrollBar* const bar = view->verticalScrollBar();
            bar->setValue(bar->value() + maximum - previousMaximum);
        }
        previousMaximum = maximum;
    }

    // A conversation too short to scroll can never be scrolled to its top, so it asks for older messages by
    // itself: once after each change of its rows while it is shown and does not fill the view. An empty answer
    // changes no rows, and so ends the asking.
    void askWhileNotFilled()
    {
        if (!view->isVisible() || !view->model() || askedSinceChange)
            return;
        // Asking for a row's place lays out what is pending, which sets the scroll range.
        if (view->model()->rowCount() > 0) {
            view->visualRect(view->model()->index(0, 0));
            if (view->verticalScrollBar()->maximum() > 0)
                return;
        }
        askedSinceChange = true;
        emit view->requestMessagesForContact();
    }

    void rowsChanged()
    {
        askedSinceChange = false;
        fillCheck.start();
    }

    ChatView* const view;
    std::unique_ptr<MessageDelegate> delegate;
    QImage background;
    int previousMaximum = -1;
    bool keepPosition = false;
    std::weak_ptr<core::im::Message> reported;
    QTimer fillCheck;
    bool askedSinceChange = false;
};

ChatView::ChatView(core::facade::Messaging* messaging, QWidget* parent)
    : QListView(parent), d(std::make_unique<Impl>(this, messaging))
{
    using ui::common::types::DPIY;
    setItemDelegate(d->delegate.get());
    setSpacing(int(DPIY(4)));
    setEditTriggers(QAbstractItemView::CurrentChanged);
    setSelectionMode(QAbstractItemView::MultiSelection);
    setResizeMode(QListView::Adjust);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalScrollBar()->setEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setWordWrap(true);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setStyleSheet(QStringLiteral("QScrollBar:vertical {border: 0px;width: 2px;margin: 0px 0px 0px 0px;}"
                                 "QScrollBar::handle:vertical {background: #8FA7B0;}"));
    setAttribute(Qt::WA_MacShowFocusRect, false);
    registerChatImages();
    d->background = QImage(QStringLiteral(":/images/im/chat/chat_background.png"), "png");
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, d.get(), &Impl::onVerticalScrollRangeChanged);
}

ChatView::~ChatView()
{
    // The delegate goes with the Impl, before the view.
    setItemDelegate(nullptr);
}

MessageDelegate* ChatView::messageDelegate() const
{
    return d->delegate.get();
}

void ChatView::resetView()
{
    d->previousMaximum = -1;
    d->keepPosition = false;
    d->reported.reset();
    d->delegate->reset();
    d->rowsChanged();
}

void ChatView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    d->delegate->mouseReleaseEvent(event);
}

void ChatView::mouseMoveEvent(QMouseEvent* event)
{
    QListView::mouseMoveEvent(event);
    if (indexAt(event->localPos().toPoint()).isValid())
        d->delegate->mouseMoveEvent(event);
}

void ChatView::keyPressEvent(QKeyEvent* event)
{
    QAbstractItemView::keyPressEvent(event);
    d->delegate->keyPressEvent(event);
}

void ChatView::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(viewport());
        // The brush's origin is the viewport's corner, so the ground stays still while the rows scroll.
        painter.fillRect(viewport()->rect(), QBrush(d->background));
    }
    QListView::paintEvent(event);

    std::shared_ptr<core::im::Message> const last = d->delegate->lastRenderedMessage();
    if (!last || last == d->reported.lock())
        return;
    d->reported = last;
    // A message the server has not numbered yet has no read position to report.
    if (!last->isRead() && last->id() != 0)
        emit renderedLastUnreadMsg(last->channel(), qulonglong(last->id()));
}

void ChatView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    viewport()->update();
    if (verticalScrollBar()->value() == 0)
        emit requestMessagesForContact();
}

void ChatView::rowsInserted(QModelIndex const& parent, int start, int end)
{
    QListView::rowsInserted(parent, start, end);
    if (model() && model()->rowCount() > 0 && start == 0 && d->previousMaximum > 0)
        d->keepPosition = true;
    d->rowsChanged();
}

void ChatView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    if (!d->askedSinceChange)
        d->fillCheck.start();
}

void ChatView::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    if (!d->askedSinceChange)
        d->fillCheck.start();
}

} // namespace ui::im

#include "moc_chat_view.cpp"
