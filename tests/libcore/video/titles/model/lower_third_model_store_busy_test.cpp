// The settings store kept busy by another connection while the title model stores an edit: the edit's write waits
// for the store, and meanwhile the other threads that ask the model about its titles (the panel, the hotkey, the
// activation manager's reports) must get their answers. Once the store is free the write must land.

#include "libcore/misc/storage_location.h"
#include "libcore/sqlite_settings/busy_policy.h"

#include "tests/libcore/video/titles/files_manager/title_package_files.h"
#include "tests/libcore/video/titles/model/model_fixtures.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

VZ_USE_TEST_MAIN(gui_application);

namespace lower_third_model_store_busy_test {

using namespace core::video::lower_third;
using model_fixtures::TitleModelFixture;

// Holds the write lock of the settings store through a second connection. The store runs in write-ahead-log mode
// and is already open, so the shared lock holder of the tests, which switches the file to a rollback journal,
// cannot be used on it; here readers go on reading and every writer waits.
class StoreWriterHold
{
public:
    explicit StoreWriterHold(QString const& path)
    {
        if (sqlite3_open(path.toUtf8().constData(), &m_db) != SQLITE_OK) {
            sqlite3_close(m_db);
            throw std::runtime_error("cannot open the settings store");
        }
    }
    ~StoreWriterHold()
    {
        if (m_held)
            release();
        sqlite3_close(m_db);
    }
    StoreWriterHold(StoreWriterHold const&) = delete;
    StoreWriterHold& operator=(StoreWriterHold const&) = delete;

    void hold()
    {
        exec("BEGIN IMMEDIATE;");
        m_held = true;
    }
    void release()
    {
        m_held = false;
        exec("COMMIT;");
    }

private:
    void exec(char const* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("store hold: ") + sqlite3_errmsg(m_db));
    }

    sqlite3* m_db = nullptr;
    bool m_held = false;
};

QString packagePath(char const* design)
{
    return title_package_files::builtInFolder() + QLatin1Char('/') + QLatin1String(design) + ".vzlt2";
}

struct BusyStoreCase
{
    char const* name;
    // Before the store is held, on the test's thread.
    std::function<void(LowerThirdModel&, int id)> prepare;
    // On a thread of its own while the store is held; false when the model reports a failed write.
    std::function<bool(LowerThirdModel&, int id)> edit;
    // True on a model that has the edit: the one edited (while its write waits) and one loaded from the store.
    std::function<bool(LowerThirdModel const&, int id)> has;
};

Title withText(Title title, char const* text)
{
    title.text = QString::fromLatin1(text);
    return title;
}

std::vector<BusyStoreCase> busyStoreCases()
{
    auto const nothing = [](LowerThirdModel&, int) {};
    return {
        {"title text", nothing,
         [](LowerThirdModel& m, int id) {
             m.changeTitleUserLowerThird(id, withText(m.getUserLowerThird(id).title, "Held title"));
             return true;
         },
         [](LowerThirdModel const& m, int id) { return m.getUserLowerThird(id).title.text == "Held title"; }},
        {"subtitle text", nothing,
         [](LowerThirdModel& m, int id) {
             m.changeSubtitleUserLowerThird(id, withText(m.getUserLowerThird(id).subtitle, "Held subtitle"));
             return true;
         },
         [](LowerThirdModel const& m, int id) { return m.getUserLowerThird(id).subtitle.text == "Held subtitle"; }},
        {"animation type", nothing,
         [](LowerThirdModel& m, int id) {
             m.changeUserLowerThirdAnimationType(id, AnimationType::FlipInY);
             return true;
         },
         [](LowerThirdModel const& m, int id) {
             return m.getUserLowerThird(id).animationType == AnimationType::FlipInY;
         }},
        {"name", nothing,
         [](LowerThirdModel& m, int id) {
             m.changeUserLowerThirdName(id, QStringLiteral("Held name"));
             return true;
         },
         [](LowerThirdModel const& m, int id) { return m.getUserLowerThird(id).name == "Held name"; }},
        {"auto turn-off", nothing,
         [](LowerThirdModel& m, int id) {
             m.changeAutoTurnOffAfterSec(id, 17);
             return true;
         },
         [](LowerThirdModel const& m, int id) { return m.getUserLowerThird(id).autoTurnOffAfterSec == 17; }},
        {"package", nothing,
         [](LowerThirdModel& m, int id) {
             return m.changeUserLowerThirdView(id, packagePath("ribbon"), false).isValid();
         },
         [](LowerThirdModel const& m, int id) { return m.getUserLowerThird(id).vzlt2Path == packagePath("ribbon"); }},
        {"deleted package",
         [](LowerThirdModel& m, int id) { m.changeUserLowerThirdView(id, packagePath("slide"), false); },
         [](LowerThirdModel& m, int) {
             m.onDeletedTitleFile(packagePath("slide"));
             return true;
         },
         [](LowerThirdModel const& m, int id) {
             MetaInfo const title = m.getUserLowerThird(id);
             return title.isValid() && title.vzlt2Path != packagePath("slide");
         }},
        {"switched on", [](LowerThirdModel& m, int id) { m.activateUserLowerThird(id); },
         [](LowerThirdModel& m, int) {
             // The activation manager marks the title off when it goes: a store of the title's object.
             m.setActivatedUserLowerThird(m.getActivatedPainterLowerThirdId(), false);
             return true;
         },
         [](LowerThirdModel const& m, int id) { return !m.getUserLowerThird(id).enabled; }},
        {"position", [](LowerThirdModel& m, int id) { m.activateUserLowerThird(id); },
         [](LowerThirdModel& m, int) {
             RectPosition rect = m.getLowerThirdPosition();
             rect.width = 0.375;
             m.setLowerThirdPosition(rect);
             return true;
         },
         [](LowerThirdModel const& m, int id) { return m.getUserLowerThird(id).rectPosition.width == 0.375; }},
        {"whole list", nothing, [](LowerThirdModel& m, int) { return m.save(true); },
         [](LowerThirdModel const& m, int id) { return m.getUserLowerThird(id).isValid(); }},
    };
}

class TitleModelBusyStore : public TitleModelFixture
{
protected:
    void SetUp() override
    {
        TitleModelFixture::SetUp();
        m_savedPause = core::rsqlite::busyRetryPause();
        // 80 pauses of 100 ms: a write waits 8 s before it gives up, far more than the test holds the store.
        core::rsqlite::setBusyRetryPause(std::chrono::milliseconds(100));
    }
    void TearDown() override
    {
        core::rsqlite::setBusyRetryPause(m_savedPause);
        TitleModelFixture::TearDown();
    }

private:
    std::chrono::milliseconds m_savedPause{};
};

TEST_F(TitleModelBusyStore, theTitlesAnswerWhileAnEditWaitsForTheStoreAndTheEditIsStoredAfter)
{
    for (BusyStoreCase const& test : busyStoreCases()) {
        SCOPED_TRACE(test.name);
        int const id = model->createNewLowerThird().id;
        model->createNewLowerThird();
        test.prepare(*model, id);
        playOut();
        ASSERT_TRUE(model->save(true));

        StoreWriterHold store(core::misc::settingsPath());
        store.hold();
        std::atomic<bool> finished{false};
        bool edited = false;
        std::thread editor([&] {
            edited = test.edit(*model, id);
            finished.store(true);
        });
        // The edit is in the list before its write, which now waits for the store.
        EXPECT_TRUE(test_support::eventually([&] { return test.has(*model, id); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));

        // Readers and a writer of the list that touches no file.
        EXPECT_EQ(model->getUserCreatedLowerThirds().size(), 2u);
        EXPECT_EQ(model->getNumberOfUserCreatedLowerThirds(), 2);
        model->isVisibleUserCreatedLowerThirds();
        model->setVisibleUserLowerThird(id, model->getUserLowerThird(id).visible);
        EXPECT_FALSE(finished.load()) << "the write gave up while the model's answers waited for it";

        store.release();
        editor.join();
        EXPECT_TRUE(edited);

        auto const loaded = makeModel();
        loaded->load(model->ID());
        EXPECT_TRUE(test.has(*loaded, id)) << "the edit did not reach the store";
        model->removeAllUserCreatedLowerThirds();
        playOut();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace lower_third_model_store_busy_test
