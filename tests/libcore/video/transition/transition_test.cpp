#include "libcore/video/transition/transition.h"

#include "libcore/data_storing/app_settings.h"
#include "tests/support/test_main.h"
#include "tests/support/transaction_elsewhere.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using core::video::transition::Transition;
using core::video::transition::Type;
using namespace std::chrono_literals;

TEST(Transition, DefaultsAndSignalsOnlyOnChange)
{
    Transition t;
    EXPECT_EQ(t.type(), Type::Crossfade);
    EXPECT_EQ(t.duration(), 500ms);

    QSignalSpy types(&t, &Transition::typeChanged);
    QSignalSpy durations(&t, &Transition::durationChanged);
    t.setType(Type::Crossfade);
    t.setDuration(500ms);
    EXPECT_EQ(types.count() + durations.count(), 0);

    t.setType(Type::WipeVertical);
    t.setType(Type::WipeVertical);
    t.setDuration(1200ms);
    EXPECT_EQ(types.count(), 1);
    EXPECT_EQ(durations.count(), 1);
    // Each change went to the store at once: a second object on the same record reads it.
    Transition again;
    again.load(t.ID());
    EXPECT_EQ(again.type(), Type::WipeVertical);
    EXPECT_EQ(again.duration(), 1200ms);
}

TEST(Transition, StoredValuesOutsideTheTableReadAsCrossfade)
{
    struct Case
    {
        char const* what;
        QVariant stored;
    };
    Case const cases[] = {
        {"type 99", QVariant::fromValue(static_cast<Type>(99))},
        {"type -1", QVariant::fromValue(static_cast<Type>(-1))},
        {"text", QVariant(QStringLiteral("Wipe"))},
    };
    for (auto const& c : cases) {
        Transition writer;
        writer.setType(Type::PopupCenter);
        ASSERT_TRUE(writer.setValue("type", c.stored)) << c.what;
        Transition reader;
        reader.setType(Type::FlowVertical);
        reader.load(writer.ID());
        EXPECT_EQ(reader.type(), Type::Crossfade) << c.what;
    }
}

TEST(Transition, ADurationThatIsNoNumberKeepsTheCurrentOne)
{
    Transition writer;
    writer.setDuration(800ms);
    ASSERT_TRUE(writer.setValue("duration", QStringLiteral("soon")));
    Transition reader;
    reader.load(writer.ID());
    EXPECT_EQ(reader.duration(), 500ms);
}

TEST(Transition, SaveWritesBothValuesOnlyWhenFull)
{
    Transition t;
    t.initIntoSettings();
    EXPECT_TRUE(t.saveToSettings(false));
    EXPECT_FALSE(t.getValue("type").isValid()) << "a save without the full flag writes nothing";

    EXPECT_TRUE(t.save(true));
    EXPECT_EQ(t.getValue("type").value<Type>(), Type::Crossfade);
    EXPECT_EQ(t.getValue("duration").toLongLong(), 500);

    // Inside a transaction another thread holds, the save cannot open its own and refuses.
    test_support::TransactionElsewhere elsewhere;
    ASSERT_TRUE(elsewhere.isOpen());
    EXPECT_FALSE(t.saveToSettings(true));
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
