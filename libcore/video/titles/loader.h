#pragma once

#include "libcore/misc/svg_guard.h"
#include "libcore/video/titles/i_package.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

class QJsonObject;
class QJsonValue;

namespace core::misc {
class ZipReader;
}

namespace core::video::lower_third {

// What one title package may hold. Packages come from anywhere (shared by users, imported with projects), so no
// number in them sizes what the reader keeps.
//
// The description is a page of JSON; a megabyte is a thousand times what any title needs.
constexpr qint64 maxMetaInfoSize = qint64(1) << 20;
// One SVG picture: title backgrounds drawn in an editor are tens of kilobytes, with embedded pictures some MB.
constexpr qint64 maxSvgFileSize = qint64(16) << 20;
// A custom animation of 1000 frames runs 40 s at 25 fps, far longer than any entrance.
constexpr int maxAnimationFrames = 1000;
// The whole package as it inflates: every picture is kept in memory while the title is in use, once per box.
constexpr qint64 maxTitlePackageInflated = qint64(64) << 20;
// Rectangle values are fractions of the frame or of the title; a value beyond this bound places the title far
// outside any frame and would make the painters size fonts and pictures by it.
constexpr double maxRectValue = 10.0;
// A title stays on air at most a day before it switches itself off; beyond that the seconds would overflow the
// milliseconds of the timers that count them.
constexpr int maxAutoTurnOffAfterSec = 24 * 60 * 60;

// The SVG as the painters may render it: the SVG guard's cleaned form (misc::safeSvgData), which takes out every
// reference by which the renderer would read another file and the embedded pictures beyond its bounds. Nothing
// for bytes the guard refuses; why then says why.
using misc::safeSvgData;

// Reads a ".vzlt2" title package: its description into a MetaInfo, its general SVG and the frames of a custom
// animation, with the placeholders filled, and makes its thumbnail.
//
// Tolerant where the package's values have an obvious fix (the title's rectangle, unknown fonts, a text too long),
// strict where the package cannot be drawn; every failure is a false result and a log line, never an exception.
//
// Threads: one thread at a time per Loader; the static members hold no state and run on any thread.
class Loader : public ILoader
{
public:
    Loader(std::shared_ptr<IThumbnailCreator> thumbnailCreator, bool rightToLeft);
    ~Loader() override;

    bool load(QString const& path) override;
    MetaInfo getMetaInfo() const override;
    AnimationFiles getAnimationSvgFiles() const override;
    SvgFile getGeneralSvgFile() const override;
    QImage getThumbnail() const override;

    // Refills file.data from file.sourceData with the record's background colours and opacities, for the
    // placeholders the flags name (each one found sets the file's flag of it).
    static void processSvgPlaceholders(bool titleColor, bool titleOpacity, bool subtitleColor, bool subtitleOpacity,
                                       MetaInfo const& metaInfo, SvgFile& file);

private:
    bool parseMetaInfo(QByteArray const& bytes);
    bool parseAnimationFiles(QJsonValue const& value);
    bool parseRectPosition(QJsonValue const& value, RectPosition& rect) const;
    bool parseTitle(QJsonValue const& value, QString const& defaultText, Title& title) const;
    bool readSvgFile(misc::ZipReader const& zip, QString const& name, SvgFile& file) const;

    std::shared_ptr<IThumbnailCreator> m_thumbnailCreator;
    bool m_rightToLeft = false;
    QString m_path;
    MetaInfo m_metaInfo;
    AnimationFiles m_animationFiles;
    QImage m_thumbnail;
};

} // namespace core::video::lower_third
