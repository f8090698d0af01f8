/*
 * Joins a ChatTextEdit and a send button into one bar. A click on the button calls the edit's own
 * sendMessage, so it trims and clears just as Enter does, and the resulting messageSended is
 * passed on as the bar's signal. Each messageUpdated decides whether the button shows, so the
 * clearing after a send hides it again.
 */
#include "ui/im/chat/send_text_message.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/im/chat/chat_images.h"
#include "ui/im/chat/chat_text_edit.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPalette>
#include <QTextDocument>

namespace ui::im {

namespace {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

// Counted in QString units, so a character outside the basic plane, such as an emoji, takes two.
constexpr int kSendTextLimit = 10000;

} // namespace

class SendTextMessage::Impl : public ui::WidgetImplBase
{
public:
    // The comma expression runs registerChatImages() before the button is constructed with its
    // image path.
    explicit Impl(SendTextMessage* owner)
        : owner(owner),
          sendButton((registerChatImages(),
                      new ui::controls::IconedButton(QStringLiteral(":images/video_calls/send_message/send"), owner))),
          edit(new ChatTextEdit(owner))
    {
        // No messageUpdated has come for the empty edit yet, so the starting state is set by hand.
        sendButton->hide();
        connect(sendButton, &ui::controls::BaseButton::clicked, edit, &ChatTextEdit::sendMessage);

        edit->setMaxTextLength(kSendTextLimit);
        connect(edit, &ChatTextEdit::messageSended, owner, &SendTextMessage::messageSended);
        // The text is not trimmed here: three spaces show the button, and a click then sends
        // nothing but empties the edit.
        connect(edit, &ChatTextEdit::messageUpdated, this,
                [this](QString const& text) { sendButton->setVisible(!text.isEmpty()); });

        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(int(DPIX(10)), int(DPIY(9)), int(DPIX(14)), int(DPIY(8)));
        layout->setSpacing(0);
        auto* const inner = new QHBoxLayout();
        inner->setContentsMargins(0, int(DPIY(4)), 0, int(DPIY(5)));
        inner->setSpacing(0);
        inner->addWidget(edit, 1, Qt::AlignVCenter);
        layout->addLayout(inner, 1);
        layout->addSpacing(int(DPIX(10)));
        layout->addWidget(sendButton, 0, Qt::AlignRight | Qt::AlignBottom);

        QPalette palette = owner->palette();
        palette.setColor(QPalette::All, QPalette::Window, QColor(QStringLiteral("#fcfcfc")));
        owner->setPalette(palette);
        owner->setAutoFillBackground(true);

        retranslateUI();
    }

    void retranslateUI() override
    {
        edit->setPlaceholderText(QCoreApplication::translate("ImWindow", "Write a message..."));
        edit->document()->adjustSize();
    }

    // The Impl is destroyed before the owner's child widgets, which Qt deletes with the owner.
    SendTextMessage* const owner;
    ui::controls::IconedButton* const sendButton;
    ChatTextEdit* const edit;
};

SendTextMessage::SendTextMessage(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {}

SendTextMessage::~SendTextMessage() = default;

ChatTextEdit* SendTextMessage::edit() const
{
    return d->edit;
}

QWidget* SendTextMessage::sendButton() const
{
    return d->sendButton;
}

} // namespace ui::im

#include "moc_send_text_message.cpp"
