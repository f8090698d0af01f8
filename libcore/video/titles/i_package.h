#pragma once

#include "libcore/video/titles/records.h"

#include <QImage>

// The reader, writer and thumbnail maker of ".vzlt2" title packages, as their users see them.
namespace core::video::lower_third {

class IThumbnailCreator
{
public:
    virtual ~IThumbnailCreator() = default;
    // A null image when the SVG cannot be drawn.
    virtual QImage create(QByteArray const& svg, MetaInfo const& metaInfo, bool rightToLeft) const = 0;
};

// Reads one package at a time; reusable. After a load the getters describe that package (or, after a failed one,
// what the attempt got to).
class ILoader
{
public:
    virtual ~ILoader() = default;
    virtual bool load(QString const& path) = 0;
    virtual MetaInfo getMetaInfo() const = 0;
    virtual AnimationFiles getAnimationSvgFiles() const = 0;
    virtual SvgFile getGeneralSvgFile() const = 0;
    virtual QImage getThumbnail() const = 0;
};

class ISaver
{
public:
    virtual ~ISaver() = default;
    virtual bool save(QString const& path, MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                      SvgFile const& generalSvgFile) = 0;
};

} // namespace core::video::lower_third
