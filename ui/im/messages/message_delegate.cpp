#include "ui/im/messages/message_delegate.h"

#include "core/facade/messaging.h"
#include "libcore/im/contact.h"
#include "libcore/im/message.h"
#include "ui/im/message_type.h"
#include "ui/im/messages/abstract_message.h"
#include "ui/im/messages/message_creator.h"
#include "ui/im/messages/message_helper.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>

namespace ui::im {

namespace {

struct Row
{
    std::shared_ptr<core::im::Message> message;
    MessageType type = MessageType::Text;
};

Row readRow(QModelIndex const& index)
{
    Row row;
    QVariant const display = index.data(Qt::DisplayRole);
    int const pointerType = qMetaTypeId<std::shared_ptr<core::im::Message>>();
    if (display.userType() == pointerType)
        row.message = display.value<std::shared_ptr<core::im::Message>>();
    else if (display.canConvert(pointerType))
        row.message = display.value<std::shared_ptr<core::im::Message>>();

    QVariant const user = index.data(Qt::UserRole);
    if (user.userType() == qMetaTypeId<MessageType>())
        row.type = user.value<MessageType>();
    else {
        bool ok = false;
        int const value = user.toInt(&ok);
        row.type = ok ? MessageType(value) : MessageType::Text;
    }
    return row;
}

bool usable(QModelIndex const& index)
{
    return index.row() >= 0 && index.column() >= 0 && index.model();
}

} // namespace

class MessageDelegate::Impl
{
public:
    MessageDelegate* delegate = nullptr;
    QPointer<QAbstractItemView> view;
    QPointer<core::facade::Messaging> messaging;
    int viewportWidth = -1;
    QCursor cursor{Qt::ArrowCursor};
    std::unique_ptr<MessageCreator> creator;
    quintptr hoverKey = 0;
    bool hovering = false;
    int lastRenderedRow = -1;
    std::shared_ptr<core::im::Message> lastRenderedMessage;
    QPersistentModelIndex pressedIndex;

    std::shared_ptr<AbstractMessage> itemOf(Row const& row) const { return creator->item(row.message, row.type); }

    void updateCursor(AbstractMessage const& item)
    {
        // Qt's cursor comparison: one standard shape, or bitmap cursors of one hot spot and picture.
        QCursor const wanted = item.cursor();
        if (wanted == cursor)
            return;
        cursor = wanted;
        if (view)
            view->setCursor(cursor);
    }

    void startDrag(QString const& text)
    {
        if (text.isEmpty())
            return;
        auto* const drag = new QDrag(delegate);
        auto* const data = new QMimeData;
        data->setText(text);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction | Qt::MoveAction);
        drag->deleteLater();
    }
};

MessageDelegate::MessageDelegate(core::facade::Messaging* messaging, QAbstractItemView* view)
    : QAbstractItemDelegate(nullptr), d(std::make_unique<Impl>())
{
    registerMessageTypes();
    d->delegate = this;
    d->view = view;
    d->messaging = messaging;
    d->creator = std::make_unique<MessageCreator>(this);
}

MessageDelegate::~MessageDelegate()
{
    d->creator.reset();
}

QSize MessageDelegate::sizeHint(QStyleOptionViewItem const&, QModelIndex const& index) const
{
    if (!usable(index))
        return QSize(-1, -1);
    int const width = d->view ? d->view->viewport()->rect().width() : -1;
    if (width != d->viewportWidth) {
        d->viewportWidth = width;
        d->creator->clear();
    }
    Row const row = readRow(index);
    if (!row.message)
        return QSize(0, 0);
    return d->creator->size(row.message, row.type);
}

void MessageDelegate::paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const
{
    if (!usable(index))
        return;
    Row const row = readRow(index);
    std::shared_ptr<AbstractMessage> const item = d->itemOf(row);
    if (!item)
        return;
    item->draw(painter, option);
    if (row.type != MessageType::Date && index.row() > d->lastRenderedRow) {
        d->lastRenderedRow = index.row();
        d->lastRenderedMessage = row.message;
    }
}

bool MessageDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, QStyleOptionViewItem const& option,
                                  QModelIndex const& index)
{
    QEvent::Type const type = event->type();
    bool const mouse =
        type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
    if (!mouse || !usable(index))
        return QAbstractItemDelegate::editorEvent(event, model, option, index);
    auto* const mouseEvent = static_cast<QMouseEvent*>(event);
    if (mouseEvent->button() != Qt::NoButton && mouseEvent->button() != Qt::LeftButton)
        return QAbstractItemDelegate::editorEvent(event, model, option, index);

    Row const row = readRow(index);
    std::shared_ptr<AbstractMessage> const item = d->itemOf(row);
    if (!item)
        return QAbstractItemDelegate::editorEvent(event, model, option, index);
    d->hoverKey = MessageCreator::keyOf(row.message.get());
    d->hovering = true;

    QAbstractItemView* const view = d->view;
    switch (type) {
    case QEvent::MouseButtonPress:
        item->mouseButtonPress(mouseEvent);
        d->pressedIndex = index;
        if (view && view->selectionModel())
            view->selectionModel()->select(index, QItemSelectionModel::Select);
        if (view)
            view->viewport()->update(option.rect);
        return true;
    case QEvent::MouseButtonDblClick:
        item->mouseButtonDblClick(mouseEvent);
        if (view)
            view->viewport()->update(option.rect);
        return true;
    default:
        item->mouseMove(mouseEvent);
        d->updateCursor(*item);
        if (view && (mouseEvent->buttons() & Qt::LeftButton) && d->pressedIndex.isValid() &&
            d->pressedIndex != QPersistentModelIndex(index) && view->selectionModel()) {
            view->clearSelection();
            view->selectionModel()->select(QItemSelection(d->pressedIndex, index), QItemSelectionModel::Select);
        }
        if (view)
            view->viewport()->update();
        return true;
    }
}

void MessageDelegate::mouseMoveEvent(QMouseEvent* event)
{
    if (!d->hovering)
        return;
    std::shared_ptr<AbstractMessage> const item = d->creator->cachedItem(d->hoverKey);
    if (!item)
        return;
    item->mouseMove(event);
    d->updateCursor(*item);
    updateViewport();
    d->hovering = false;
}

void MessageDelegate::mouseReleaseEvent(QMouseEvent* event)
{
    if (!d->view || !d->view->selectionModel())
        return;
    QModelIndexList const selected = d->view->selectionModel()->selectedIndexes();
    for (QModelIndex const& index : selected) {
        if (std::shared_ptr<AbstractMessage> const item = d->itemOf(readRow(index)))
            item->mouseButtonRelease(event);
    }
    updateViewport();
}

void MessageDelegate::keyPressEvent(QKeyEvent* event)
{
    if (!event->matches(QKeySequence::Copy))
        return;
    QString const text = selectedText();
    if (text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    event->accept();
}

QString MessageDelegate::selectedText() const
{
    if (!d->view || !d->view->selectionModel())
        return {};
    QModelIndexList const selected = d->view->selectionModel()->selectedIndexes();
    QString text;
    for (int i = 0; i < selected.size(); ++i) {
        Row const row = readRow(selected.at(i));
        std::shared_ptr<AbstractMessage> const item = d->itemOf(row);
        QString const part = item ? item->selected() : QString();
        if (part.isEmpty())
            continue;
        if (selected.size() >= 2 && d->messaging) {
            if (std::shared_ptr<core::im::Contact> const sender =
                    d->messaging->contactByUserId(row.message->senderUserId())) {
                text += QStringLiteral("%1, [%2]%3")
                            .arg(sender->name(),
                                 utcToLocal(row.message->time(), QStringLiteral("dd.MM.yy hh:mm"), QLocale::system()),
                                 QStringLiteral("\n"));
            }
        }
        text += part;
        if (i != selected.size() - 1)
            text += QStringLiteral("\n\n");
    }
    return text;
}

void MessageDelegate::resetItemsSelection()
{
    if (d->view)
        d->view->clearSelection();
}

QSize MessageDelegate::viewportSize() const
{
    return d->view ? d->view->viewport()->rect().size() : QSize();
}

void MessageDelegate::startDraggedLink(QString const& link)
{
    d->startDrag(link);
}

void MessageDelegate::startDraggedSelectedText()
{
    d->startDrag(selectedText());
}

void MessageDelegate::updateViewport()
{
    if (d->view)
        d->view->viewport()->update();
}

std::shared_ptr<core::im::Message> MessageDelegate::lastRenderedMessage() const
{
    return d->lastRenderedMessage;
}

void MessageDelegate::reset()
{
    d->creator->clear();
    d->lastRenderedRow = -1;
    d->lastRenderedMessage.reset();
}

QLocale MessageDelegate::dateLocale() const
{
    return d->messaging ? d->messaging->interfaceLocale() : QLocale();
}

QAbstractItemView* MessageDelegate::view() const
{
    return d->view;
}

MessageCreator* MessageDelegate::creator() const
{
    return d->creator.get();
}

} // namespace ui::im

#include "moc_message_delegate.cpp"
