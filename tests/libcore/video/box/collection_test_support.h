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
