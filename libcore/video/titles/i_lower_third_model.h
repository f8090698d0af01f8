#pragma once

#include "libcore/video/titles/i_title_files_manager.h"
#include "libcore/video/titles/records.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <list>

class QImage;
class QPainter;
class QRectF;

namespace core::video::mouse {
class Handler;
}

namespace core::video::lower_third {

// The animated titles of one box as the titles panel, the hotkeys and the box's title object see them: the titles
// the user made, which one is on air, their packages, and the drawing of the title on air. Ids are title ids;
// -1 means no title. Everything but drawLowerThird runs on the user-interface thread.
class ILowerThirdModel : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void init() = 0;
    virtual int ID() const = 0;
    virtual void load(int id) = 0;
    virtual bool save(bool full) = 0;

    virtual std::list<MetaInfo> getUserCreatedLowerThirds() const = 0;
    // An empty MetaInfo when no title has the id.
    virtual MetaInfo getUserLowerThird(int id) const = 0;
    virtual MetaInfo getVzlt2MetaInfo(QString const& vzlt2FilePath) const = 0;
    virtual int getNumberOfUserCreatedLowerThirds() const = 0;
    // Gives a box without titles its first one.
    virtual void initBeforeShowing() = 0;
    // The new title, or an empty MetaInfo when no package is loaded.
    virtual MetaInfo createNewLowerThird() = 0;
    virtual void removeLowerThird(int id) = 0;
    virtual void removeAllUserCreatedLowerThirds() = 0;
    virtual std::list<TitleThumbnail> getUniqueThumbnails() const = 0;
    virtual std::list<TitleThumbnail> const& getAllThumbnails() const = 0;
    virtual TitleThumbnail getThumbnail(QString const& vzlt2FilePath) const = 0;
    virtual void activateUserLowerThirdOnEnableLiveMode(bool on) = 0;
    virtual void activateUserLowerThird(int id) = 0;
    virtual void deactivateUserLowerThird() = 0;
    // The title after it took the package's look (all of it with `reset`), or an empty MetaInfo.
    virtual MetaInfo changeUserLowerThirdView(int id, QString const& vzlt2FilePath, bool reset) = 0;
    virtual void changeTitleUserLowerThird(int id, Title const& title) = 0;
    virtual void changeSubtitleUserLowerThird(int id, Title const& subtitle) = 0;
    virtual void changeUserLowerThirdAnimationType(int id, AnimationType type) = 0;
    virtual void changeAutoTurnOffAfterSec(int id, int seconds) = 0;
    virtual void changeSavedTitleName(QString const& vzlt2FilePath, QString const& newName) = 0;
    // The copy, or an empty MetaInfo when no title has the id.
    virtual MetaInfo duplicateUserLowerThird(int id) = 0;
    virtual void saveUserLowerThird(int id, QString const& name) = 0;
    virtual void importLowerThird(int id, QString const& sourceFilePath) = 0;
    virtual void importLowerThird(int id, QByteArray const& data, QString const& name) = 0;
    virtual bool exportLowerThird(int id, QString const& targetFilePath) const = 0;
    virtual void deleteSavedLowerThird(QString const& vzlt2FilePath) = 0;
    virtual void changeUserLowerThirdName(int id, QString const& name) = 0;
    // Null before init().
    virtual mouse::Handler* getMouseHandler() = 0;

    // Draws the title on air into the box's frame (video thread).
    virtual void drawLowerThird(QImage* image) = 0;
    // The selection frame of the title on air on the preview.
    virtual void drawForUser(QPainter* painter, QRectF const& previewRect) const = 0;
    virtual bool isFocused() const = 0;
    virtual void setSelect(bool selected) = 0;
    // Steps through the titles: none shown, the first, ..., the last, none shown.
    virtual void showHideNextLowerThird() = 0;
    // The path of the new user package, or an empty string.
    virtual QString addNewLowerThirdTheme(QString const& sourceFilePath) = 0;
    virtual QString addNewLowerThirdTheme(QByteArray const& data, QString const& name) = 0;
    virtual bool isVisibleUserCreatedLowerThirds() const = 0;

signals:
    void userLowerThirdChanged(int id);
    void userLowerThirdAdded(int id);
    void userLowerThirdRemoved(int id);
    void userLowerThirdActivated(int id);
    void userLowerThirdDeactivated(int id);
    void userLowerThirdsVisibleChanged();
};

} // namespace core::video::lower_third
