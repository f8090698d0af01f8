#pragma once

#include <QAbstractListModel>

#include <memory>

namespace core::facade {
class Messaging;
}

namespace core::im {
class Contact;
}

namespace ui::im {

// The one list model over the signed-in user's contacts, shared by the contact list and the contact book: a row
// per contact id, ascending, kept current from the messaging facade's signals (which reach it queued, so a change
// shows on a later turn of the event loop). It keeps only the ids; every data() call asks the facade for the
// contact and its conversation as they are now. Views that want another order put a sort proxy on top.
//
// A row drags out as "application/x-contact-id": a Qt data stream (Qt's default version, big-endian) of a
// QVariant of type int holding the contact id, 9 bytes.
//
// UI thread only.
class ContactModelAdapter : public QAbstractListModel
{
public:
    enum Role
    {
        // Qt::DisplayRole: the display name (QString).
        ContactIdRole = Qt::UserRole,        // int; answered also without a messaging facade
        ContactRole = Qt::UserRole + 1,      // std::shared_ptr<core::im::Contact>
        LastMessageRole = Qt::UserRole + 2,  // std::shared_ptr<core::im::Message>, possibly empty
        UnreadCountRole = Qt::UserRole + 3,  // int
        LastActivityRole = Qt::UserRole + 4, // QDateTime: the later of the creation and the last message
    };

    ContactModelAdapter();
    ~ContactModelAdapter() override;

    // Binds the model to the facade's contact list (null: no rows). The model lets go of a facade that is
    // destroyed by itself, without calling into it.
    void setMessaging(core::facade::Messaging* messaging);
    core::facade::Messaging* messaging() const;

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    // The list model's flags without the drag flag.
    Qt::ItemFlags defaultFlags(QModelIndex const& index) const;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    // The first valid index inside the list gives the one contact carried; null when there is none.
    QMimeData* mimeData(QModelIndexList const& indexes) const override;

    // The contact's row (column 0), or an invalid index for an empty pointer or an id not listed.
    QModelIndex findIndex(std::shared_ptr<core::im::Contact> const& contact) const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
