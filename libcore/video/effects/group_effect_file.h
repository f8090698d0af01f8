#pragma once

#include "libcore/video/effects/effect_hash.h"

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
    // Writes a group of exactly these members (nested groups are kept as members) with the given thumbnail.
    static bool createEffectFileForImport(QVector<InitItem> const& items, CreationInfo const& info, QString const& path,
                                          QImage const& thumbnail);
    static std::shared_ptr<IConfigSerializer> getConfigSerializer();
};

} // namespace core::video::effects
