#pragma once

#include <QObject>
#include <QString>

#include <set>

namespace core::video::virtual_background {

// The backgrounds the user marked as favourites in the background panel, by their catalogue ids. The panel toggles
// an item with remove when it is a favourite and add otherwise.
class IFavouriteBackgrounds : public QObject
{
    Q_OBJECT

public:
    ~IFavouriteBackgrounds() override = default;

public slots:
    virtual void add(QString const& id) = 0;
    virtual void remove(QString const& id) = 0;

public:
    virtual std::set<QString> idSet() const = 0;
    virtual bool contains(QString const& id) const = 0;

signals:
    void added(QString const& id);
    void removed(QString const& id);
    // The whole set was replaced by a load; no added or removed signals come for that.
    void resetted();
};

} // namespace core::video::virtual_background
