// The register of every layer's virtual background: one signal per change of the set, from the calling thread.

#include "libcore/video/virtual_background/instance_register.h"

#include "tests/libcore/video/virtual_background/background_source/inert_virtual_background.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <array>

namespace instance_register_test {

using core::video::virtual_background::InstanceRegister;
using core::video::virtual_background::IVirtualBackground;

using Registered = background_source_test::InertVirtualBackground;

// Twice registered, one signal; an absent or null pointer, none; the set comes back by address.
TEST(InstanceRegister, SignalsOncePerChangeOfTheSet)
{
    InstanceRegister instances;
    QSignalSpy registered(&instances, &InstanceRegister::instanceRegistered);
    QSignalSpy unregistered(&instances, &InstanceRegister::instanceUnregistered);
    std::array<Registered, 3> backgrounds;
    IVirtualBackground* const a = &backgrounds[2];
    IVirtualBackground* const b = &backgrounds[0];

    instances.registerInstance(nullptr);
    instances.unregisterInstance(nullptr);
    instances.unregisterInstance(a);
    EXPECT_EQ(registered.count(), 0);
    EXPECT_EQ(unregistered.count(), 0);

    instances.registerInstance(a);
    instances.registerInstance(a);
    instances.registerInstance(b);
    ASSERT_EQ(registered.count(), 2);
    EXPECT_EQ(registered.at(0).at(0).value<IVirtualBackground*>(), a);
    EXPECT_EQ(registered.at(1).at(0).value<IVirtualBackground*>(), b);
    EXPECT_EQ(instances.vbInstances(), (std::vector<IVirtualBackground*>{b, a})) << "ascending addresses";

    instances.unregisterInstance(a);
    instances.unregisterInstance(a);
    ASSERT_EQ(unregistered.count(), 1);
    EXPECT_EQ(unregistered.at(0).at(0).value<IVirtualBackground*>(), a);
    EXPECT_EQ(instances.vbInstances(), (std::vector<IVirtualBackground*>{b}));

    // Registered again after leaving, it is announced again.
    instances.registerInstance(a);
    EXPECT_EQ(registered.count(), 3);
}

// A receiver connected directly reads the set from its slot: the change is in and nothing is locked.
TEST(InstanceRegister, AReceiverSeesTheChangeFromItsSlot)
{
    InstanceRegister instances;
    Registered background;
    std::vector<IVirtualBackground*> seenOnRegister{nullptr};
    std::vector<IVirtualBackground*> seenOnUnregister{nullptr};
    QObject::connect(
        &instances, &InstanceRegister::instanceRegistered, &instances,
        [&](IVirtualBackground*) { seenOnRegister = instances.vbInstances(); }, Qt::DirectConnection);
    QObject::connect(
        &instances, &InstanceRegister::instanceUnregistered, &instances,
        [&](IVirtualBackground*) { seenOnUnregister = instances.vbInstances(); }, Qt::DirectConnection);
    instances.registerInstance(&background);
    EXPECT_EQ(seenOnRegister, (std::vector<IVirtualBackground*>{&background}));
    instances.unregisterInstance(&background);
    EXPECT_TRUE(seenOnUnregister.empty());
}

} // namespace instance_register_test
