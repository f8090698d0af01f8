#pragma once

// The effect catalogue of a real engine root with a Python HTTP server on 127.0.0.1 as the effect store: pack files
// with new effects made by the test, served as /file/<name>, and packs the catalogue knows from their store record.

#include "core/facade/effect_catalog.h"
#include "tests/core/facade/effect_catalog_fixture.h"
#include "tests/libcore/video/effects/explorer/explorer_fixture.h"
#include "tests/support/http_servers.h"

#include <QRandomGenerator>
#include <QSignalSpy>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace effect_pack_server {

using effect_catalog_fixture::CatalogFixture;
using effect_catalog_fixture::EffectHash;

// A pack description; every pack of the program run gets a store ID of its own.
inline std::string packJson(std::string const& name, int foreignId, std::string const& downloadUrl,
                            bool downloadable = true, std::string const& webPageUrl = {})
{
    return R"({"name": ")" + name + R"(", "foreign_id": )" + std::to_string(foreignId) + R"(, "web_page_url": ")" +
           webPageUrl + R"(", "download_url": ")" + downloadUrl + R"(", "is_downloadable": )" +
           (downloadable ? "true" : "false") + "}";
}

// A pack file at the path with new effects of these names, made in the scratch folder; their hashes come back.
inline QList<EffectHash> writePack(std::filesystem::path const& scratch, std::filesystem::path const& path,
                                   std::string const& json, std::vector<std::string> const& names)
{
    std::vector<explorer_test::Package> packages;
    for (std::string const& name : names)
        packages.push_back({name, "Holidays", {}, {}, std::to_string(QRandomGenerator::global()->generate64())});
    std::filesystem::create_directories(scratch);
    auto const bytes = explorer_test::packageBytes(scratch, packages);
    std::vector<effects_test::Member> members;
    QList<EffectHash> hashes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        members.push_back({"effect" + std::to_string(i) + ".vzv", bytes[i]});
        hashes << explorer_test::hashOf(bytes[i]);
    }
    explorer_test::makePacks({{path, json, members}});
    return hashes;
}

// A pack the catalogue knows from its store record (imported from a file with one effect, written in the folder),
// whose download address (and store page, when given) is the given one; its ID, -1 on failure. Runs events until the
// catalogue has it.
inline int knownPack(core::facade::Facades& facades, std::filesystem::path const& folder, std::string const& name,
                     int foreignId, std::string const& downloadUrl, bool downloadable = true,
                     std::string const& webPageUrl = {})
{
    std::filesystem::path const path = folder / (name + ".zip");
    writePack(folder / "scratch", path, packJson(name, foreignId, downloadUrl, downloadable, webPageUrl),
              {name + " seed"});
    QSignalSpy added(&facades.effects(), &core::facade::Effects::effectPackAdded);
    facades.effects().addEffectPack(QString::fromStdString(path.string()));
    if (!added.wait(20000))
        return -1;
    EXPECT_TRUE(core::video::effects::Explorer::instance()->waitForJobs(30000));
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return added.last().at(0).toInt();
}

// The store ID of the next pack of the program run.
inline int nextForeignId()
{
    static int next = 9100;
    return ++next;
}

class PackServerFixture : public CatalogFixture
{
protected:
    static void SetUpTestSuite()
    {
        server_ = new test_support::ScriptedHttpServer;
        // The test's server is the store.
        setenv("VZ_DOWNLOAD_SITE", ("http://127.0.0.1:" + std::to_string(server_->port())).c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
        unsetenv("VZ_DOWNLOAD_SITE");
    }

    static std::string url(std::string const& path) { return server_->url(path); }

    static std::string packJson(std::string const& name, int foreignId, std::string const& downloadUrl,
                                bool downloadable = true)
    {
        return effect_pack_server::packJson(name, foreignId, downloadUrl, downloadable);
    }

    QList<EffectHash> writePack(std::filesystem::path const& path, std::string const& json,
                                std::vector<std::string> const& names)
    {
        return effect_pack_server::writePack(
            std::filesystem::path(dir.filePath(QStringLiteral("scratch")).toStdString()), path, json, names);
    }

    int knownPack(std::string const& name, int foreignId, std::string const& downloadUrl, bool downloadable = true)
    {
        return effect_pack_server::knownPack(facades, std::filesystem::path(dir.path().toStdString()), name, foreignId,
                                             downloadUrl, downloadable);
    }

    static int nextForeignId() { return effect_pack_server::nextForeignId(); }

    std::set<std::string> catalogueState() const
    {
        std::set<std::string> state;
        for (core::facade::EffectRecord const& effect : catalog.effects())
            state.insert(effect.hash.toHexString().toStdString() + " " + std::to_string(effect.packId));
        for (core::facade::EffectPackRecord const& pack : catalog.packs())
            state.insert("pack " + std::to_string(pack.id) + " " + pack.name.toStdString());
        return state;
    }

    static inline test_support::ScriptedHttpServer* server_ = nullptr;
};

} // namespace effect_pack_server
