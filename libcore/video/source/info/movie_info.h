#pragma once

#include "libcore/video/source/info/info.h"

namespace core::video::source::info {

// A movie file, played to its end, named after the file's base name (no folder, nothing from the first dot on).
class MovieInfo : public CroppableSourceInfo
{
    Q_OBJECT

public:
    MovieInfo();
    explicit MovieInfo(QString const& file);
    ~MovieInfo() override;

    QString file() const { return m_file; }
    // Also renames the descriptor after the new file.
    void setFile(QString const& file);

    bool compare(Info const* other) const override;
    bool canChangeDuration() const override { return false; }

signals:
    void filePathChanged();

private:
    QString m_file;
};

} // namespace core::video::source::info
