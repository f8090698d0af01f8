#pragma once

#include "libcore/settings/types/effect_pack_info.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace core::misc {
class ZipReader;
}

namespace core::video::effects {

// Reads an effect pack: a ZIP archive with the pack's description in "effect_pack_info.json" and effect packages
// in every member whose name ends with ".vzv" (case-sensitive, in any folder of the archive). The pack is outside
// input (a file the user opens, or a download), so its archive is held to the effect-pack limits of the ZIP reader
// and every value of the description is checked for its type before it is taken.
//
// Thread rules: one thread at a time (the catalogue's worker for pack files, the download worker for downloaded
// packs); no lock.
class EffectPackParser : public QObject
{
    Q_OBJECT

public:
    // Both throw std::runtime_error (the ZIP reader's) when the pack is no ZIP archive or cannot be opened.
    explicit EffectPackParser(QString const& path);
    explicit EffectPackParser(QByteArray const& data);
    ~EffectPackParser() override;

    // Reads and checks the description; true when it is valid. A description is valid when "name" is a non-empty
    // string, or a string (possibly empty) while "category_type_name" names a known category; "web_page_url" and
    // "download_url" must be strings and "is_downloadable" absent, null, a boolean or a number.
    bool parseInfo();
    // The description as read so far (id -1).
    EffectPackInfo const& packInfo() const;

    // Reads the description unless a call has read it successfully already, then every effect member in directory
    // order; a member that cannot be read or described is left out. False only when the description is invalid.
    bool parseData();
    EffectPackData const& packData() const;

private:
    std::unique_ptr<core::misc::ZipReader> m_zip;
    EffectPackData m_data;
    bool m_infoRead = false;
};

} // namespace core::video::effects
