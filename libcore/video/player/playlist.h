#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/settings/types/source_type.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <vector>

class QDataStream;

namespace core::video::source::info {
class Info;
}

namespace core::video::player {

// Whether a source of this kind may carry sound.
bool mayHasAudio(source::info::Type type);

// The ordered list of source descriptors one layer's player plays. Every item keeps an identifier for as long as it
// is listed; the list keeps the user's order and a shuffled order of the identifiers, a common display duration for
// timed items, and keeps itself and each item in the settings store. UI thread only; no lock.
class PlayList : public QObject, public core::AppSettingsObject
{
    Q_OBJECT

public:
    using Seconds = std::chrono::duration<std::int64_t>;

    explicit PlayList(QObject* parent = nullptr);
    ~PlayList() override;

    // Position in [0, count()]; false for a null descriptor.
    bool insertSource(QSharedPointer<source::info::Info> const& info, int position);
    bool pushSource(QSharedPointer<source::info::Info> const& info);
    // The position advances for every descriptor, added or not; returns the number of descriptors given.
    int insertSources(std::vector<QSharedPointer<source::info::Info>> const& infos, int position);
    int pushSources(std::vector<QSharedPointer<source::info::Info>> const& infos);

    // The item lands before the item that was at position, or at the end when position lies past it.
    void moveItem(int itemId, int position);
    void deleteItem(int itemId);
    void deleteItems(std::vector<int> const& itemIds);
    void clear();

    bool isItemExist(int itemId) const;
    // count() when absent.
    int itemIndex(int itemId) const;
    std::vector<int> orderedIdentifiers() const;
    std::vector<int> shuffledIdentifiers() const;
    void reShuffle();
    // Null when absent.
    QSharedPointer<source::info::Info> item(int itemId) const;
    bool empty() const;
    int count() const;

    void setCommonDuration(Seconds duration);
    Seconds commonDuration() const;

    // The playlist file. Reading replaces the list only when the whole file reads; otherwise the list is left as
    // it was and the reason is returned (empty on success).
    void serialize(QDataStream& stream) const;
    QString deserialize(QDataStream& stream);

    bool potentialHasAudio() const;

    void loadFromSettings() override;
    bool saveToSettings(bool deep) override;

signals:
    void itemAdded(int itemId);
    void itemDeleted(int itemId);
    void itemDeleting(int itemId);
    void itemMoved(int itemId, int position);
    void commonDurationChanged();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::player
