#pragma once

// The chat's top panel on a real engine signed in to the stand-ins (tests/ui/im/messaging_fixture.h), inside a
// window as the messaging window holds it, with a real application object for the theme and the icons. The test
// plays the panel's owner: it calls updateContent whenever the messaging status changes.

#include "core/facade/messaging.h"
#include "libcore/im/contact.h"
#include "tests/support/eventually.h"
#include "tests/ui/im/messaging_fixture.h"
#include "tests/ui/themed_widgets.h"
#include "ui/controls/base_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/popup.h"
#include "ui/im/top_panel/top_panel_widget.h"
#include "ui/im/widgets/load_animation.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace im_top_panel_test {

using core::facade::Messaging;
using ui::im::TopPanelWidget;

class TopPanelFixture : public test_support::ThemedWidgets, protected im_test::MessagingFixture
{
protected:
    void TearDown() override
    {
        panel = nullptr;
        window.reset();
        test_support::ThemedWidgets::TearDown();
    }

    // The panel at the top of a window of the given width, shown, before or after signing in.
    void makePanel(int width = 480)
    {
        window = std::make_unique<QWidget>();
        auto* const layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        panel = new TopPanelWidget(&messaging(), window.get());
        layout->addWidget(panel);
        layout->addStretch();
        QObject::connect(&messaging(), &Messaging::statusChanged, panel, &TopPanelWidget::updateContent);
        window->resize(width, 200);
        showTopLevel(window.get());
        settle();
    }

    void show(int contactId)
    {
        panel->setContact(messaging().contact(contactId));
        settle();
    }

    template <class T> T* part(char const* name) const
    {
        T* const found = panel->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    ui::controls::PlainText* nameLabel() const { return part<ui::controls::PlainText>("nameLabel"); }
    ui::controls::PlainText* statusLabel() const { return part<ui::controls::PlainText>("statusLabel"); }
    QWidget* statusBox() const { return part<QWidget>("statusBox"); }
    ui::im::LoadAnimation* spinner() const { return part<ui::im::LoadAnimation>("spinner"); }
    ui::controls::IconedButton* callButton() const { return part<ui::controls::IconedButton>("callButton"); }
    ui::controls::IconedButton* menuButton() const { return part<ui::controls::IconedButton>("menuButton"); }

    // What the status line says while it shows; empty while it is hidden.
    QString statusLine() const { return statusBox()->isVisible() ? statusLabel()->text() : QString(); }

    // The current contact menu (the old ones are gone once events ran).
    ui::controls::Popup* menu() const
    {
        QList<ui::controls::Popup*> const popups =
            panel->findChildren<ui::controls::Popup*>(QStringLiteral("contactMenu"), Qt::FindDirectChildrenOnly);
        return popups.isEmpty() ? nullptr : popups.last();
    }

    std::vector<ui::controls::BaseButton*> menuEntries() const
    {
        std::vector<ui::controls::BaseButton*> entries;
        if (ui::controls::Popup* const popup = menu())
            for (auto* const entry : popup->content()->findChildren<ui::controls::BaseButton*>())
                entries.push_back(entry);
        return entries;
    }

    static QString entryText(ui::controls::BaseButton* entry)
    {
        auto* const label = entry->findChild<ui::controls::PlainText*>();
        return label ? label->text() : QString();
    }

    QStringList menuTexts() const
    {
        QStringList texts;
        for (auto* const entry : menuEntries())
            texts << entryText(entry);
        return texts;
    }

    ui::controls::BaseButton* menuEntry(QString const& text) const
    {
        for (auto* const entry : menuEntries())
            if (entryText(entry) == text)
                return entry;
        ADD_FAILURE() << "no menu entry " << text.toStdString();
        return nullptr;
    }

    // What the delete question showed, answered with the button given.
    struct Question
    {
        QString title;
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        bool hadYesAndNo = false;
    };

    // Clicks the menu entry; the question it opens is read and answered from the event loop it runs.
    Question chooseDeleteAndAnswer(QMessageBox::StandardButton answer)
    {
        Question seen;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll.stop();
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.format = box->textFormat();
            seen.hadYesAndNo = box->button(QMessageBox::Yes) && box->button(QMessageBox::No);
            box->button(answer)->click();
        });
        poll.start();
        ui::controls::BaseButton* const entry = menuEntry(QStringLiteral("Delete contact"));
        if (entry)
            emit entry->clicked(Qt::NoModifier);
        return seen;
    }

    // The operations of the contact commands the web API was sent, as "<operation> <contact id>".
    QStringList operationsSent() const
    {
        QStringList sent;
        for (QJsonObject const& data : sentOf(QStringLiteral("contact_operation")))
            sent << data.value("operation_type").toString() + QLatin1Char(' ') +
                        QString::number(data.value("contact_id").toVariant().toInt());
        return sent;
    }

    std::unique_ptr<QWidget> window;
    TopPanelWidget* panel = nullptr;
};

} // namespace im_top_panel_test
