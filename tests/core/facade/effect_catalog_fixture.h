#pragma once

// A real engine root with its facades, the live scene, and effects made by the test: small pictures the catalogue
// takes as effects, each of a colour of its own so that every run adds new effects to the test's catalogue.

#include "core/facade/effect_catalog.h"
#include "core/facade/effects.h"
#include "core/facade/facades.h"
#include "core/facade/objects.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/effects/explorer.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "tests/support/engine_root.h"

#include <QCoreApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace effect_catalog_fixture {

using core::video::IObjectItem;
using core::video::effects::EffectHash;

class CatalogFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(catalog.isAvailable());
        boxes = root.video()->boxCollection();
        ASSERT_NE(boxes, nullptr);
        box = boxes->boxByID(boxes->liveBoxID());
        ASSERT_NE(box, nullptr);
        // The built-in packs go in at start; their reports are not this test's.
        ASSERT_TRUE(core::video::effects::Explorer::instance()->waitForJobs(30000));
        settle();
    }

    void TearDown() override
    {
        made.clear();
        settle();
    }

    // A new picture effect in the catalogue, named so; the zero hash (and a failure) when it did not arrive.
    EffectHash addPicture(QString const& name)
    {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(QColor::fromRgb(QRandomGenerator::global()->generate() | 0xff000000u));
        image.setPixelColor(0, 0, QColor::fromRgb(QRandomGenerator::global()->generate() | 0xff000000u));
        QString const path = dir.filePath(name + QStringLiteral(".png"));
        if (!image.save(path)) {
            ADD_FAILURE() << "cannot write " << path.toStdString();
            return {};
        }
        QSignalSpy added(&facades.effects(), &core::facade::Effects::effectAdded);
        facades.effects().addEffect(path);
        if (!added.wait(20000)) {
            ADD_FAILURE() << "the catalogue did not add " << path.toStdString();
            return {};
        }
        return added.last().at(0).value<EffectHash>();
    }

    // A new effect stack object in the live scene, by its Objects ID.
    int addStackObject()
    {
        IObjectItem* const item = box->createObjectItem(IObjectItem::Type::EffectStack, true);
        if (!item)
            return 0;
        QSharedPointer<IObjectItem> const object(item);
        box->objectList()->appendObject(object);
        int const id = facades.objects().lastObject(box->id(), core::facade::SelectedKind::Effects);
        made[id] = object;
        return id;
    }

    // Takes the object out of its scene; with `release` the test lets it go as well.
    void deleteObject(int objectId, bool release = true)
    {
        auto const found = made.find(objectId);
        ASSERT_NE(found, made.end());
        box->objectList()->deleteObject(found->second);
        if (release)
            made.erase(found);
    }

    QList<EffectHash> hashes(int objectId) const
    {
        QList<EffectHash> listed;
        for (core::facade::EffectInstance const& instance : catalog.instances(objectId))
            listed << instance.hash;
        return listed;
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    test_support::Root root;
    core::facade::Facades facades{*root.root};
    core::facade::EffectCatalog& catalog = facades.effectCatalog();
    core::video::box::ICollection* boxes = nullptr;
    core::video::box::IBox* box = nullptr;
    std::map<int, QSharedPointer<IObjectItem>> made;
};

} // namespace effect_catalog_fixture
