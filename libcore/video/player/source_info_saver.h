#pragma once

#include "libcore/data_storing/app_settings_object.h"

#include <QSharedPointer>

#include <memory>

namespace core::video::source::info {
class Info;
}

namespace core::video::player {

// Keeps one playlist item's descriptor in the settings store: its own object holds the kind's name and the item
// identifier and links one child that holds the descriptor's values. Once saved, every change the descriptor
// signals is written at once; a full save rewrites everything in one transaction. Loading builds a new descriptor
// from the stored values and never touches an existing one.
class SourceInfoSaver : public core::AppSettingsObject
{
public:
    // A null descriptor makes a saver for loading. With inOuterTransaction the caller holds the transaction that
    // saving runs in, and saving neither opens nor commits one. Writes nothing.
    SourceInfoSaver(QSharedPointer<source::info::Info> const& info, int itemId, bool inOuterTransaction);
    // Leaves the store as it is.
    ~SourceInfoSaver() override;

    // -1 for none.
    int itemID() const;
    // Null when nothing was given or loaded.
    QSharedPointer<source::info::Info> info() const;
    // False for kinds whose descriptors are never stored.
    bool isSaveAble() const;

    void loadFromSettings() override;
    // Without `full` the kind's own values are left as stored.
    bool saveToSettings(bool full) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::player
