/*
 * Reads and edits the titles of a lower third object, given its object id, and hands the results
 * out as plain facade values. Each call finds the object and its model afresh, so no model pointer
 * is kept between calls. Calls that name a title go through modelHolding first, and a missing
 * object, model or title comes back as false, -1, an empty value or nullopt. The edits emit
 * nothing themselves: the model's own signals, connected once in watchTitles, tell listeners what
 * changed.
 */
#include "core/facade/objects.h"
#include "core/facade/objects_effects_p.h"
#include "core/facade/objects_titles_p.h"

#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/titles/i_lower_third_model.h"

#include <algorithm>
#include <vector>

namespace core::facade {

namespace {

namespace lt = core::video::lower_third;
using core::video::IObjectItem;
using Model = std::shared_ptr<lt::ILowerThirdModel>;

// A null object gives a null model as well, since dynamic_cast of a null pointer yields null. The
// returned shared pointer keeps the model alive while the caller works with it.
Model modelOf(QSharedPointer<IObjectItem> const& object)
{
    auto* const item = dynamic_cast<core::video::LowerThirdObjectItem*>(object.data());
    return item ? item->lowerThirdModel() : nullptr;
}

// An unknown id and an object of another kind both end as a null model, so callers cannot tell the
// two apart.
Model modelOf(Objects const& objects, int objectId)
{
    return modelOf(detail::ObjectsAccess::find(objects, objectId));
}

// The model of the object, when it holds the title.
Model modelHolding(Objects const& objects, int objectId, int titleId)
{
    Model model = modelOf(objects, objectId);
    // Negative ids are turned away before the model is asked. For the rest, the validity of the
    // returned record decides whether the title exists.
    if (!model || titleId < 0 || !model->getUserLowerThird(titleId).isValid())
        return nullptr;
    return model;
}

// Without a background in the artwork the line shows a transparent one, whatever colour the model
// stores. The stored colour is left alone, and setTitleLine keeps it too.
Objects::TitleLine lineOf(lt::Title const& line, bool backgroundEditable)
{
    Objects::TitleLine made;
    made.text = line.text;
    made.font = line.font;
    made.textColor = line.textColor;
    made.backgroundEditable = backgroundEditable;
    made.backgroundColor = backgroundEditable ? line.backgroundColor : QColor(Qt::transparent);
    return made;
}

Objects::TitlePackage packageOf(lt::TitleThumbnail const& thumbnail)
{
    // The braces fill TitlePackage by position, so this order must follow the order of its fields.
    return {thumbnail.path, thumbnail.name, thumbnail.image, thumbnail.isUserData};
}

} // namespace

void detail::watchTitles(Objects& objects, int objectId, QSharedPointer<IObjectItem> const& object,
                         core::video::box::ICollection* boxes)
{
    Model const model = modelOf(object);
    if (!model)
        return;
    // Queued, as the facade's reports are; nothing once the object has left its scene.
    auto const follow = [&objects, objectId, &model](auto signal, auto report) {
        // The slot holds the object's id and not the model: a captured shared pointer would keep
        // the model, and with it this connection, alive after the object is gone.
        QObject::connect(
            model.get(), signal, &objects,
            [&objects, objectId, report](int titleId) {
                // A signal posted just before the object is removed is delivered after it, so the
                // check has to be made here, on delivery, and not when connecting.
                if (detail::ObjectsAccess::find(objects, objectId))
                    report(objects, objectId, titleId);
            },
            Qt::QueuedConnection);
    };
    using M = lt::ILowerThirdModel;
    follow(&M::userLowerThirdChanged, [](Objects& o, int id, int title) { emit o.titleChanged(id, title); });
    follow(&M::userLowerThirdActivated, [](Objects& o, int id, int title) { emit o.titleShown(id, title); });
    follow(&M::userLowerThirdDeactivated, [](Objects& o, int id, int title) { emit o.titleHidden(id, title); });
    follow(&M::userLowerThirdAdded, [](Objects& o, int id, int title) { emit o.titleAdded(id, title); });
    follow(&M::userLowerThirdRemoved, [](Objects& o, int id, int title) { emit o.titleRemoved(id, title); });
    // The scenes' lists, for the object leaving the one that holds it; told once.
    detail::watchLeaving(objects, objectId, object, boxes, &Objects::titleObjectRemoved);
}

// The ids keep the order of the model's list. An empty list means either no titles or no titles
// model.
QList<int> Objects::titleIds(int objectId) const
{
    QList<int> ids;
    if (Model const model = modelOf(*this, objectId))
        for (lt::MetaInfo const& title : model->getUserCreatedLowerThirds())
            ids << title.id;
    return ids;
}

std::optional<Objects::TitleState> Objects::titleState(int objectId, int titleId) const
{
    Model const model = modelHolding(*this, objectId, titleId);
    if (!model)
        return std::nullopt;
    // This is a copy taken now; later edits do not reach the returned state, so a listener reads
    // it again after titleChanged.
    lt::MetaInfo const title = model->getUserLowerThird(titleId);
    TitleState state;
    state.id = title.id;
    state.name = title.name;
    state.packagePath = title.vzlt2Path;
    state.title = lineOf(title.title, title.generalSvgFile.hasTitleBackgroundColor);
    state.subtitle = lineOf(title.subtitle, title.generalSvgFile.hasSubtitleBackgroundColor);
    state.showSubtitle = title.showSubtitle;
    state.enabled = title.enabled;
    state.hasCustomAnimation = title.hasCustomAnimation;
    // The animation travels as the engine's number, the same one setTitleAnimation takes back.
    state.animation = static_cast<int>(title.animationType);
    state.hideAfterSeconds = title.autoTurnOffAfterSec;
    return state;
}

// Gives one entry per package path. The place comes from the path's first record and the content
// from its last: records A1, B, A2, where both A share a path, give A2, B.
QList<Objects::TitlePackage> Objects::titlePackages(int objectId) const
{
    QList<TitlePackage> packages;
    Model const model = modelOf(*this, objectId);
    if (!model)
        return packages;
    for (lt::TitleThumbnail const& thumbnail : model->getUniqueThumbnails()) {
        auto const same = std::find_if(packages.begin(), packages.end(),
                                       [&](TitlePackage const& known) { return known.path == thumbnail.path; });
        // A later record of a path replaces the earlier one.
        if (same != packages.end())
            *same = packageOf(thumbnail);
        else
            packages << packageOf(thumbnail);
    }
    return packages;
}

std::optional<Objects::TitlePackage> Objects::titlePackage(int objectId, QString const& packagePath) const
{
    Model const model = modelOf(*this, objectId);
    if (!model || packagePath.isEmpty())
        return std::nullopt;
    lt::TitleThumbnail const thumbnail = model->getThumbnail(packagePath);
    // A record with an empty path is how a package that was not found shows itself.
    if (thumbnail.path.isEmpty())
        return std::nullopt;
    return packageOf(thumbnail);
}

QString Objects::titlePackageName(int objectId, QString const& packagePath) const
{
    Model const model = modelOf(*this, objectId);
    if (!model || packagePath.isEmpty())
        return {};
    lt::MetaInfo const info = model->getVzlt2MetaInfo(packagePath);
    // The name counts only when the record carries a path, so an unknown package gives an empty
    // string.
    return info.vzlt2Path.isEmpty() ? QString() : info.name;
}

int Objects::addTitle(int objectId)
{
    Model const model = modelOf(*this, objectId);
    if (!model)
        return -1;
    lt::MetaInfo const made = model->createNewLowerThird();
    // -1 can stand for failure because modelHolding never accepts a negative title id.
    return made.isValid() ? made.id : -1;
}

// True means the request reached the model; titleShown tells when the title is activated.
bool Objects::showTitle(int objectId, int titleId)
{
    Model const model = modelHolding(*this, objectId, titleId);
    if (!model)
        return false;
    model->activateUserLowerThird(titleId);
    return true;
}

// Takes no title id, and returns true even when no title is showing.
bool Objects::hideTitles(int objectId)
{
    Model const model = modelOf(*this, objectId);
    if (!model)
        return false;
    model->deactivateUserLowerThird();
    return true;
}

bool Objects::showHideNextTitle(int objectId)
{
    Model const model = modelOf(*this, objectId);
    if (!model)
        return false;
    model->showHideNextLowerThird();
    return true;
}

bool Objects::setTitleLook(int objectId, int titleId, QString const& packagePath)
{
    Model const model = modelHolding(*this, objectId, titleId);
    if (!model)
        return false;
    // The model answers with the changed title, and an invalid one means the look was not applied.
    return model->changeUserLowerThirdView(titleId, packagePath, false).isValid();
}

bool Objects::importTitle(int objectId, int titleId, QString const& sourcePath)
{
    Model const model = modelHolding(*this, objectId, titleId);
    if (!model)
        return false;
    // The import's outcome is read from the title itself: true means its package path differs from
    // the one it had before the call.
    QString const before = model->getUserLowerThird(titleId).vzlt2Path;
    model->importLowerThird(titleId, sourcePath);
    return model->getUserLowerThird(titleId).vzlt2Path != before;
}

bool Objects::exportTitle(int objectId, int titleId, QString const& targetPath)
{
    Model const model = modelHolding(*this, objectId, titleId);
    return model && model->exportLowerThird(titleId, targetPath);
}

// Works on a saved package by its path, not on a title, so true says only that the object has a
// titles model.
bool Objects::removeTitlePackage(int objectId, QString const& packagePath)
{
    Model const model = modelOf(*this, objectId);
    if (!model)
        return false;
    model->deleteSavedLowerThird(packagePath);
    return true;
}

bool Objects::renameTitlePackage(int objectId, QString const& packagePath, QString const& name)
{
    Model const model = modelOf(*this, objectId);
    if (!model)
        return false;
    model->changeSavedTitleName(packagePath, name);
    return true;
}

// Changes the name of this one title; renameTitlePackage changes that of the saved package.
bool Objects::renameTitle(int objectId, int titleId, QString const& name)
{
    Model const model = modelHolding(*this, objectId, titleId);
    if (!model)
        return false;
    model->changeUserLowerThirdName(titleId, name);
    return true;
}

bool Objects::setTitleLine(int objectId, int titleId, bool subtitle, TitleLine const& line)
{
    Model const model = modelHolding(*this, objectId, titleId);
    if (!model)
        return false;
    lt::MetaInfo const title = model->getUserLowerThird(titleId);
    // Starting from the stored line keeps whatever TitleLine does not carry. The artwork's own
    // flag decides about the background, not line.backgroundEditable: the transparent colour
    // lineOf hands out is a valid QColor, and without that flag, writing a line back unchanged
    // would overwrite the stored colour.
    lt::Title changed = subtitle ? title.subtitle : title.title;
    changed.text = line.text;
    changed.font = line.font;
    changed.textColor = line.textColor;
    // A background the artwork has no room for keeps what it holds.
    if (line.backgroundColor.isValid() &&
        (subtitle ? title.generalSvgFile.hasSubtitleBackgroundColor : title.generalSvgFile.hasTitleBackgroundColor))
        changed.backgroundColor = line.backgroundColor;
    if (subtitle)
        model->changeSubtitleUserLowerThird(titleId, changed);
    else
        model->changeTitleUserLowerThird(titleId, changed);
    return true;
}

bool Objects::setTitleAnimation(int objectId, int titleId, int animation)
{
    Model const model = modelHolding(*this, objectId, titleId);
    // Valid numbers run from 0 to animationTypeCount - 1; the check comes before the cast, so no
    // other number becomes an AnimationType.
    if (!model || animation < 0 || animation >= lt::animationTypeCount)
        return false;
    model->changeUserLowerThirdAnimationType(titleId, static_cast<lt::AnimationType>(animation));
    return true;
}

bool Objects::setTitleHideAfter(int objectId, int titleId, int seconds)
{
    Model const model = modelHolding(*this, objectId, titleId);
    if (!model)
        return false;
    model->changeAutoTurnOffAfterSec(titleId, seconds);
    return true;
}

// Returns the id of the copy, or -1 when there is no such title or the model made no valid copy.
int Objects::duplicateTitle(int objectId, int titleId)
{
    Model const model = modelHolding(*this, objectId, titleId);
    if (!model)
        return -1;
    lt::MetaInfo const copy = model->duplicateUserLowerThird(titleId);
    return copy.isValid() ? copy.id : -1;
}

bool Objects::saveTitle(int objectId, int titleId, QString const& name)
{
    Model const model = modelHolding(*this, objectId, titleId);
    if (!model)
        return false;
    // As in importTitle, success is seen by the title's package path changing during the call.
    QString const before = model->getUserLowerThird(titleId).vzlt2Path;
    model->saveUserLowerThird(titleId, name);
    return model->getUserLowerThird(titleId).vzlt2Path != before;
}

bool Objects::removeTitle(int objectId, int titleId)
{
    Model const model = modelHolding(*this, objectId, titleId);
    if (!model)
        return false;
    model->removeLowerThird(titleId);
    return true;
}

} // namespace core::facade
