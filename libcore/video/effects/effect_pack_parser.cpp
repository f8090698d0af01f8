#include "libcore/video/effects/effect_pack_parser.h"

#include "libcore/misc/zip_reader.h"
#include "libcore/video/effects/info_loader.h"
#include "libcore/video/effects/json_document.h"

#include <json/json.h>

#include <exception>
#include <memory>
#include <string>

namespace core::video::effects {

namespace {

QString const kDescriptionName = QStringLiteral("effect_pack_info.json");
QString const kEffectSuffix = QStringLiteral(".vzv");

QString text(Json::Value const& value)
{
    return QString::fromStdString(value.asString());
}

// The category a pack names, -1 when it names none or one that is not in the category table.
std::int32_t categoryOf(Json::Value const& value)
{
    if (!value.isString())
        return NoCategory;
    try {
        return categoryTypeByName(text(value));
    } catch (std::exception const&) {
        return NoCategory;
    }
}

// "is_downloadable": absent or null is false, a number is true when it is not zero; false when the value is of a
// kind that cannot say either (a string, array or object), which makes the description invalid.
bool downloadableOf(Json::Value const& value, bool& downloadable)
{
    if (value.isNull()) {
        downloadable = false;
        return true;
    }
    if (value.isBool()) {
        downloadable = value.asBool();
        return true;
    }
    if (value.isNumeric()) {
        downloadable = value.asDouble() != 0.0;
        return true;
    }
    return false;
}

} // namespace

EffectPackParser::EffectPackParser(QString const& path)
    : m_zip(std::make_unique<core::misc::ZipReader>(path, core::misc::ZipArchiveKind::EffectPack))
{}

EffectPackParser::EffectPackParser(QByteArray const& data)
    : m_zip(std::make_unique<core::misc::ZipReader>(data, core::misc::ZipArchiveKind::EffectPack))
{}

EffectPackParser::~EffectPackParser() = default;

bool EffectPackParser::parseInfo()
{
    QByteArray description;
    try {
        if (!m_zip->isFileContains(kDescriptionName))
            return false;
        description = m_zip->unzipFile(kDescriptionName);
    } catch (std::exception const&) {
        return false;
    }
    // A missing or empty description leaves what an earlier read found.
    if (description.isEmpty())
        return false;

    bool valid = false;
    try {
        Json::Value root;
        if (parseJson(description, root) && root.isObject()) {
            Json::Value const& name = root["name"];
            if (name.isString()) {
                m_data.name = text(name);
                m_data.categoryType = categoryOf(root["category_type_name"]);
                Json::Value const& foreignId = root["foreign_id"];
                m_data.foreignId = foreignId.isInt() ? foreignId.asInt() : -1;
                if (!m_data.name.isEmpty() || m_data.categoryType != NoCategory) {
                    Json::Value const& webPage = root["web_page_url"];
                    Json::Value const& download = root["download_url"];
                    bool downloadable = false;
                    if (webPage.isString() && download.isString() &&
                        downloadableOf(root["is_downloadable"], downloadable)) {
                        m_data.webPageUrl = text(webPage);
                        m_data.downloadUrl = text(download);
                        m_data.isDownloadable = downloadable;
                        valid = true;
                    }
                }
            }
        }
    } catch (std::exception const&) {
        valid = false;
    }
    m_infoRead = valid;
    return valid;
}

EffectPackInfo const& EffectPackParser::packInfo() const
{
    return m_data;
}

bool EffectPackParser::parseData()
{
    if (!m_infoRead && !parseInfo())
        return false;

    m_data.effects.clear();
    int const count = m_zip->fileCount();
    m_data.effects.reserve(count);
    for (int index = 0; index < count; ++index) {
        if (!m_zip->fileName(static_cast<unsigned>(index)).endsWith(kEffectSuffix, Qt::CaseSensitive))
            continue;
        try {
            EffectPackEntry entry;
            entry.data = m_zip->unzipFile(static_cast<unsigned>(index));
            // The reader hands back an entry it cannot inflate whole as no bytes; that is no effect either.
            if (entry.data.isEmpty())
                continue;
            entry.info = generateInfoFromData(entry.data);
            m_data.effects.append(entry);
        } catch (std::exception const&) {
            // One damaged package does not cost the pack its other effects.
        }
    }
    return true;
}

EffectPackData const& EffectPackParser::packData() const
{
    return m_data;
}

} // namespace core::video::effects

#include "moc_effect_pack_parser.cpp"
