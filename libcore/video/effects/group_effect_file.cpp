#include "libcore/video/effects/group_effect_file.h"

#include "libcore/video/effects/json_document.h"
#include "libcore/video/effects/vzv2/effect_creator.h"
#include "libcore/video/effects/vzv2/reader.h"

#include <QImage>

#include <json/json.h>

#include <map>
#include <stdexcept>
#include <string>

namespace core::video::effects {

namespace {

// A configuration list holds one entry per member; an index far beyond that comes from a damaged file and must not
// make us allocate gigabytes of empty configurations.
constexpr int maxConfigurationIndex = 65535;

// jsoncpp's accessors throw on the wrong type, so every value from a file is checked before it is read.
bool intMember(Json::Value const& element, char const* key, int& value)
{
    if (!element.isObject())
        return false;
    auto const& member = element[key];
    if (!member.isInt())
        return false;
    value = member.asInt();
    return true;
}

bool base64Member(Json::Value const& element, char const* key, QByteArray& value)
{
    if (!element.isObject())
        return false;
    auto const& member = element[key];
    if (!member.isString())
        return false;
    value = QByteArray::fromBase64(QByteArray::fromStdString(member.asString()));
    return true;
}

QByteArray styled(Json::Value const& value)
{
    return QByteArray::fromStdString(value.toStyledString());
}

class ConfigSerializer final : public GroupEffectFile::IConfigSerializer
{
public:
    void addConfiguration(int index, QByteArray const& configuration) override
    {
        m_entry["index"] = index;
        m_entry["config"] = configuration.toBase64().toStdString();
        m_list.append(m_entry);
    }

    QByteArray serialized() override { return styled(m_list); }

private:
    Json::Value m_list{Json::arrayValue};
    Json::Value m_entry{Json::objectValue};
};

} // namespace

QVector<GroupEffectFile::InitItem> GroupEffectFile::extractFromEffectData(QString const& path)
{
    vzv2::Reader reader(path);
    Json::Value hashList;
    // A root that is no list cannot name members either.
    if (!parseJson(reader.readFileData(QStringLiteral("hash_list.json")), hashList) || !hashList.isArray())
        throw std::runtime_error("Can not parse list of hashes of group effect.");

    std::map<int, EffectHash> byIndex;
    for (auto const& element : hashList) {
        int index = 0;
        if (!intMember(element, "index", index))
            continue;
        QByteArray hashBytes;
        base64Member(element, "encoded_hash", hashBytes);
        byIndex[index] = EffectHash::deserialize(hashBytes);
    }

    auto const configurations =
        deserializeConfigurations(reader.readFileData(QStringLiteral("configuration_list.json")));

    QVector<InitItem> members;
    for (auto const& [index, hash] : byIndex) {
        if (hash.isZero())
            continue;
        InitItem item;
        item.hash = hash;
        if (members.size() < configurations.size())
            item.config = configurations[members.size()];
        members.append(item);
    }
    return members;
}

QVector<QByteArray> GroupEffectFile::deserializeConfigurations(QByteArray const& bytes)
{
    Json::Value list;
    if (!parseJson(bytes, list) || !list.isArray())
        return {};

    QVector<QByteArray> configurations(static_cast<int>(list.size()));
    for (auto const& element : list) {
        int index = 0;
        // Negative indexes name no position; they are left out so that every other configuration keeps its place.
        if (!intMember(element, "index", index) || index < 0 || index > maxConfigurationIndex)
            continue;
        QByteArray configuration;
        base64Member(element, "config", configuration);
        if (index >= configurations.size())
            configurations.resize(index + 1);
        configurations[index] = configuration;
    }
    return configurations;
}

bool GroupEffectFile::createEffectFileForImport(QVector<InitItem> const& items, CreationInfo const& info,
                                                QString const& path, QImage const& thumbnail)
{
    // Imported groups keep nested groups as members: their member lists are not expanded.
    return writeFile(items, info, path, thumbnail);
}

bool GroupEffectFile::writeFile(QVector<InitItem> const& members, CreationInfo const& info, QString const& path,
                                QImage const& thumbnail)
{
    if (members.isEmpty())
        return false;
    // A group without a picture would show as an empty tile in the effects panel.
    if (thumbnail.isNull())
        return false;

    vzv2::EffectCreator::MetaInformation meta;
    meta.type = EngineType::Group;
    meta.category = Groups;
    meta.subcategory = QStringLiteral("Groups");
    meta.name = info.name;
    meta.author = info.author;
    meta.time = info.date;
    meta.image = thumbnail;
    meta.fullscreen = false;

    Json::Value hashList(Json::arrayValue);
    auto const configurations = getConfigSerializer();
    int configurationIndex = 0;
    for (int position = 0; position < members.size(); ++position) {
        auto const& member = members[position];
        if (member.hash.isZero())
            continue;
        Json::Value entry(Json::objectValue);
        entry["index"] = position;
        entry["encoded_hash"] = member.hash.serialize().toBase64().toStdString();
        hashList.append(entry);
        configurations->addConfiguration(configurationIndex++, member.config);
    }

    try {
        vzv2::EffectCreator creator(meta);
        creator.addFile(QStringLiteral("hash_list.json"), styled(hashList));
        creator.addFile(QStringLiteral("configuration_list.json"), configurations->serialized());
        return creator.save(path);
    } catch (std::exception const&) {
        return false;
    }
}

std::shared_ptr<GroupEffectFile::IConfigSerializer> GroupEffectFile::getConfigSerializer()
{
    return std::make_shared<ConfigSerializer>();
}

} // namespace core::video::effects
