#pragma once

// Overlay objects as the tests build them: texts that fill their rectangle with one opaque colour, and a title
// model and blur areas that the engine does not have yet, reduced to what the adapters ask of them.

#include "libcore/video/blur/i_blur.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/text/text.h"
#include "libcore/video/titles/i_lower_third_model.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSharedPointer>

namespace objects_test {

// An enabled text whose background is the given opaque colour over rect, with no text to draw.
inline QSharedPointer<core::video::TextObjectItem> filledText(QRectF const& rect, QColor const& color)
{
    auto text = QSharedPointer<core::video::text::Text>::create(rect.topLeft());
    text->setRect(rect);
    text->setBackgroundColor(color);
    return QSharedPointer<core::video::TextObjectItem>::create(text);
}

inline QImage blackFrame(int width = 160, int height = 90)
{
    QImage frame(width, height, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::black);
    return frame;
}

// Blur areas that only count how often they were cleared.
class CountedBlur : public core::video::blur::IBlur
{
public:
    void clear() override { ++clears; }
    int clears = 0;
};

// A title model holding a fixed list of user titles; it records what the adapter asked it to do.
class ListedTitles : public core::video::lower_third::ILowerThirdModel
{
public:
    explicit ListedTitles(std::list<core::video::lower_third::MetaInfo> titles) : m_titles(std::move(titles)) {}

    void load(int id) override { loadedId = id; }
    bool save(bool) override { return true; }
    int ID() const override { return 7; }
    std::list<core::video::lower_third::MetaInfo> getUserCreatedLowerThirds() const override { return m_titles; }
    int getNumberOfUserCreatedLowerThirds() const override { return int(m_titles.size()); }
    void activateUserLowerThird(int id) override { activated.append(id); }
    void deactivateUserLowerThird() override { ++deactivations; }
    void drawLowerThird(QImage*) override { ++draws; }
    void drawForUser(QPainter*, QRectF const&) const override {}
    bool isFocused() const override { return false; }
    void setSelect(bool) override {}
    bool isVisibleUserCreatedLowerThirds() const override { return !m_titles.empty() && m_titles.front().visible; }

    // The rest of the model's operations: the adapter never calls them.
    void init() override {}
    core::video::lower_third::MetaInfo getUserLowerThird(int) const override { return {}; }
    core::video::lower_third::MetaInfo getVzlt2MetaInfo(QString const&) const override { return {}; }
    void initBeforeShowing() override {}
    core::video::lower_third::MetaInfo createNewLowerThird() override { return {}; }
    void removeLowerThird(int) override {}
    void removeAllUserCreatedLowerThirds() override {}
    std::list<core::video::lower_third::TitleThumbnail> getUniqueThumbnails() const override { return {}; }
    std::list<core::video::lower_third::TitleThumbnail> const& getAllThumbnails() const override
    {
        return m_thumbnails;
    }
    core::video::lower_third::TitleThumbnail getThumbnail(QString const&) const override { return {}; }
    void activateUserLowerThirdOnEnableLiveMode(bool) override {}
    core::video::lower_third::MetaInfo changeUserLowerThirdView(int, QString const&, bool) override { return {}; }
    void changeTitleUserLowerThird(int, core::video::lower_third::Title const&) override {}
    void changeSubtitleUserLowerThird(int, core::video::lower_third::Title const&) override {}
    void changeUserLowerThirdAnimationType(int, core::video::lower_third::AnimationType) override {}
    void changeAutoTurnOffAfterSec(int, int) override {}
    void changeSavedTitleName(QString const&, QString const&) override {}
    core::video::lower_third::MetaInfo duplicateUserLowerThird(int) override { return {}; }
    void saveUserLowerThird(int, QString const&) override {}
    void importLowerThird(int, QString const&) override {}
    void importLowerThird(int, QByteArray const&, QString const&) override {}
    bool exportLowerThird(int, QString const&) const override { return false; }
    void deleteSavedLowerThird(QString const&) override {}
    void changeUserLowerThirdName(int, QString const&) override {}
    core::video::mouse::Handler* getMouseHandler() override { return nullptr; }
    void showHideNextLowerThird() override {}
    QString addNewLowerThirdTheme(QString const&) override { return {}; }
    QString addNewLowerThirdTheme(QByteArray const&, QString const&) override { return {}; }

    QVector<int> activated;
    int deactivations = 0;
    int draws = 0;
    int loadedId = -2;

private:
    std::list<core::video::lower_third::MetaInfo> m_titles;
    std::list<core::video::lower_third::TitleThumbnail> m_thumbnails;
};

} // namespace objects_test
