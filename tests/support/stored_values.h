#pragma once

// The settings store as a test sees it behind a group's back: the store object a group is bound to, to seed
// values before a load and to see what a setter wrote, and a store that cannot be opened at all.
// Header only: it is built on the settings store, which the support library does not link; the tests that use it
// link the store themselves.

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/misc/storage_location.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <optional>

namespace test_support {

// A store object without a state of its own: it only reads and changes the values and links it holds.
class StoredValues : public core::AppSettingsObject
{
public:
    // Unbound until initIntoSettings() or load().
    StoredValues() = default;
    // The object linked under `node` below the root, made when missing.
    explicit StoredValues(QString const& node) { initFromRoot(node); }
    // The object with this identifier, as it stands.
    explicit StoredValues(int id) { setID(id); }

    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return false; }

    std::optional<QVariant> stored(QString const& key) const
    {
        bool found = false;
        QVariant const value = getValue(key, QVariant(), &found);
        if (!found)
            return std::nullopt;
        return value;
    }
};

// The same object for checks that take a key that is not stored as an invalid QVariant.
class StoredVariants : public StoredValues
{
public:
    using StoredValues::StoredValues;

    QVariant stored(QString const& key) const { return StoredValues::stored(key).value_or(QVariant()); }
};

// Puts a plain file where the settings file's folder belongs, so that the store cannot be opened and every write
// fails. Must run before anything in the process uses the store; wrap it in ASSERT_NO_FATAL_FAILURE where the
// test must not go on without it.
inline void makeSettingsStoreUnopenable()
{
    QFileInfo const settings(core::misc::settingsPath());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings.path()).path()));
    QFile blocker(settings.path());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
}

} // namespace test_support
