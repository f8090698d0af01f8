#pragma once

#include "libcore/im/contact.h"

#include <QWidget>

#include <memory>

namespace core::facade {
class Messaging;
}

namespace ui::im {

class ContactModelAdapter;

// Every contact of the shared contact model in one scrolled list, sorted by display name; choosing a row reports
// its contact.
class ContactBookWidget : public QWidget
{
    Q_OBJECT

public:
    // Neither the messaging facade nor the model is owned; both outlive the widget.
    ContactBookWidget(core::facade::Messaging* messaging, ContactModelAdapter* adapter, QWidget* parent = nullptr);
    ~ContactBookWidget() override;

    // Leaves no row selected, so that the next click on any row is a choice again.
    void clearSelection();

signals:
    // The newly selected row's contact; an empty pointer when the selection became empty.
    void contactSelected(std::shared_ptr<core::im::Contact> const& contact);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
