#include "libcore/video/titles/lower_third_model.h"

#include "libcore/misc/cursor.h"
#include "libcore/video/mouse/handler.h"

// Until the title packages, painters and activation are built into the library, a model holds no titles: it
// draws nothing and nothing goes on air; what it keeps is the title last switched on.
namespace core::video::lower_third {

namespace {

class IdleMouseHandler : public mouse::Handler
{
public:
    misc::CursorShape cursorShape() const override { return misc::CursorShape::Arrow; }
    bool mouseMoveEvent(QPointF const&, QFlags<Qt::KeyboardModifier>) override { return false; }
    bool mouseLeftButtonPressEvent(QPointF const&) override { return false; }
    void mouseLeftButtonReleaseEvent(QPointF const&) override {}
};

QString const lastActivatedKey = QStringLiteral("last-activated-title-id");

} // namespace

struct LowerThirdModel::Impl
{
    std::shared_ptr<ITitleFilesManager> filesManager;
    IdleMouseHandler mouseHandler;
    std::list<TitleThumbnail> noThumbnails;
    int lastActivatedTitleId = -1;
};

LowerThirdModel::LowerThirdModel(std::shared_ptr<ITitleFilesManager> filesManager, QObject* parent,
                                 std::shared_ptr<IPainterFactory>)
    : ILowerThirdModel(parent), d(std::make_unique<Impl>())
{
    d->filesManager = std::move(filesManager);
}

LowerThirdModel::~LowerThirdModel() = default;

void LowerThirdModel::init() {}
int LowerThirdModel::ID() const
{
    return AppSettingsObject::ID();
}
void LowerThirdModel::load(int id)
{
    AppSettingsObject::load(id);
}
bool LowerThirdModel::save(bool full)
{
    return AppSettingsObject::save(full);
}
std::list<MetaInfo> LowerThirdModel::getUserCreatedLowerThirds() const
{
    return {};
}
MetaInfo LowerThirdModel::getUserLowerThird(int) const
{
    return {};
}
MetaInfo LowerThirdModel::getVzlt2MetaInfo(QString const&) const
{
    return {};
}
AnimationFiles LowerThirdModel::getVzlt2AnimationSvgFiles(QString const&) const
{
    return {};
}
int LowerThirdModel::getNumberOfUserCreatedLowerThirds() const
{
    return 0;
}
int LowerThirdModel::getUserLowerThirdIdByPositionInList(int) const
{
    return -1;
}
int LowerThirdModel::getUserTitleIdOnEnableLiveMode() const
{
    return -1;
}
void LowerThirdModel::initBeforeShowing() {}
MetaInfo LowerThirdModel::createNewLowerThird()
{
    return {};
}
void LowerThirdModel::removeLowerThird(int) {}
void LowerThirdModel::removeAllUserCreatedLowerThirds() {}
std::list<TitleThumbnail> LowerThirdModel::getUniqueThumbnails() const
{
    return {};
}
std::list<TitleThumbnail> const& LowerThirdModel::getAllThumbnails() const
{
    return d->noThumbnails;
}
TitleThumbnail LowerThirdModel::getThumbnail(QString const&) const
{
    return {};
}
void LowerThirdModel::activateUserLowerThirdOnEnableLiveMode(bool) {}
void LowerThirdModel::activateUserLowerThird(int) {}
void LowerThirdModel::deactivateUserLowerThird() {}
void LowerThirdModel::changeTitleUserLowerThird(int, Title const&) {}
void LowerThirdModel::changeSubtitleUserLowerThird(int, Title const&) {}
void LowerThirdModel::changeUserLowerThirdAnimationType(int, AnimationType) {}
void LowerThirdModel::changeAutoTurnOffAfterSec(int, int) {}
MetaInfo LowerThirdModel::duplicateUserLowerThird(int)
{
    return {};
}
void LowerThirdModel::changeUserLowerThirdName(int, QString const&) {}
mouse::Handler* LowerThirdModel::getMouseHandler()
{
    return &d->mouseHandler;
}
void LowerThirdModel::drawLowerThird(QImage*) {}
void LowerThirdModel::drawForUser(QPainter*, QRectF const&) const {}
bool LowerThirdModel::isFocused() const
{
    return false;
}
void LowerThirdModel::setSelect(bool) {}
void LowerThirdModel::showHideNextLowerThird() {}
bool LowerThirdModel::isVisibleUserCreatedLowerThirds() const
{
    return false;
}
MetaInfo LowerThirdModel::changeUserLowerThirdView(int, QString const&, bool)
{
    return {};
}
void LowerThirdModel::changeSavedTitleName(QString const&, QString const&) {}
void LowerThirdModel::saveUserLowerThird(int, QString const&) {}
void LowerThirdModel::importLowerThird(int, QString const&) {}
void LowerThirdModel::importLowerThird(int, QByteArray const&, QString const&) {}
bool LowerThirdModel::exportLowerThird(int, QString const&) const
{
    return false;
}
void LowerThirdModel::deleteSavedLowerThird(QString const&) {}
QString LowerThirdModel::addNewLowerThirdTheme(QString const&)
{
    return {};
}
QString LowerThirdModel::addNewLowerThirdTheme(QByteArray const&, QString const&)
{
    return {};
}
void LowerThirdModel::setLowerThirdPainter(std::shared_ptr<IPainter>) {}
void LowerThirdModel::playBackAnimationOfActivatedPainter() {}
int LowerThirdModel::getActivatedPainterLowerThirdId() const
{
    return -1;
}
void LowerThirdModel::setActivatedUserLowerThird(int, bool) {}
void LowerThirdModel::setVisibleUserLowerThird(int, bool) {}
UserLowerThirdInfo LowerThirdModel::getPreparedUserLowerThirdInfo(int) const
{
    return {};
}
RectPosition LowerThirdModel::getLowerThirdPosition() const
{
    return {};
}
void LowerThirdModel::setLowerThirdPosition(RectPosition const&) {}
void LowerThirdModel::updateActiveUserLowerThird() {}
void LowerThirdModel::onIsRightToLeftTextEnabledChanged(bool) {}
void LowerThirdModel::onAutoTurnOnTitleOptionChanged(bool) {}
void LowerThirdModel::onDeletedTitleFile(QString const&) {}

void LowerThirdModel::loadFromSettings()
{
    d->lastActivatedTitleId = getValue(lastActivatedKey, -1).toInt();
}

bool LowerThirdModel::saveToSettings(bool full)
{
    if (!full)
        return true;
    return setValue(lastActivatedKey, d->lastActivatedTitleId);
}

} // namespace core::video::lower_third
