// The manager's discovery on the process-wide pool against its owner's thread: the list handed over through the
// watcher, and a manager destroyed while its discovery still runs.

#include "libcore/misc/storage_location.h"
#include "libcore/templates/templates.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(gui_application);

namespace templates_concurrency_test {

using core::templates::TemplatesManager;

class TemplatesManagerThreads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = core::misc::dataLocation() + "/Templates";
        QDir(m_folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_folder + "/Many"));
        // Damaged packages cost a read each and need no writer: enough of them keep the worker busy for a while.
        for (int i = 0; i < 200; ++i) {
            QFile file(QStringLiteral("%1/Many/%2.vzbox").arg(m_folder).arg(i, 3, 10, QLatin1Char('0')));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(512, 'x'));
        }
    }
    void TearDown() override { QDir(m_folder).removeRecursively(); }

    QString m_folder;
};

TEST_F(TemplatesManagerThreads, ManyManagersHandTheirListsBackOnTheOwnersThread)
{
    std::vector<std::unique_ptr<TemplatesManager>> managers;
    for (int i = 0; i < 4; ++i) {
        managers.push_back(std::make_unique<TemplatesManager>());
        managers.back()->start();
    }
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] {
            for (auto const& manager : managers) {
                if (manager->state() != TemplatesManager::Ready)
                    return false;
            }
            return true;
        },
        30000));
    for (auto const& manager : managers)
        EXPECT_TRUE(manager->templates().empty());
}

TEST_F(TemplatesManagerThreads, AManagerGoingWhileItsDiscoveryRunsWaitsForIt)
{
    for (int round = 0; round < 5; ++round) {
        auto manager = std::make_unique<TemplatesManager>();
        QSignalSpy changes(manager.get(), &TemplatesManager::stateChanged);
        manager->start();
        manager.reset();
        EXPECT_EQ(changes.count(), 1);
    }
    // Nothing of the gone managers is delivered later.
    QCoreApplication::processEvents();
}

} // namespace templates_concurrency_test
