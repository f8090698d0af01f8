/*
 * Builds a small top-level window with a chat pane above an input bar, and lets a test drive both
 * directly. SetUp makes the window and TearDown destroys it, so the raw pointers to the pane and
 * the bar hold only between the two. A test gives the pane a contact and messages through pick,
 * then asks by text which buttons and labels show, or has keep save a picture. keepAll chains
 * these steps through a fixed series of states for each theme; the states share one window, so
 * what one leaves behind carries into the next unless it is reset.
 */
#pragma once

// The conversation pane without an engine: contacts and messages made by hand, the pane's banner, buttons and
// overlays read by their texts, and pictures of each state in both themes.

#include "tests/support/pictures.h"
#include "tests/ui/im/chat/chat_rows.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/im/chat/chat_area.h"
#include "ui/im/chat/chat_model.h"
#include "ui/im/chat/chat_text_edit.h"
#include "ui/im/chat/chat_view.h"
#include "ui/im/chat/send_text_message.h"

#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace chat_test {

inline std::shared_ptr<core::im::Contact> handMadeContact(int id, QString const& name, core::im::ContactStatus status)
{
    auto contact = std::make_shared<core::im::Contact>(id, name);
    contact->setUserId(QStringLiteral("u%1").arg(id));
    contact->setEmail(QStringLiteral("user%1@example.com").arg(id));
    contact->setChannel(QStringLiteral("chat-%1").arg(id));
    contact->setStatus(status);
    return contact;
}

class ChatAreaTest : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        window = std::make_unique<QWidget>();
        auto* const layout = new QVBoxLayout(window.get());
        // Without margins or spacing the picture holds the pane and the bar edge to edge.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        area = new ui::im::ChatArea(nullptr, window.get());
        input = new ui::im::SendTextMessage(window.get());
        // The stretch of 1 gives the pane all spare height, so a growing input bar takes its room
        // from the pane.
        layout->addWidget(area, 1);
        layout->addWidget(input);
        window->resize(QSize(460, 520) * ratio());
        showTopLevel(window.get());
    }

    void TearDown() override
    {
        // Deletes the pane and the bar as children of the window, before the base class takes down
        // what they were made under.
        window.reset();
        ThemedWidgets::TearDown();
    }

    // Scale from a 72 dpi layout to the screen: at 96 dpi it is 1.33, and the 460x520 window
    // becomes 613x693.
    static double ratio() { return QApplication::primaryScreen()->logicalDotsPerInchY() / 72.0; }

    // Searches the pane at any depth for the exact text; null when no button has it.
    ui::controls::FlatButton* button(QString const& text) const
    {
        for (auto* const button : area->findChildren<ui::controls::FlatButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    bool buttonShown(QString const& text) const
    {
        auto* const found = button(text);
        // Visibility is judged relative to the pane, so a button inside a hidden banner counts as
        // not shown, whatever the state of the window itself.
        return found && found->isVisibleTo(area);
    }

    // Whether a label of that text shows in the pane.
    bool labelShown(QString const& text) const
    {
        for (auto* const label : area->findChildren<ui::controls::PlainText*>())
            if (label->text() == text)
                return label->isVisibleTo(area);
        return false;
    }

    // What the main widget does when the user picks a contact.
    void pick(std::shared_ptr<core::im::Contact> const& contact, MessageList const& cached = {})
    {
        // Clearing comes first so that no rows of the previous contact stay under the new one; a
        // null contact leaves the pane with nobody chosen.
        area->clear();
        area->setContact(contact);
        area->addRangeMessageBack(cached);
        area->scrollToBottom();
        settle();
    }

    void keep(QString const& state, char const* theme, QString const& scale)
    {
        settle();
        window->repaint();
        test_support::keepWidgetPicture(*window,
                                        QStringLiteral("chat_area_%1_%2_%3").arg(state, QLatin1String(theme), scale));
    }

    // Every state of the pane in both themes: no chosen contact, an empty contact list, each contact status with
    // its banner and buttons, the offline-call notice, a very long name, the input bar with text, and a
    // conversation scrolled to its top before and after an older page came (the same rows stay in sight).
    void keepAll(QString const& scale)
    {
        // Made once, outside the loop, so both themes picture the same messages.
        MessageList const history = chatHistory(1, 14);
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle();
            area->setEmptyContactlistNotification(false);
            pick(nullptr);
            keep(QStringLiteral("no_contact"), theme.name, scale);
            area->setEmptyContactlistNotification(true);
            keep(QStringLiteral("empty_list"), theme.name, scale);
            area->setEmptyContactlistNotification(false);

            struct State
            {
                char const* name;
                core::im::ContactStatus status;
            };
            State const states[] = {{"pending_in", core::im::ContactPendingIn},
                                    {"pending_out", core::im::ContactPendingOut},
                                    {"declined", core::im::ContactDeclined},
                                    {"banned", core::im::ContactBanned},
                                    {"linked", core::im::ContactLinked}};
            for (auto const& state : states) {
                pick(handMadeContact(20 + int(state.status), QStringLiteral("Bea Stone"), state.status),
                     state.status == core::im::ContactLinked ? history : MessageList());
                keep(QLatin1String(state.name), theme.name, scale);
            }
            // Acts on the contact picked last, so the linked state has to stay at the end of the
            // array for the notice to appear over its conversation.
            area->showCantCallOfflineText();
            keep(QStringLiteral("offline_call"), theme.name, scale);

            pick(handMadeContact(40, QString(10000, QLatin1Char('W')), core::im::ContactPendingIn));
            keep(QStringLiteral("long_name"), theme.name, scale);

            input->edit()->setPlainText(QStringLiteral("Typing a reply that goes over two lines of the input bar, "
                                                       "so that the bar grows and shows its send button"));
            keep(QStringLiteral("typing"), theme.name, scale);
            // pick resets only the pane, so text left here would show in the paged pictures and in
            // the next theme.
            input->edit()->clear();

            pick(handMadeContact(41, QStringLiteral("Bea Stone"), core::im::ContactLinked), chatHistory(100, 30, 3));
            // Undoes the scroll to the bottom that pick ends with; the older page has to arrive
            // while the view stands at its top.
            area->view()->verticalScrollBar()->setValue(0);
            keep(QStringLiteral("paged_top"), theme.name, scale);
            area->addRangeMessageFront(chatHistory(60, 30, -5));
            keep(QStringLiteral("paged_back"), theme.name, scale);
        }
    }

    std::unique_ptr<QWidget> window;
    // Owned by the window through Qt's parent link, like the input bar; never delete either
    // directly.
    ui::im::ChatArea* area = nullptr;
    ui::im::SendTextMessage* input = nullptr;
};

} // namespace chat_test
