#pragma once

// A settings store on a file of its own, the log it writes, and the sqlite3 tool to read the file from outside.

#include "libcore/data_storing/app_settings.h"
#include "libcore/log/logger.h"
#include "libcore/sqlite_settings/busy_policy.h"

#include "tests/support/log_reader.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

class StoreTest : public ::testing::Test
{
protected:
    static constexpr vz::log::Channel moduleName = vz::log::Channel::Settings;

    void SetUp() override
    {
        savedConfig_ = P7::Logger::getConfig();
        savedPause_ = core::rsqlite::busyRetryPause();
        // A whole busy wait takes 0.4 s instead of 4 s.
        core::rsqlite::setBusyRetryPause(std::chrono::milliseconds(5));
        logger_.emplace(P7::Logger::Options{{"/P7.Dir", logs_.str()}});
    }
    void TearDown() override
    {
        logger_.reset();
        P7::Logger::getConfig() = savedConfig_;
        core::rsqlite::setBusyRetryPause(savedPause_);
    }

    std::filesystem::path const& folder() const { return files_.path(); }
    std::filesystem::path file() const { return files_.path() / "settings"; }
    QString qfile() const { return QString::fromStdString(file().string()); }

    std::unique_ptr<core::data_storing::AppSettings> openStore() const { return openStoreAt(file()); }
    static std::unique_ptr<core::data_storing::AppSettings> openStoreAt(std::filesystem::path const& path)
    {
        return std::make_unique<core::data_storing::AppSettings>(QString::fromStdString(path.string()), moduleName);
    }

    // What the sqlite3 tool prints for the statements on the settings file (or another one).
    std::string sql(std::string const& statements) const { return sqlite3Cli(file(), statements); }

    // Ends the logging and reads what was written.
    std::vector<LogRecord> records()
    {
        logger_.reset();
        return readRecords(logs_.path());
    }

    static bool hasRecord(std::vector<LogRecord> const& all, std::string const& level, std::string const& text)
    {
        return std::any_of(all.begin(), all.end(), [&](LogRecord const& r) {
            return r.level == level && r.text == text && r.module == vz::log::channelName(moduleName);
        });
    }

    // The messages of the error reports: one entry per "Error in app settings".
    static std::vector<std::string> errorReports(std::vector<LogRecord> const& all)
    {
        std::vector<std::string> reports;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i].text == "Error in app settings" && all[i].level == "ERROR")
                reports.push_back(i + 1 < all.size() ? all[i + 1].text : std::string());
        }
        return reports;
    }

    TempFolder files_;

private:
    TempFolder logs_;
    std::optional<P7::Logger> logger_;
    P7::Logger::Options savedConfig_;
    std::chrono::milliseconds savedPause_{};
};

} // namespace test_support
