// The background library's facade where threads meet: imports of the user's files from pool threads while the
// interface thread looks the library up and hears the additions.

#include "core/facade/backgrounds.h"

#include "tests/core/facade/backgrounds_fixture.h"
#include "tests/support/test_main.h"

#include <QFuture>
#include <QSet>
#include <QSignalSpy>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace backgrounds_threads_test {

using namespace backgrounds_fixture;
using core::facade::LocalBackground;

class BackgroundsFacadeThreads : public BackgroundLibraryTest
{
};

// Two jobs import the same four files at once; each content is stored once, and every addition is heard once on
// the interface thread, which meanwhile keeps reading the library.
TEST_F(BackgroundsFacadeThreads, ImportsFromTwoPoolThreadsStoreEachContentOnce)
{
    start();
    QString const outside = core::misc::dataLocation() + "/outside";
    QStringList sources;
    for (int i = 0; i < 4; ++i) {
        QString const path = outside + QStringLiteral("/picture%1.png").arg(i);
        writePicture(path, QColor(40 * i, 100, 200));
        sources.append(path);
    }
    QSignalSpy added(&backgrounds(), &core::facade::Backgrounds::localBackgroundAdded);
    core::facade::Backgrounds* const library = &backgrounds();
    auto const importAll = [library, sources] {
        QList<LocalBackground> imported;
        for (QString const& source : sources)
            imported.append(library->importUserBackground(source));
        return imported;
    };
    QFuture<QList<LocalBackground>> const one = QtConcurrent::run(importAll);
    QFuture<QList<LocalBackground>> const two = QtConcurrent::run(importAll);
    while (!one.isFinished() || !two.isFinished()) {
        for (LocalBackground const& background : library->localBackgrounds())
            EXPECT_TRUE(background.isValid());
        QCoreApplication::processEvents();
    }
    QSet<QString> ids;
    for (QList<LocalBackground> const& list : {one.result(), two.result()})
        for (LocalBackground const& background : list) {
            EXPECT_TRUE(background.isValid());
            ids.insert(background.id);
        }
    EXPECT_EQ(ids.size(), 4);
    EXPECT_EQ(filesUnder(userFolder()).size(), 4);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return added.count() == 4; }));
    core::misc::removeFileOrDirectory(outside);
}

} // namespace backgrounds_threads_test
