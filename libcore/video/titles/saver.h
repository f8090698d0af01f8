#pragma once

#include "libcore/video/titles/i_package.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace core::video::lower_third {

// Writes a ".vzlt2" title package: "meta-info.json", the general SVG and the frames, all stored. The SVG pictures
// are written as their package held them (placeholders in place), so the package can be coloured again.
//
// The package is written beside the target and takes its name only once it is whole: a failed save leaves no file
// of its own and whatever was at the path as it was.
//
// Threads: no state; any thread.
class Saver : public ISaver
{
public:
    Saver();

    bool save(QString const& path, MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
              SvgFile const& generalSvgFile) override;

private:
    QByteArray createMetaInfoBytes(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                   SvgFile const& generalSvgFile) const;
    bool makeVzlt2File(QString const& path, QByteArray const& metaInfoBytes, AnimationFiles const& animationFiles,
                       SvgFile const& generalSvgFile) const;
    QJsonObject createJsonObject(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                 SvgFile const& generalSvgFile) const;
    void insertRectPosition(QJsonObject& object, RectPosition const& rect) const;
    void insertAnimationType(QJsonObject& object, AnimationType type) const;
    void insertTitle(QJsonObject& object, QString const& key, Title const& title) const;
    void insertTextScrolling(QJsonObject& object, TextScrolling scrolling) const;
    void insertFontStyle(QJsonObject& object, QFont::Style style) const;
    void insertFontWeight(QJsonObject& object, int weight) const;
    void insertTextAlign(QJsonObject& object, TextAlign align) const;
};

} // namespace core::video::lower_third
