#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/titles/records.h"

#include <QRegularExpression>
#include <QString>
#include <QVariant>

namespace core::video::lower_third {

// One user title kept in the settings store as flat values: the title block under "title-...", the subtitle
// block under "subtitle-..." and the whole title under plain names. The general SVG and the visible flag are not
// stored; the SVG comes back from the package named by "vzlt2-path". Loading never fails: a value that is
// missing or of the wrong kind takes its default. Used on one thread at a time; the model guards its titles.
class MetaInfoSettingsObject : public AppSettingsObject
{
public:
    explicit MetaInfoSettingsObject(MetaInfo metaInfo);

    MetaInfo const& getMetaInfo() const;
    MetaInfo& getMetaInfo();

    // Takes the design of another package (its SVG, path, scrolling, subtitle flag, and the boxes, colours, fonts
    // and alignment of both blocks) and keeps what the user made: texts, the title's rectangle, name, animation,
    // id, switch-off time and the flags. Saves nothing.
    void changeMetaInfoWithoutSpecifiedFields(MetaInfo const& other);
    // Replaces the whole record but keeps its id. Saves nothing.
    void resetMetaInfo(MetaInfo const& other);

    // Each writes its group at once, trying every value; true only when every write succeeded.
    bool saveTitle();
    bool saveSubtitle();
    bool saveCommonMetaInfo();

    bool isValid() const;

    bool saveToSettings(bool full) override;
    void loadFromSettings() override;

private:
    bool saveBlock(QString const& prefix, Title const& block);
    void loadBlock(QString const& prefix, Title& block);

    void trySetColor(QVariant const& value, QColor& color) const;
    void trySetFontFamily(QVariant const& value, QFont& font) const;
    void trySetFontStyle(QVariant const& value, QFont& font) const;
    void trySetFontWeight(QVariant const& value, QFont& font) const;
    void trySetTextAlign(QVariant const& value, TextAlign& align) const;
    void trySetAnimationType(QVariant const& value, AnimationType& type) const;
    void trySetTextScrolling(QVariant const& value, TextScrolling& scrolling) const;

    MetaInfo m_metaInfo;
    QRegularExpression m_colorExpression;
};

} // namespace core::video::lower_third
