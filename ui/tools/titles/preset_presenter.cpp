/*
 * Keeps one title's editor in step with the Objects facade in both directions. Facade signals are
 * narrowed to this object and title, and a change makes presetChanged read the whole title again
 * and push it field by field into the view. The user's edits run the other way: each public method
 * sends a facade command, and edits to a text line pass through changeLine, which reads the line,
 * alters one field and writes it back. Both sides share just the two IDs and the facade pointer,
 * which is null without facades and then turns the commands into no-ops.
 */
#include "ui/tools/titles/preset_presenter.h"

#include "core/facade/facades.h"
#include "core/facade/objects.h"

#include <QObject>

#include <limits>
#include <optional>

namespace ui::tools::lower_third {

namespace {

using core::facade::Objects;

} // namespace

// It is a QObject so that it can be the context of the facade connections: deleting it cuts them,
// and no signal can reach a destroyed presenter.
class PresetPresenter::Impl : public QObject
{
public:
    // Neither the view nor the facade is owned. The parameters bear the members' names, so the
    // lambdas below, which capture nothing but this, have to write this->objectId to reach the
    // member.
    Impl(PresetPresenter* owner, IPresetView* view, core::facade::Facades* core, int objectId, int titleId)
        : owner(owner), view(view), objects(core ? &core->objects() : nullptr), objectId(objectId), titleId(titleId)
    {
        // Without facades there is nothing to listen to, and objects stays null for the checks in
        // the public methods.
        if (!objects)
            return;
        // The signals come for the titles of all objects. The object is checked here, the title in
        // the method called.
        connect(objects, &Objects::titleChanged, this, [this](int object, int title) {
            if (object == this->objectId)
                presetChanged(title);
        });
        connect(objects, &Objects::titleShown, this, [this](int object, int title) {
            if (object == this->objectId)
                presetActivated(title);
        });
        connect(objects, &Objects::titleHidden, this, [this](int object, int title) {
            if (object == this->objectId)
                presetDeactivated(title);
        });
        connect(objects, &Objects::titleRemoved, this, [this](int object, int title) {
            if (object == this->objectId && title == this->titleId)
                this->view->presetRemoved();
        });
        // The title goes with its object, so this ends the editor just as removing the title does.
        // Should both signals arrive, the view acts on the first one alone.
        connect(objects, &Objects::titleObjectRemoved, this, [this](int object) {
            if (object == this->objectId)
                this->view->presetRemoved();
        });
    }

    // Read afresh at each call. It is empty without facades or when the facade has no such title,
    // so callers must test it; a value also proves that objects is not null.
    std::optional<Objects::TitleState> state() const
    {
        return objects ? objects->titleState(objectId, titleId) : std::nullopt;
    }

    void presetChanged(int id)
    {
        if (id != titleId)
            return;
        // The title may already be gone when the signal is handled; the fields then stay as they
        // are.
        std::optional<Objects::TitleState> const title = state();
        if (!title)
            return;
        view->setPresetName(title->name);
        view->setTitleText(title->title.text);
        view->setTitleFont(title->title.font);
        view->setTitleColorText(title->title.textColor);
        // A background the package does not let the user edit is shown as transparent, whatever
        // colour is stored, and its button is disabled.
        view->setTitleColorBackground(title->title.backgroundEditable ? title->title.backgroundColor
                                                                      : QColor(Qt::transparent));
        view->enableTitleColorBackground(title->title.backgroundEditable);
        view->setSubtitleVisible(title->showSubtitle);
        // While the subtitle is hidden its fields are not refreshed; they are filled in the same
        // pass that shows the section again.
        if (title->showSubtitle) {
            view->setSubtitleText(title->subtitle.text);
            view->setSubtitleFont(title->subtitle.font);
            view->setSubtitleColorText(title->subtitle.textColor);
            view->setSubtitleColorBackground(title->subtitle.backgroundEditable ? title->subtitle.backgroundColor
                                                                                : QColor(Qt::transparent));
            view->enableSubtitleColorBackground(title->subtitle.backgroundEditable);
        }
        // The list of animations is built anew for the package first, then its entry is chosen.
        view->setCustomAnimationAvailable(title->hasCustomAnimation);
        // A type that is not in the list leaves the list on its first entry: Custom, for a package
        // without a custom animation, shows as "None".
        view->setAnimation(static_cast<AnimationType>(title->animation));
        // The field accepts more than maxAutoTurnOffSec on purpose. A range ending at 60 would
        // keep a longer time from ever reaching changeAutoTurnOffAfterSec, which has to see it to
        // show the error.
        view->setAutoTurnOffAfterSecRange(0, std::numeric_limits<int>::max());
        view->setAutoTurnOffAfterSec(title->hideAfterSeconds);
        // If the facade does not know the package, the title's own path is still shown, with a
        // null image.
        std::optional<Objects::TitlePackage> const package = objects->titlePackage(objectId, title->packagePath);
        view->setTheme(package ? package->path : title->packagePath, package ? package->image : QImage());
    }

    void presetActivated(int id)
    {
        if (id == titleId)
            view->setPresetEnabled(true);
    }

    void presetDeactivated(int id)
    {
        if (id == titleId)
            view->setPresetEnabled(false);
    }

    // Replaces one field of the title line or the subtitle line and sends the line back.
    template <typename Change> void changeLine(bool subtitle, Change&& change)
    {
        // The facade takes a whole line, so the line is read right before the change. The other
        // fields thus keep their latest values, and two quick edits to text and font do not undo
        // each other.
        std::optional<Objects::TitleState> const title = state();
        if (!title)
            return;
        Objects::TitleLine line = subtitle ? title->subtitle : title->title;
        change(line);
        objects->setTitleLine(objectId, titleId, subtitle, line);
    }

    PresetPresenter* const owner;
    IPresetView* const view;
    Objects* const objects;
    int const objectId;
    int const titleId;
};

PresetPresenter::PresetPresenter(IPresetView* view, core::facade::Facades* core, int objectId, int titleId)
    : d(new Impl(this, view, core, objectId, titleId))
{}

PresetPresenter::~PresetPresenter()
{
    delete d;
}

void PresetPresenter::init()
{
    // The first filling goes the same way as a later change. That way leaves out whether the title
    // is shown, so the switch is set separately below; it starts off and needs setting just for a
    // shown title.
    d->presetChanged(d->titleId);
    std::optional<Objects::TitleState> const title = d->state();
    if (title && title->enabled)
        d->view->setPresetEnabled(true);
}

void PresetPresenter::activateThemeChoice()
{
    // Keyed by path, so the themes come out sorted by path, and of two packages with the same path
    // the later one stays. Without facades the view still gets its answer, an empty map.
    QMap<QString, Thumbnail> themes;
    if (d->objects)
        for (Objects::TitlePackage const& package : d->objects->titlePackages(d->objectId))
            themes.insert(package.path, Thumbnail{package.image, package.saved, package.name});
    d->view->activatedThemeChoice(themes);
}

void PresetPresenter::activateTheme(QString const& packagePath)
{
    if (d->objects)
        d->objects->setTitleLook(d->objectId, d->titleId, packagePath);
}

void PresetPresenter::enablePreset(bool enabled)
{
    if (!d->objects)
        return;
    if (enabled)
        d->objects->showTitle(d->objectId, d->titleId);
    else
        d->objects->hideTitles(d->objectId);
}

void PresetPresenter::importTheme(QString const& sourcePath)
{
    if (d->objects)
        d->objects->importTitle(d->objectId, d->titleId, sourcePath);
}

void PresetPresenter::exportTheme(QString const& targetPath)
{
    if (d->objects)
        d->objects->exportTitle(d->objectId, d->titleId, targetPath);
}

void PresetPresenter::removeTheme(QString const& packagePath)
{
    if (d->objects)
        d->objects->removeTitlePackage(d->objectId, packagePath);
}

void PresetPresenter::changePresetName(QString const& name)
{
    if (d->objects)
        d->objects->renameTitle(d->objectId, d->titleId, name);
}

void PresetPresenter::changeTitleText(QString const& text)
{
    d->changeLine(false, [&](Objects::TitleLine& line) { line.text = text; });
}

void PresetPresenter::changeTitleFont(QFont const& font)
{
    d->changeLine(false, [&](Objects::TitleLine& line) { line.font = font; });
}

void PresetPresenter::changeTitleColorText(QColor const& color)
{
    d->changeLine(false, [&](Objects::TitleLine& line) { line.textColor = color; });
}

void PresetPresenter::changeTitleColorBackground(QColor const& color)
{
    d->changeLine(false, [&](Objects::TitleLine& line) { line.backgroundColor = color; });
}

void PresetPresenter::changeSubtitleText(QString const& text)
{
    d->changeLine(true, [&](Objects::TitleLine& line) { line.text = text; });
}

void PresetPresenter::changeSubtitleFont(QFont const& font)
{
    d->changeLine(true, [&](Objects::TitleLine& line) { line.font = font; });
}

void PresetPresenter::changeSubtitleColorText(QColor const& color)
{
    d->changeLine(true, [&](Objects::TitleLine& line) { line.textColor = color; });
}

void PresetPresenter::changeSubtitleColorBackground(QColor const& color)
{
    d->changeLine(true, [&](Objects::TitleLine& line) { line.backgroundColor = color; });
}

void PresetPresenter::changeAnimation(AnimationType const& type)
{
    if (d->objects)
        d->objects->setTitleAnimation(d->objectId, d->titleId, static_cast<int>(type));
}

void PresetPresenter::changeAutoTurnOffAfterSec(int seconds)
{
    // For 75 the field is set to 60, the error appears and 60 is stored; for 60 or less the error
    // is cleared and the value is stored unchanged.
    if (seconds > maxAutoTurnOffSec) {
        // The field shows the longest time, and the title gets that time too, so that what is shown is what holds.
        d->view->setAutoTurnOffAfterSec(maxAutoTurnOffSec);
        // Raised after the field is set: should the field report its new value, the nested call
        // with 60 takes the other branch and clears the error, which must then be put back.
        d->view->setAutoTurnOffAfterSecError(true, maxAutoTurnOffSec);
        seconds = maxAutoTurnOffSec;
    } else {
        d->view->setAutoTurnOffAfterSecError(false, maxAutoTurnOffSec);
    }
    if (d->objects)
        d->objects->setTitleHideAfter(d->objectId, d->titleId, seconds);
}

void PresetPresenter::duplicateLowerThird()
{
    if (d->objects)
        d->objects->duplicateTitle(d->objectId, d->titleId);
}

void PresetPresenter::saveLowerThird(QString const& name)
{
    if (d->objects)
        d->objects->saveTitle(d->objectId, d->titleId, name);
}

void PresetPresenter::removePreset()
{
    if (d->objects)
        d->objects->removeTitle(d->objectId, d->titleId);
}

QString PresetPresenter::getThemeName(QString const& packagePath) const
{
    return d->objects ? d->objects->titlePackageName(d->objectId, packagePath) : QString();
}

void PresetPresenter::changeThemeName(QString const& packagePath, QString const& name)
{
    if (d->objects)
        d->objects->renameTitlePackage(d->objectId, packagePath, name);
}

} // namespace ui::tools::lower_third
