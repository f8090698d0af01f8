#pragma once

#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/info.h"

namespace core::video::source::info {

// A still or animated image file, named after the file's base name (no folder, nothing from the first dot on).
class ImageInfo : public DurationInfo
{
    Q_OBJECT

public:
    ImageInfo();
    explicit ImageInfo(QString const& file);
    ~ImageInfo() override;

    QString file() const { return m_file; }
    // Also renames the descriptor after the new file.
    void setFile(QString const& file);

    bool compare(Info const* other) const override;
    CropInfo* cropInfo() override { return &m_crop; }
    using Info::cropInfo;

signals:
    void filePathChanged();

private:
    CropInfo m_crop;
    QString m_file;
};

} // namespace core::video::source::info
