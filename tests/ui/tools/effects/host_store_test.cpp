// The asset-store tile of a pack with a store page opens the application's effect store window on that page: the
// store is played by a local server (the download site setting points at it), the click goes through the X server.

#include "core/facade/facades.h"
#include "tests/libcore/video/effects/package_fixtures.h"
#include "tests/support/http_servers.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/host_fixture.h"
#include "ui/application.h"
#include "ui/dialogs/effects/effect_store_dialog.h"
#include "ui/tools/effects/effect_pack_model.h"
#include "ui/tools/effects/effects_presenter.h"
#include "ui/tools/effects/item_list_view.h"
#include "ui/tools/effects/pack_list_view.h"

#include <QFile>

VZ_USE_TEST_MAIN(interface_application);

namespace effects_host {

class HostStore : public HostTest
{
protected:
    // The server must run before site() can give its port, and the variable must be set before
    // HostTest::SetUp() starts the interface, so that the interface starts with the local address
    // already in its environment.
    void SetUp() override
    {
        server = std::make_unique<test_support::PythonServer>("../ui/dialogs/effect_store/store_server.py");
        qputenv("VZ_DOWNLOAD_SITE", site().toUtf8());
        qunsetenv("BROWSER");
        HostTest::SetUp();
        writeFile(QStringLiteral("pack.html"),
                  QByteArrayLiteral("<html><head><title>Pack</title></head><body>the pack</body></html>"));
        // Built only after the base set-up, because it takes the effects facade of the running
        // core. The application gets a plain pointer; the fixture keeps ownership.
        dialog = std::make_unique<ui::dialogs::effects::EffectStoreDialog>(&core()->effects());
        application->setEffectStoreDialog(dialog.get());
    }

    // Takes things down in reverse: the panel first, then the application's pointer to the dialog,
    // then the dialog itself, all while the core it was built on still runs. The server outlives
    // the interface, so its port stays open until nothing can ask for a page.
    void TearDown() override
    {
        host.reset();
        settle();
        // The application may be missing when the set-up stopped early.
        if (application)
            application->setEffectStoreDialog(nullptr);
        dialog.reset();
        settle();
        HostTest::TearDown();
        server.reset();
        qunsetenv("VZ_DOWNLOAD_SITE");
    }

    QString site() const { return QStringLiteral("http://127.0.0.1:%1").arg(server->port()); }

    void writeFile(QString const& name, QByteArray const& bytes)
    {
        QFile file(QString::fromStdString((server->folder() / "files").string()) + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // One entry for each line of the server's log, empty lines dropped. A log that can't be opened
    // gives an empty list, so a polling caller simply tries again.
    QStringList requests() const
    {
        QFile file(QString::fromStdString((server->folder() / "requests.log").string()));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // A pack file with one effect whose store record names the page; the pack's ID once the catalogue has it.
    int addPackWithPage(QString const& page)
    {
        std::filesystem::path const folder(dir.filePath(QStringLiteral("pack")).toStdString());
        std::filesystem::create_directories(folder);
        // The random salt makes the effect's description differ on every run.
        std::string const effect =
            R"({"version": "2", "name": "Store Seed", "author": "Jane", "subcategory": "Hats", "time": "4.7.2021", )"
            R"("type": "object", "salt": ")" +
            std::to_string(QRandomGenerator::global()->generate64()) + "\"}";
        effects_test::makeZip(folder / "seed.vzv",
                              {{"effect.json", QByteArray::fromStdString(effect)},
                               {"images/thumbnail/small.jpg",
                                effects_test::imageBytes(effects_test::filledImage(8, 6, Qt::red), "PNG")}});
        // The page goes into the JSON as it is, without escaping, so it must hold no quote or
        // backslash.
        std::string const description = R"({"name": "Store Pack", "foreign_id": 9741, "web_page_url": ")" +
                                        page.toStdString() + R"(", "download_url": "", "is_downloadable": false})";
        auto const pack = folder / "store_pack.zip";
        // Archives nest here: the finished seed.vzv is packed whole as effect0.vzv beside the
        // pack's description.
        effects_test::makeZip(
            pack, {{"effect_pack_info.json", QByteArray::fromStdString(description)},
                   {"effect0.vzv", QByteArray::fromStdString(test_support::fileBytes(folder / "seed.vzv"))}});
        // The spy has to exist before the call, or a signal sent during it would be lost. No
        // signal within 20 seconds gives -1, which the test tells from a real ID by asking for at
        // least 0.
        QSignalSpy added(&core()->effects(), &core::facade::Effects::effectPackAdded);
        core()->effects().addEffectPack(QString::fromStdString(pack.string()));
        if (!added.wait(20000))
            return -1;
        EXPECT_TRUE(core::video::effects::Explorer::instance()->waitForJobs(30000));
        settle();
        return added.last().at(0).toInt();
    }

    static bool click(QWidget* widget, QPoint local)
    {
        // The pointer stops one pixel to the right before it reaches the target, so it moves onto
        // the point even if it already rested there.
        QPoint const global = widget->mapToGlobal(local);
        bool const sent = test_support::runXdotoolRunningEvents(
            {"mousemove", QString::number(global.x() + 1), QString::number(global.y()), "sleep", "0.1", "mousemove",
             QString::number(global.x()), QString::number(global.y()), "click", "1"});
        // Waiting out the double-click interval keeps the next click from being joined to this one
        // as a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        return sent;
    }

    std::unique_ptr<test_support::PythonServer> server;
    std::unique_ptr<ui::dialogs::effects::EffectStoreDialog> dialog;
};

TEST_F(HostStore, TheAssetStoreTileOfAPackOpensTheStoreWindowOnThePacksPage)
{
    int const packId = addPackWithPage(site() + QStringLiteral("/pack.html"));
    ASSERT_GE(packId, 0);
    int const stack = addStackObject();
    openHost(stack);
    ASSERT_EQ(dialog->window(), nullptr) << "nothing opens the store before the click";

    ui::tools::effects::pack::InfoPtr const pack = host->manager()->packInfoCollector()->infoFromPackID(packId);
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->webPageUrl(), site() + QStringLiteral("/pack.html"));
    QWidget* row = nullptr;
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
        row = host->effectsView()->packList()->itemWidget(pack);
        // isVisible() also holds for a row scrolled out of view; a visible region with some height
        // means that part of it can be hit. The tile below is checked the same way.
        return row && row->isVisible() && row->visibleRegion().boundingRect().height() > 0;
    }));
    ASSERT_TRUE(click(row, QPoint(40, row->height() / 2)));

    QWidget* tile = nullptr;
    ui::tools::effects::ItemPtr const store = host->effectsView()->presenter()->assetStoreItem();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
        tile = host->effectsView()->grid()->itemView(store);
        return tile && tile->isVisible() && tile->visibleRegion().boundingRect().height() > 0;
    })) << "the pack shows no store tile";
    ASSERT_TRUE(click(tile, tile->rect().center()));

    // Until now window() was null, so the pointer is tested before its visibility on each try.
    ASSERT_TRUE(
        test_support::eventuallyRunningEvents([&] { return dialog->window() && dialog->window()->isVisible(); }, 15000))
        << "the store window did not open";
    // A visible window alone doesn't prove which page it loads; the server's log does, as it must
    // hold exactly "/pack.html".
    EXPECT_TRUE(
        test_support::eventuallyRunningEvents([&] { return requests().contains(QStringLiteral("/pack.html")); }, 15000))
        << requests().join(' ').toStdString();
    EXPECT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return dialog->window()->store()->currentPage() == ui::dialogs::effects::EffectStore::WebViewId; },
        15000));
}

} // namespace effects_host
