#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace core::facade {
class Messaging;
}

namespace ui::im {

// The name an own record shows on its avatar: the first name, a blank only when both names are there, then the
// last name.
QString ownDisplayName(QString const& firstName, QString const& lastName);

// The own-account header of the contact menu: a blue strip 270 by 120 points with a close button, the signed-in
// user's avatar, name and user name. It follows the own contact's changes and every change of the signed-in user
// (a sign-in as someone else shows the new names at once). A panel made without a facade shows no one.
//
// UI thread only.
class ContactMenuTopPanel : public QWidget
{
    Q_OBJECT

public:
    ContactMenuTopPanel(core::facade::Messaging* messaging, QWidget* parent = nullptr);
    ~ContactMenuTopPanel() override;

signals:
    void closeButtonClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
