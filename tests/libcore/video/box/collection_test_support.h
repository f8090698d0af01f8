#pragma once

// What the collection tests build on: an engine that hands out its collection, as the video engine does, and a
// loaded collection.

#include "libcore/video/box/collection.h"
#include "libcore/video/box/i_box.h"
#include "tests/libcore/video/box/box_test_support.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace collection_test {

class CollectionCore : public box_test::TestCore
{
public:
    using TestCore::TestCore;
    core::video::box::ICollection* boxCollection() override { return m_collection; }
    core::video::layer::IToolSelection* layerToolSelection() override { return m_toolSelection; }

    core::video::box::ICollection* m_collection = nullptr;
    core::video::layer::IToolSelection* m_toolSelection = nullptr;
};

struct LoadedCollection
{
    // A first start on an object of its own, whatever the tests before it in the process stored.
    LoadedCollection()
    {
        core.m_collection = &collection;
        collection.initIntoSettings();
        collection.loadFromSettings();
    }

    // The object linked under `node` below the root, as the engine keeps it, made when missing.
    explicit LoadedCollection(QString const& node)
    {
        core.m_collection = &collection;
        collection.initFromRoot(node);
    }

    CollectionCore core;
    core::video::box::Collection collection{&core};
};

// One round of the UI thread's changes as a thread test makes them: two creations, the order reversed with a gap,
// a cut, an edit and, once there are enough boxes, a removal. Every round stores the list in the settings file.
inline void changeScenes(core::video::box::Collection& collection, int round)
{
    collection.createBoxAtIndex(std::size_t(7 + round % 3));
    collection.createBoxAtIndex(1);
    std::vector<int> ids = collection.allBoxIDs();
    ids.resize(collection.count() - 1);
    std::vector<int> reversed(ids.rbegin(), ids.rend());
    reversed.insert(reversed.begin() + 1, -1);
    collection.setBoxOrder(reversed);
    collection.cutTo(collection.idAtIndex(std::size_t(round % 2)));
    collection.editBoxWithID(collection.idAtIndex(collection.count() - 2));
    if (collection.count() > 4)
        collection.removeBoxByID(collection.idAtIndex(2));
}

// Every signal of the collection as one line, in the order they came: "newBoxCreated 12 5", "boxCountChanged".
class SignalLog : public QObject
{
public:
    explicit SignalLog(core::video::box::ICollection& collection)
    {
        using core::video::box::ICollection;
        auto const plain = [this, &collection](void (ICollection::*signal)(), char const* name) {
            connect(&collection, signal, this, [this, name] { m_lines << QString::fromLatin1(name); });
        };
        plain(&ICollection::loadedFromSettings, "loadedFromSettings");
        plain(&ICollection::boxOrderChanged, "boxOrderChanged");
        plain(&ICollection::boxCountChanged, "boxCountChanged");
        connect(&collection, &ICollection::liveBoxChanged, this,
                [this](int id) { m_lines << QStringLiteral("liveBoxChanged %1").arg(id); });
        connect(&collection, &ICollection::previewBoxChanged, this,
                [this](int id) { m_lines << QStringLiteral("previewBoxChanged %1").arg(id); });
        connect(&collection, &ICollection::newBoxCreated, this, [this](int id, std::size_t index) {
            m_lines << QStringLiteral("newBoxCreated %1 %2").arg(id).arg(qulonglong(index));
        });
        connect(&collection, &ICollection::boxRemoved, this, [this](int id, std::size_t index) {
            m_lines << QStringLiteral("boxRemoved %1 %2").arg(id).arg(qulonglong(index));
        });
    }

    // What came since the last call.
    QStringList take() { return std::exchange(m_lines, {}); }

private:
    QStringList m_lines;
};

} // namespace collection_test
