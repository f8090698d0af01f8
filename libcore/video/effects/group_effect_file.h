#pragma once

#include "libcore/settings/types/effect_hash.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVector>

#include <memory>

class QImage;

namespace core::video::effects {

// Reader and writer of group-effect files: packages of the group kind that name their member effects by hash
// ("hash_list.json") and carry each member's saved settings ("configuration_list.json").
class GroupEffectFile
{
public:
    // Groups nest at most this deep, counting the outermost. Group files name their members by hash, so a cycle
    // cannot be built; the bound keeps a damaged catalogue (a file replaced by a group behind its back) from
    // recursing without end.
    static constexpr int kMaxDepth = 16;

    struct InitItem
    {
        EffectHash hash;
        QByteArray config;
    };

    struct CreationInfo
    {
        QString name;
        QString author;
        QDate date;
    };

    // Builds a configuration list: the JSON array of {"index", "config"} with Base64 settings bytes.
    class IConfigSerializer
    {
    public:
        virtual void addConfiguration(int index, QByteArray const& configuration) = 0;
        virtual QByteArray serialized() = 0;

    protected:
        ~IConfigSerializer() = default;
    };

    // The members of a group file, each with its configuration; std::runtime_error when the file is no group.
    static QVector<InitItem> extractFromEffectData(QString const& path);
    // Configurations by index; empty for bytes that are not a configuration list.
    static QVector<QByteArray> deserializeConfigurations(QByteArray const& bytes);
    // Writes a group of the items with nested groups flattened: an item the catalogue knows as a group file is
    // replaced by that group's members, each with the configuration the item's configuration list gives it (the
    // members beyond that list keep the one of the group file), down to the leaf effects. The thumbnail is the one
    // the catalogue holds for the last member. False, and nothing written, for no members, a nested group file that
    // cannot be read, a last member the catalogue does not know, or a package that cannot be saved. Defined in the
    // library vz_effects_groups, since it needs the catalogue (Explorer), which must be initialised.
    static bool createEffectFile(QVector<InitItem> const& items, CreationInfo const& info, QString const& path);
    // Writes a group of exactly these members (nested groups are kept as members) with the given thumbnail; false
    // for no members or a null thumbnail.
    static bool createEffectFileForImport(QVector<InitItem> const& items, CreationInfo const& info, QString const& path,
                                          QImage const& thumbnail);
    static std::shared_ptr<IConfigSerializer> getConfigSerializer();

private:
    // The package of the group: its description, "hash_list.json" and "configuration_list.json" of the members
    // whose hash is not zero.
    static bool writeFile(QVector<InitItem> const& members, CreationInfo const& info, QString const& path,
                          QImage const& thumbnail);
};

} // namespace core::video::effects
