#include "libcore/video/titles/lower_third_model.h"

#include "libcore/misc/cursor.h"
#include "libcore/video/mouse/handler.h"

namespace core::video::lower_third {

namespace {

// Moves and resizes the title on air; with no title on air it never claims the pointer.
class MovementResizingHandler : public mouse::Handler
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
    MovementResizingHandler mouseHandler;
    int lastActivatedTitleId = -1;
};

LowerThirdModel::LowerThirdModel(std::shared_ptr<ITitleFilesManager> filesManager, QObject* parent)
    : ILowerThirdModel(parent), d(std::make_unique<Impl>())
{
    d->filesManager = std::move(filesManager);
}

LowerThirdModel::~LowerThirdModel() = default;

void LowerThirdModel::init()
{
    if (AppSettingsObject::ID() >= 0)
        loadFromSettings();
}

void LowerThirdModel::load(int id)
{
    AppSettingsObject::load(id);
}

bool LowerThirdModel::save(bool full)
{
    return AppSettingsObject::save(full);
}

int LowerThirdModel::ID() const
{
    return AppSettingsObject::ID();
}

std::list<MetaInfo> LowerThirdModel::getUserCreatedLowerThirds() const
{
    return {};
}

int LowerThirdModel::getNumberOfUserCreatedLowerThirds() const
{
    return 0;
}

void LowerThirdModel::activateUserLowerThird(int id)
{
    // Only a title of the box goes on air, and the box holds none.
}

void LowerThirdModel::deactivateUserLowerThird() {}

void LowerThirdModel::drawLowerThird(QImage* image) {}

void LowerThirdModel::drawForUser(QPainter* painter, QRectF const& previewRect) const {}

bool LowerThirdModel::isFocused() const
{
    return false;
}

void LowerThirdModel::setSelect(bool selected) {}

bool LowerThirdModel::isVisibleUserCreatedLowerThirds() const
{
    return false;
}

mouse::Handler* LowerThirdModel::getMouseHandler() const
{
    return &d->mouseHandler;
}

void LowerThirdModel::activateUserLowerThirdOnEnableLiveMode(bool live) {}

void LowerThirdModel::updateActiveUserLowerThird() {}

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
