/*
 * Holds the user's list of titles and decides which one is drawn over the video. An edit changes
 * the list entry under titlesLock, is stored from a copy, refreshes the painter or the queued copy
 * if the title is enabled, and is then announced by a signal. Switching on and off goes through
 * the activation manager, which hands painters back through setLowerThirdPainter; painterLock
 * guards the current one. Signals are emitted after the locks are released, so a slot may query
 * the model again. init() has to run before titles can be activated or moved with the mouse,
 * because it creates both helpers.
 */
#include "libcore/video/titles/lower_third_model.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/geometry.h"
#include "libcore/misc/read_write_lockers.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/titles/i_painter.h"
#include "libcore/video/titles/loader.h"
#include "libcore/video/titles/lower_third_model_p.h"
#include "libcore/video/titles/movement_resizing_handler.h"
#include "libcore/video/titles/painter_factory.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <optional>

namespace core::video::lower_third {

namespace {

constexpr vz::log::Channel modelLogModule = vz::log::Channel::Titles;
QString const lastActivatedKey = QStringLiteral("last-activated-title-id");
QString const titlesField = QStringLiteral("titles");

// Narrower titles cannot hold their texts.
constexpr double minimumTitleWidth = 0.2;

// A template so that a constant list yields a constant iterator and a mutable one an iterator to
// write through. Callers hold titlesLock for as long as they use the result, since adding or
// removing a title invalidates it. An unknown id gives end().
template <typename Titles> auto findTitle(Titles& titles, int id)
{
    return std::find_if(titles.begin(), titles.end(),
                        [id](MetaInfoSettingsObject const& title) { return title.getMetaInfo().id == id; });
}

QRectF viewRect(RectPosition const& rect)
{
    return QRectF(rect.x, rect.y - rect.height, rect.width, rect.height);
}

// An edited text is bounded like one read from a package, so that no paste sizes the drawing of every frame.
QString boundedText(QString text, int id)
{
    // A text of exactly maxTitleTextLength characters passes unchanged; only a longer one is cut
    // and logged. The parameter is a copy, so the caller's text stays whole.
    if (text.size() > maxTitleTextLength) {
        VZ_LOG(P7::Warning, modelLogModule) << "The text of title id = " << id << " has " << text.size()
                                            << " characters; it is cut to " << maxTitleTextLength;
        text.truncate(maxTitleTextLength);
    }
    return text;
}

// Copies only the fields a user may edit, so whatever else the stored block holds survives an edit
// built from an incomplete Title. It writes straight into the list entry, so the caller holds the
// write lock.
void takeEditedBlock(Title& stored, Title const& edited, int id)
{
    stored.textColor = edited.textColor;
    stored.backgroundColor = edited.backgroundColor;
    // Only the family: the block keeps the style and weight of its design.
    stored.font.setFamily(edited.font.family());
    stored.text = boundedText(edited.text, id);
    stored.align = edited.align;
}

// Works on the given file in place, and the file's own flags tell which colours and opacities are
// to be filled in. A file without placeholders is left as it is.
void fillPlaceholders(MetaInfo const& metaInfo, SvgFile& file)
{
    if (file.hasPlaceholders())
        Loader::processSvgPlaceholders(file.hasTitleBackgroundColor, file.hasTitleBackgroundOpacity,
                                       file.hasSubtitleBackgroundColor, file.hasSubtitleBackgroundOpacity, metaInfo,
                                       file);
}

bool autoTurnOnTitle()
{
    return settings::globalSettings()->video()->autoTurnOnTitle();
}

} // namespace

// Writes one group of a title's settings, working on a copy so that titlesLock is not held during
// the store. Call it without that lock: it takes the write lock itself when the copy gets its
// first settings object.
bool LowerThirdModel::Impl::storeTitle(MetaInfoSettingsObject& copy, Groups groups)
{
    // A negative object ID means that the title has no settings object yet. This has to be read
    // before saving, because saving may assign one.
    bool const wasBound = copy.ID() >= 0;
    bool stored = false;
    switch (groups) {
    case Groups::Title:
        stored = copy.saveTitle();
        break;
    case Groups::Subtitle:
        stored = copy.saveSubtitle();
        break;
    case Groups::Common:
        stored = copy.saveCommonMetaInfo();
        break;
    case Groups::All:
        stored = copy.save(true);
        break;
    case Groups::Binding:
        stored = copy.save(false);
        break;
    }
    // The ID was given to the copy only. Without passing it on, the list entry would still count
    // as unbound at its next save.
    if (!wasBound && copy.ID() >= 0) {
        misc::WriteLocker const locker(titlesLock);
        // The entry is looked up again by title id, because the list may have changed since the
        // copy was made. An entry that is gone or already has an object is left alone.
        auto const listed = findTitle(titles, copy.getMetaInfo().id);
        if (listed != titles.end() && listed->ID() < 0)
            listed->setID(copy.ID());
    }
    // A failure is logged and returned but not rolled back: the list keeps the edited value in
    // memory.
    if (!stored)
        VZ_LOG(P7::Error, modelLogModule) << "The title id = " << copy.getMetaInfo().id
                                          << " could not be stored in its settings object " << copy.ID();
    return stored;
}

// What the helpers hold of their model. Holding the model itself would keep it alive for ever (it owns them);
// this link lets go of it, and a call that reaches the link after the model is gone (a timer or a queued exit
// report before the helper's own deferred deletion) does nothing.
class ModelLink final : public IActivationModel, public IMovementResizingModel
{
public:
    explicit ModelLink(std::weak_ptr<LowerThirdModel> model) : m_model(std::move(model)) {}

    void setLowerThirdPainter(std::shared_ptr<IPainter> painter) override
    {
        // lock() also keeps the model alive until the forwarded call returns, even if its last
        // other owner lets go meanwhile.
        if (auto const model = m_model.lock())
            model->setLowerThirdPainter(std::move(painter));
    }
    void playBackAnimationOfActivatedPainter() override
    {
        if (auto const model = m_model.lock())
            model->playBackAnimationOfActivatedPainter();
    }
    int getActivatedPainterLowerThirdId() const override
    {
        auto const model = m_model.lock();
        // -1 is also what the model reports when no title is drawn, so a helper needs no separate
        // case for a model that is gone.
        return model ? model->getActivatedPainterLowerThirdId() : -1;
    }
    void setActivatedUserLowerThird(int id, bool activated) override
    {
        if (auto const model = m_model.lock())
            model->setActivatedUserLowerThird(id, activated);
    }
    void setVisibleUserLowerThird(int id, bool visible) override
    {
        if (auto const model = m_model.lock())
            model->setVisibleUserLowerThird(id, visible);
    }
    UserLowerThirdInfo getPreparedUserLowerThirdInfo(int id) const override
    {
        auto const model = m_model.lock();
        return model ? model->getPreparedUserLowerThirdInfo(id) : UserLowerThirdInfo();
    }
    void deactivateUserLowerThird() override
    {
        if (auto const model = m_model.lock())
            model->deactivateUserLowerThird();
    }
    RectPosition getLowerThirdPosition() const override
    {
        auto const model = m_model.lock();
        return model ? model->getLowerThirdPosition() : RectPosition();
    }
    void setLowerThirdPosition(RectPosition const& rect) override
    {
        if (auto const model = m_model.lock())
            model->setLowerThirdPosition(rect);
    }

private:
    std::weak_ptr<LowerThirdModel> m_model;
};

// Only stores the collaborators and connects signals. The helpers need a weak pointer to the
// model, and shared_from_this() does not work inside a constructor, so they are left to init().
LowerThirdModel::LowerThirdModel(std::shared_ptr<ITitleFilesManager> filesManager, QObject* parent,
                                 std::shared_ptr<IPainterFactory> painterFactory, ActivationTimerFactory makeTimer)
    : ILowerThirdModel(parent), d(std::make_unique<Impl>())
{
    d->filesManager = std::move(filesManager);
    d->injectedPainterFactory = std::move(painterFactory);
    d->activationTimerFactory = std::move(makeTimer);

    settings::Settings* const settings = settings::globalSettings();
    connect(settings->general(), &settings::General::isRightToLeftTextEnabledChanged, this,
            &LowerThirdModel::onIsRightToLeftTextEnabledChanged);
    connect(settings->video(), &settings::Video::autoTurnOnTitleOptionChanged, this,
            &LowerThirdModel::onAutoTurnOnTitleOptionChanged);
    // The queued connection runs the slot from the event loop, after the files manager has
    // finished the call that emitted the signal. The model also works without a files manager, so
    // the pointer is checked here and at its other uses.
    if (d->filesManager)
        connect(d->filesManager.get(), &ITitleFilesManager::deletedTitleFile, this,
                &LowerThirdModel::onDeletedTitleFile, Qt::QueuedConnection);
}

// Defined here, where Impl is a complete type, as the deletion of d requires.
LowerThirdModel::~LowerThirdModel() = default;

void LowerThirdModel::init()
{
    // Throws std::bad_weak_ptr for a model that no std::shared_ptr owns.
    std::shared_ptr<LowerThirdModel> const self = shared_from_this();
    // The activation manager doubles as the mark of a finished init(). A second call changes
    // nothing, so a running title and its timers are not replaced.
    if (d->activationManager) {
        VZ_LOG(P7::Warning, modelLogModule) << "The title model " << ID() << " was initialized twice";
        return;
    }
    auto const link = std::make_shared<ModelLink>(self);

    std::shared_ptr<IPainterFactory> const factory =
        d->injectedPainterFactory ? d->injectedPainterFactory : std::make_shared<PainterFactory>();
    {
        misc::WriteLocker const locker(d->painterLock);
        // The null painter stands in until a title comes on air. It reports id -1, which the rest
        // of the model reads as "nothing shown".
        d->painter = factory->createNullPainter();
    }
    bool const rtl = d->filesManager && d->filesManager->isRtlEnabled();
    // deleteLater() postpones the deletion to the event loop, so a manager that is still on the
    // call stack is not destroyed in the middle of its own method.
    d->activationManager = std::shared_ptr<ActivationDeactivationManager>(
        new ActivationDeactivationManager(link, factory, rtl, d->activationTimerFactory),
        [](ActivationDeactivationManager* manager) { manager->deleteLater(); });
    // Created together with the activation manager, so code that has checked the manager may use
    // the mouse handler without another check.
    d->mouseHandler = std::shared_ptr<MovementResizingHandler>(
        new MovementResizingHandler(link), [](MovementResizingHandler* handler) { handler->deleteLater(); });
}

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

// ---- Queries ---------------------------------------------------------------------------------------------------

std::list<MetaInfo> LowerThirdModel::getUserCreatedLowerThirds() const
{
    std::list<MetaInfo> result;
    // The list is copied under the lock, so a caller can walk the result while titles are added or
    // removed.
    misc::ReadLocker const locker(d->titlesLock);
    for (MetaInfoSettingsObject const& title : d->titles)
        result.push_back(title.getMetaInfo());
    return result;
}

MetaInfo LowerThirdModel::getUserLowerThird(int id) const
{
    misc::ReadLocker const locker(d->titlesLock);
    auto const title = findTitle(d->titles, id);
    // An unknown id gives a default MetaInfo, not an error; callers test isValid() or compare the
    // id.
    return title == d->titles.end() ? MetaInfo() : title->getMetaInfo();
}

MetaInfo LowerThirdModel::getVzlt2MetaInfo(QString const& vzlt2FilePath) const
{
    return d->filesManager ? d->filesManager->getTitleFileInfo(vzlt2FilePath) : MetaInfo();
}

AnimationFiles LowerThirdModel::getVzlt2AnimationSvgFiles(QString const& vzlt2FilePath) const
{
    return d->filesManager ? d->filesManager->getTitleAnimationSvgFiles(vzlt2FilePath) : AnimationFiles();
}

int LowerThirdModel::getNumberOfUserCreatedLowerThirds() const
{
    misc::ReadLocker const locker(d->titlesLock);
    return int(d->titles.size());
}

int LowerThirdModel::getUserLowerThirdIdByPositionInList(int position) const
{
    misc::ReadLocker const locker(d->titlesLock);
    // The position is checked under the same lock as the access, because a position worked out
    // earlier may lie past the end once a title has been removed.
    if (position < 0 || position >= int(d->titles.size()))
        return -1;
    return d->titles[size_t(position)].getMetaInfo().id;
}

int LowerThirdModel::getUserTitleIdOnEnableLiveMode() const
{
    misc::ReadLocker const locker(d->titlesLock);
    // Live mode may switch a title on by itself only if there is no choice to make: one title
    // gives its id, while none or several give -1.
    return d->titles.size() == 1 ? d->titles.front().getMetaInfo().id : -1;
}

bool LowerThirdModel::isVisibleUserCreatedLowerThirds() const
{
    misc::ReadLocker const locker(d->titlesLock);
    return std::any_of(d->titles.begin(), d->titles.end(),
                       [](MetaInfoSettingsObject const& title) { return title.getMetaInfo().visible; });
}

std::list<TitleThumbnail> LowerThirdModel::getUniqueThumbnails() const
{
    return d->filesManager ? d->filesManager->getUniqueThumbnails() : std::list<TitleThumbnail>();
}

std::list<TitleThumbnail> const& LowerThirdModel::getAllThumbnails() const
{
    // The function returns a reference, so the empty list for a model without a files manager has
    // to outlive the call.
    static std::list<TitleThumbnail> const none;
    return d->filesManager ? d->filesManager->getAllThumbnails() : none;
}

TitleThumbnail LowerThirdModel::getThumbnail(QString const& vzlt2FilePath) const
{
    for (TitleThumbnail const& thumbnail : getAllThumbnails()) {
        if (thumbnail.path == vzlt2FilePath)
            return thumbnail;
    }
    return {};
}

int LowerThirdModel::getActivatedPainterLowerThirdId() const
{
    misc::ReadLocker const locker(d->painterLock);
    return d->painter ? d->painter->getLowerThirdId() : -1;
}

RectPosition LowerThirdModel::getLowerThirdPosition() const
{
    misc::ReadLocker const locker(d->painterLock);
    return d->painter ? d->painter->getLowerThirdRectPosition() : RectPosition();
}

// Null before init(). The model keeps ownership, so the caller must not delete the handler.
mouse::Handler* LowerThirdModel::getMouseHandler()
{
    return d->mouseHandler.get();
}

bool LowerThirdModel::isFocused() const
{
    return d->mouseHandler && d->mouseHandler->isFocused();
}

void LowerThirdModel::setSelect(bool selected)
{
    if (d->mouseHandler)
        d->mouseHandler->setSelect(selected);
}

// ---- The list of titles ----------------------------------------------------------------------------------------

int LowerThirdModel::nextFreeIdentifier()
{
    // With an empty list the largest id stays -1 and the next one up is 0, so an issued id is
    // never the -1 that stands for "no title".
    int largest = -1;
    {
        misc::ReadLocker const locker(d->titlesLock);
        for (MetaInfoSettingsObject const& title : d->titles)
            largest = std::max(largest, title.getMetaInfo().id);
    }
    d->lastIssuedId = d->lastIssuedId > largest ? d->lastIssuedId : largest + 1;
    return d->lastIssuedId;
}

// Takes the highest number in use and adds one, without filling gaps: "Title 2", "Title 5" and
// "News" give "Title 6". With no numbered name the result is "Title 1". The prefix is translated,
// so names made under another language with a different prefix are not counted.
QString LowerThirdModel::nextFreeName() const
{
    QString const prefix = QCoreApplication::translate("Mix", "Title") + QLatin1Char(' ');
    int number = 1;
    bool found = false;
    {
        misc::ReadLocker const locker(d->titlesLock);
        for (MetaInfoSettingsObject const& title : d->titles) {
            QString const& name = title.getMetaInfo().name;
            if (!name.startsWith(prefix))
                continue;
            bool ok = false;
            // Names such as "Title abc" fail the conversion and are passed over. Values below 1
            // are passed over too, so "Title 0" alone still leads to "Title 1".
            int const value = name.mid(prefix.size()).toInt(&ok, 10);
            if (ok && value >= number) {
                number = value;
                found = true;
            }
        }
    }
    return prefix + QString::number(found ? number + 1 : number);
}

void LowerThirdModel::initBeforeShowing()
{
    if (getNumberOfUserCreatedLowerThirds() == 0)
        createNewLowerThird();
}

MetaInfo LowerThirdModel::createNewLowerThird()
{
    MetaInfo const package = d->filesManager ? d->filesManager->getInfoForNewTitle() : MetaInfo();
    // Without a files manager or a usable package nothing is added, and the caller gets an invalid
    // MetaInfo.
    if (!package.isValid())
        return {};
    return createNewLowerThirdByMetaInfo(package);
}

// Serves both new titles and duplicates. The id and the name are replaced, and both state flags
// are cleared, so a copy of a title that is on air starts switched off.
MetaInfo LowerThirdModel::createNewLowerThirdByMetaInfo(MetaInfo const& metaInfo)
{
    MetaInfo copy = metaInfo;
    copy.id = nextFreeIdentifier();
    copy.enabled = false;
    copy.visible = false;
    copy.name = nextFreeName();
    MetaInfoSettingsObject title(copy);
    // The title is saved before it joins the list, so the entry already carries its settings
    // object when save(false) below writes the list. If this save fails, the title is still added
    // and usable in memory.
    if (!title.save(true))
        VZ_LOG(P7::Error, modelLogModule) << "The new title id = " << copy.id << " could not be stored";
    {
        misc::WriteLocker const locker(d->titlesLock);
        d->titles.push_back(std::move(title));
    }
    save(false);
    emit userLowerThirdAdded(copy.id);
    return copy;
}

MetaInfo LowerThirdModel::duplicateUserLowerThird(int id)
{
    MetaInfo const original = getUserLowerThird(id);
    // A missing title comes back as a default MetaInfo. Comparing the ids catches that, and the
    // test for -1 covers a default whose own id equals the one asked for.
    if (original.id != id || id == -1)
        return {};
    return createNewLowerThirdByMetaInfo(original);
}

// The title is first taken off the painter or out of the queue and only then erased, so the
// manager can still ask for its data while it is being switched off.
void LowerThirdModel::removeLowerThird(int id)
{
    if (id == d->lastActivatedTitleId)
        d->lastActivatedTitleId = -1;
    if (d->activationManager) {
        if (getActivatedPainterLowerThirdId() == id) {
            d->activationManager->deactivateLowerThirdBeforeRemove(id);
            d->mouseHandler->clear();
        } else {
            // A title still waiting for another's exit must not come on air after it is gone.
            d->activationManager->removeFromQueueIfActivating(id);
        }
    }
    bool erased = false;
    {
        misc::WriteLocker const locker(d->titlesLock);
        auto const title = findTitle(d->titles, id);
        if (title != d->titles.end()) {
            d->titles.erase(title);
            erased = true;
        }
    }
    // For an id that is not in the list nothing is saved and no signal is sent.
    if (!erased)
        return;
    save(false);
    emit userLowerThirdRemoved(id);
}

void LowerThirdModel::removeAllUserCreatedLowerThirds()
{
    // Loops over a copy, because removeLowerThird() erases from the real list and would invalidate
    // an iterator into it.
    for (MetaInfo const& title : getUserCreatedLowerThirds())
        removeLowerThird(title.id);
}

// ---- Editing ---------------------------------------------------------------------------------------------------

void LowerThirdModel::changeTitleUserLowerThird(int id, Title const& title)
{
    // The pattern of the edit methods: change the entry under the write lock, copy it, then store
    // and announce the copy with the lock released. The optional is empty only on the early
    // return, so dereferencing it below is valid.
    std::optional<MetaInfoSettingsObject> edited;
    {
        misc::WriteLocker const locker(d->titlesLock);
        auto const stored = findTitle(d->titles, id);
        if (stored == d->titles.end())
            return;
        takeEditedBlock(stored->getMetaInfo().title, title, id);
        edited = *stored;
    }
    d->storeTitle(*edited, Impl::Groups::Title);
    // The painter is refreshed before the signal, so a listener that redraws on the signal gets
    // the new look.
    updateActivatedUserLowerThird(id);
    emit userLowerThirdChanged(id);
}

void LowerThirdModel::changeSubtitleUserLowerThird(int id, Title const& subtitle)
{
    std::optional<MetaInfoSettingsObject> edited;
    {
        misc::WriteLocker const locker(d->titlesLock);
        auto const stored = findTitle(d->titles, id);
        if (stored == d->titles.end())
            return;
        takeEditedBlock(stored->getMetaInfo().subtitle, subtitle, id);
        edited = *stored;
    }
    d->storeTitle(*edited, Impl::Groups::Subtitle);
    updateActivatedUserLowerThird(id);
    emit userLowerThirdChanged(id);
}

void LowerThirdModel::changeUserLowerThirdAnimationType(int id, AnimationType type)
{
    std::optional<MetaInfoSettingsObject> edited;
    {
        misc::WriteLocker const locker(d->titlesLock);
        auto const stored = findTitle(d->titles, id);
        // Choosing the current type again ends here, with nothing stored and no painter touched.
        if (stored == d->titles.end() || stored->getMetaInfo().animationType == type)
            return;
        stored->getMetaInfo().animationType = type;
        edited = *stored;
    }
    d->storeTitle(*edited, Impl::Groups::Common);
    updateActivatedUserLowerThird(id);
    emit userLowerThirdChanged(id);
}

void LowerThirdModel::changeUserLowerThirdName(int id, QString const& name)
{
    std::optional<MetaInfoSettingsObject> edited;
    {
        misc::WriteLocker const locker(d->titlesLock);
        auto const stored = findTitle(d->titles, id);
        if (stored == d->titles.end())
            return;
        stored->getMetaInfo().name = name;
        edited = *stored;
    }
    d->storeTitle(*edited, Impl::Groups::Common);
    updateActivatedUserLowerThird(id);
    emit userLowerThirdChanged(id);
}

void LowerThirdModel::changeAutoTurnOffAfterSec(int id, int seconds)
{
    std::optional<MetaInfoSettingsObject> edited;
    {
        misc::WriteLocker const locker(d->titlesLock);
        auto const stored = findTitle(d->titles, id);
        if (stored == d->titles.end() || stored->getMetaInfo().autoTurnOffAfterSec == seconds)
            return;
        stored->getMetaInfo().autoTurnOffAfterSec = seconds;
        edited = *stored;
    }
    d->storeTitle(*edited, Impl::Groups::Common);
    // The delay does not alter the picture, so the manager is told directly and the painter is not
    // refreshed.
    if (d->activationManager)
        d->activationManager->changeAutoTurnOffAfterSec(id, seconds);
    emit userLowerThirdChanged(id);
}

// Builds what a painter needs: the title's data plus the package's drawings with this title's
// values filled in. It takes titlesLock through getUserLowerThird(), so it must not be called with
// the write lock held. An unknown id gives an empty result.
UserLowerThirdInfo LowerThirdModel::prepareUserLowerThirdInfo(int id) const
{
    UserLowerThirdInfo info;
    MetaInfo const title = getUserLowerThird(id);
    if (!title.isValid())
        return info;
    info.metaInfo = title;
    info.animationFiles = getVzlt2AnimationSvgFiles(title.vzlt2Path);
    for (AnimationFile& file : info.animationFiles)
        fillPlaceholders(title, file);
    MetaInfo const package = getVzlt2MetaInfo(title.vzlt2Path);
    // A title whose package is not loaded keeps the picture it has rather than losing it.
    if (package.isValid()) {
        // Starts from the package's own drawing, because fillPlaceholders() can put the current
        // colours only into a file that still has its placeholders.
        info.metaInfo.generalSvgFile = package.generalSvgFile;
        fillPlaceholders(title, info.metaInfo.generalSvgFile);
    }
    return info;
}

UserLowerThirdInfo LowerThirdModel::getPreparedUserLowerThirdInfo(int id) const
{
    return prepareUserLowerThirdInfo(id);
}

void LowerThirdModel::updateActivatedUserLowerThird(int id)
{
    MetaInfo const title = getUserLowerThird(id);
    // A title that is switched off has neither a painter nor a queued copy to refresh. It is
    // prepared afresh when it is activated.
    if (!title.isValid() || !title.enabled)
        return;
    UserLowerThirdInfo const prepared = prepareUserLowerThirdInfo(id);
    {
        misc::WriteLocker const locker(d->titlesLock);
        // The entry is searched for again, because no lock was held during the preparation and the
        // title may have been removed since.
        auto const stored = findTitle(d->titles, id);
        if (stored != d->titles.end())
            stored->changeMetaInfoWithoutSpecifiedFields(prepared.metaInfo);
    }
    // A title switched on but still waiting for another's exit comes on air from its queued copy, which takes the
    // edit; the painter of the other one is left alone.
    if (d->activationManager)
        d->activationManager->updateQueuedLowerThird(prepared);
    // Only a flag is set while the read lock is held. Replacing the painter at once would ask for
    // the write lock from inside the read lock.
    bool replacePainter = false;
    {
        misc::ReadLocker const locker(d->painterLock);
        if (!d->painter || d->painter->getLowerThirdId() != id)
            return;
        // A stored type outside the known ones is drawn by the plain painter (type 0): that painter is the right
        // one for it, and replacing it on every edit would only restart it.
        int const stored = int(prepared.metaInfo.animationType);
        int const wanted = stored >= 0 && stored < animationTypeCount ? stored : int(AnimationType::None);
        if (d->painter->getType() == wanted)
            d->painter->updateLowerThird(prepared.metaInfo, prepared.animationFiles);
        else
            replacePainter = true;
    }
    // The manager hands the new painter back through setLowerThirdPainter, which takes the painter lock.
    if (replacePainter && d->activationManager)
        d->activationManager->changeAnimationType(prepared.metaInfo, prepared.animationFiles);
}

void LowerThirdModel::updateActiveUserLowerThird()
{
    int const id = getActivatedPainterLowerThirdId();
    if (id != -1)
        updateActivatedUserLowerThird(id);
}

// ---- On air and off --------------------------------------------------------------------------------------------

void LowerThirdModel::activateUserLowerThird(int id)
{
    if (id == -1 || !d->activationManager)
        return;
    // The title before is switched off first, so the new one can wait in the manager's queue until
    // that exit has played.
    int const previous = d->activationManager->getLastActivatedLowerThirdId();
    if (previous >= 0) {
        d->activationManager->deactivateLowerThird(previous);
        emit userLowerThirdDeactivated(previous);
    }
    d->lastActivatedTitleId = id;
    // A full save is needed here, because only that one writes the last activated id.
    save(true);
    d->activationManager->activateLowerThird(id);
    emit userLowerThirdActivated(id);
}

void LowerThirdModel::deactivateUserLowerThird()
{
    if (!d->activationManager)
        return;
    // Asks for the last activated title, not the painter's, so a title still waiting in the queue
    // is the one switched off.
    int const last = d->activationManager->getLastActivatedLowerThirdId();
    if (last >= 0) {
        d->activationManager->deactivateLowerThird(last);
        emit userLowerThirdDeactivated(last);
    }
}

// Steps through the list with a pause after its end. For ids 4, 7 and 9: nothing shown gives
// position 0, title 4 gives 1, and title 9 gives -1, which the caller takes as "hide". The next
// step then starts again at 0.
int LowerThirdModel::getNextUserLowerThirdPositionInList(int shownId) const
{
    misc::ReadLocker const locker(d->titlesLock);
    if (d->titles.empty())
        return -1;
    if (shownId == -1)
        return 0;
    for (int index = int(d->titles.size()) - 1; index >= 0; --index) {
        if (d->titles[size_t(index)].getMetaInfo().id == shownId)
            return index == int(d->titles.size()) - 1 ? -1 : index + 1;
    }
    VZ_LOG(P7::Error, modelLogModule) << "Found problem with title hotkey logic. There is displayed title id "
                                      << shownId << " but there is no its description in user list";
    return -1;
}

void LowerThirdModel::showHideNextLowerThird()
{
    // A title switched on while the one before it still plays its exit is the one shown as far as the user is
    // concerned: counting from the painter's title would switch the waiting one on a second time instead of moving on.
    int shown = getActivatedPainterLowerThirdId();
    if (d->activationManager) {
        int const waiting = d->activationManager->getLastActivatedLowerThirdId();
        if (waiting != -1 && d->activationManager->isActivatingLowerThirdInQueue(waiting))
            shown = waiting;
    }
    // With 4 playing its exit and 7 waiting in a list of 4, 7 and 9, shown is 7, so the position
    // is 2 and title 9 comes next.
    int const position = getNextUserLowerThirdPositionInList(shown);
    if (position >= 0)
        activateUserLowerThird(getUserLowerThirdIdByPositionInList(position));
    else
        deactivateUserLowerThird();
}

void LowerThirdModel::activateUserLowerThirdOnEnableLiveMode(bool on)
{
    // Recorded before the early return, because onAutoTurnOnTitleOptionChanged() relies on it even
    // if the option was off when live mode changed.
    d->liveMode = on;
    if (!autoTurnOnTitle() || !d->activationManager)
        return;
    int const waiting = d->activationManager->getActivatedUserTitleIdOnEnableLiveMode();
    // When live mode ends, a title that the manager still holds for the live start is cancelled
    // first, whatever the list contains by now.
    if (!on && waiting != -1) {
        d->activationManager->deactivateTitleOnEnableLiveMode();
        emit userLowerThirdDeactivated(waiting);
    }
    int const only = getUserTitleIdOnEnableLiveMode();
    if (only == -1)
        return;
    if (!on) {
        d->activationManager->deactivateLowerThird(only);
        return;
    }
    d->lastActivatedTitleId = only;
    save(true);
    d->activationManager->activateTitleOnEnableLiveMode(only);
    emit userLowerThirdActivated(only);
}

void LowerThirdModel::onAutoTurnOnTitleOptionChanged(bool allowed)
{
    // Once the option is on, live mode decides when a title shows, so a title on air outside live
    // mode is taken off. During live mode it stays, and switching the option off changes nothing.
    if (!allowed || d->liveMode || !d->activationManager)
        return;
    int const last = d->activationManager->getLastActivatedLowerThirdId();
    if (last >= 0) {
        d->activationManager->deactivateLowerThird(last);
        emit userLowerThirdDeactivated(last);
    }
}

void LowerThirdModel::onIsRightToLeftTextEnabledChanged(bool enabled)
{
    // The manager has to know the direction too, while the painter already in use is told directly
    // below.
    if (d->activationManager)
        d->activationManager->setIsRtlEnabled(enabled);
    int id = -1;
    {
        misc::ReadLocker const locker(d->painterLock);
        if (d->painter) {
            d->painter->setIsRtlEnabled(enabled);
            id = d->painter->getLowerThirdId();
        }
    }
    // The null painter reports -1, so no change is announced when no title is drawn.
    if (id != -1)
        emit userLowerThirdChanged(id);
}

// ---- For the activation manager and the mouse handler ----------------------------------------------------------

void LowerThirdModel::setLowerThirdPainter(std::shared_ptr<IPainter> painter)
{
    std::shared_ptr<IPainter> previous;
    {
        misc::WriteLocker const locker(d->painterLock);
        // The handler lets go of the outgoing title before the swap, so it does not go on working
        // with that title's rectangle.
        if (d->mouseHandler)
            d->mouseHandler->clear();
        previous = std::exchange(d->painter, std::move(painter));
    }
    // Released outside the lock: its deleter belongs to the factory.
    previous.reset();
}

void LowerThirdModel::playBackAnimationOfActivatedPainter()
{
    misc::ReadLocker const locker(d->painterLock);
    if (d->painter)
        d->painter->playBackAnimation();
}

// Called back by the activation manager through the link. It only records the flag and stores it;
// it sends no signal and does not refresh the painter.
void LowerThirdModel::setActivatedUserLowerThird(int id, bool activated)
{
    std::optional<MetaInfoSettingsObject> edited;
    {
        misc::WriteLocker const locker(d->titlesLock);
        auto const stored = findTitle(d->titles, id);
        if (stored == d->titles.end())
            return;
        stored->getMetaInfo().enabled = activated;
        edited = *stored;
    }
    d->storeTitle(*edited, Impl::Groups::Common);
}

void LowerThirdModel::setVisibleUserLowerThird(int id, bool visible)
{
    {
        misc::WriteLocker const locker(d->titlesLock);
        auto const stored = findTitle(d->titles, id);
        if (stored == d->titles.end())
            return;
        // Changed in memory only; unlike the enabled flag, it is not stored at this point.
        stored->getMetaInfo().visible = visible;
    }
    emit userLowerThirdsVisibleChanged();
}

void LowerThirdModel::setLowerThirdPosition(RectPosition const& rect)
{
    // The rectangle belongs to the title being drawn, which may differ from the last activated one
    // while an exit is still playing.
    int const id = getActivatedPainterLowerThirdId();
    if (id == -1)
        return;
    // Written as a negation so that NaN is refused as well, since a comparison with NaN is false.
    // A width of 0.2 is accepted and 0.15 is not.
    if (!(rect.width >= minimumTitleWidth)) {
        VZ_LOG(P7::Warning, modelLogModule)
            << "Prevented attempt to set incorrect title width = " << rect.width << " title settings id = " << id;
        return;
    }
    std::optional<MetaInfoSettingsObject> edited;
    {
        misc::WriteLocker const locker(d->titlesLock);
        auto const stored = findTitle(d->titles, id);
        if (stored == d->titles.end())
            return;
        stored->getMetaInfo().rectPosition = rect;
        edited = *stored;
    }
    d->storeTitle(*edited, Impl::Groups::All);
    updateActivatedUserLowerThird(id);
    emit userLowerThirdChanged(id);
}

// ---- Drawing ---------------------------------------------------------------------------------------------------

void LowerThirdModel::drawLowerThird(QImage* image)
{
    if (!image)
        return;
    RectPosition rect;
    {
        // The read lock keeps the painter from being replaced while it draws. The rectangle is
        // taken under the same lock, so it belongs to the title just drawn.
        misc::ReadLocker const locker(d->painterLock);
        if (!d->painter)
            return;
        d->painter->drawLowerThird(image);
        rect = d->painter->getLowerThirdRectPosition();
    }
    // Updated with each drawn image, so the area that reacts to the mouse follows the title
    // through its animation.
    if (d->mouseHandler)
        d->mouseHandler->setLowerThirdViewRect(viewRect(rect));
}

// Draws only the selection frame around the title, not the title itself, and only while the
// handler is focused or selected.
void LowerThirdModel::drawForUser(QPainter* painter, QRectF const& previewRect) const
{
    if (!painter || !d->mouseHandler)
        return;
    QRectF frame;
    {
        misc::ReadLocker const locker(d->painterLock);
        bool const shown = d->mouseHandler->isFocused() || d->mouseHandler->isSelected();
        // The null painter has no rectangle to frame.
        if (!d->painter || !shown || d->painter->getLowerThirdId() == -1)
            return;
        frame = misc::relativePositionToGlobal(viewRect(d->painter->getLowerThirdRectPosition()), previewRect);
    }
    // The pen and the render hint are undone by restore(), so the caller's painter comes back as
    // it was.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(QBrush(d->selectionColor), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter->drawRects(&frame, 1);
    painter->restore();
}

// ---- Persistence -----------------------------------------------------------------------------------------------

int LowerThirdModel::loadUserCreatedLowerThirds()
{
    // The new list is built aside and swapped in at the end, so readers see either the old list or
    // the complete new one. The old entries are destroyed after the lock is released.
    std::vector<MetaInfoSettingsObject> titles;
    int activated = -1;
    for (int const objectId : getObjectsID(titlesField)) {
        if (objectId < 0)
            continue;
        MetaInfoSettingsObject title{MetaInfo()};
        title.load(objectId);
        MetaInfo& metaInfo = title.getMetaInfo();
        // An object the list names but the store does not hold (or one without a package and id) is no title:
        // kept, it would be a title without a picture whose id means "none".
        if (!metaInfo.isValid() || metaInfo.id < 0) {
            VZ_LOG(P7::Warning, modelLogModule) << "The title model " << ID() << " skips the stored title object "
                                                << objectId << ": it names no package or has no id";
            continue;
        }
        // At most one title may be enabled. If titles 3 and 5 are both stored as enabled, in that
        // order, 3 is returned and 5 is loaded as switched off.
        if (metaInfo.enabled) {
            if (activated == -1)
                activated = metaInfo.id;
            else
                metaInfo.enabled = false;
        }
        titles.push_back(std::move(title));
    }
    {
        misc::WriteLocker const locker(d->titlesLock);
        d->titles.swap(titles);
    }
    return activated;
}

void LowerThirdModel::loadFromSettings()
{
    QVariant const last = getValue(lastActivatedKey);
    bool ok = false;
    int const lastId = last.isValid() ? last.toInt(&ok) : -1;
    // A missing value and one that is not a number both end as -1, because ok is set only by a
    // successful conversion.
    d->lastActivatedTitleId = ok ? lastId : -1;

    int const activated = loadUserCreatedLowerThirds();
    // Before init() the list is loaded all the same, but there is no manager to put a title on
    // air.
    if (!d->activationManager)
        return;
    if (activated == -1) {
        // The loaded list has no enabled title, so one still on air from before the load is
        // switched off to match it.
        int const onAir = d->activationManager->getLastActivatedLowerThirdId();
        if (onAir >= 0) {
            d->activationManager->deactivateLowerThird(onAir);
            emit userLowerThirdDeactivated(onAir);
        }
        d->mouseHandler->clear();
    } else if (!autoTurnOnTitle()) {
        // Reached only with the automatic option off. With it on, an enabled title is not put on
        // air here but waits for live mode.
        d->activationManager->activateLowerThird(activated);
    }
}

bool LowerThirdModel::saveUserCreatedLowerThirds(bool full)
{
    // Works on a copy, because storeTitle() may take the write lock, which must not happen while
    // this thread holds the read lock.
    std::vector<MetaInfoSettingsObject> titles;
    {
        misc::ReadLocker const locker(d->titlesLock);
        titles = d->titles;
    }
    TransactionGuard guard;
    QVector<int> ids;
    for (MetaInfoSettingsObject& title : titles) {
        d->storeTitle(title, full ? Impl::Groups::All : Impl::Groups::Binding);
        // Read after storing, because a title saved for the first time gets its object ID there.
        // The order of the IDs is the order of the titles after the next load.
        ids.append(title.ID());
    }
    if (!setObjectsID(titlesField, ids, true))
        return false;
    return guard.commit();
}

bool LowerThirdModel::saveToSettings(bool full)
{
    bool ok = true;
    // A save that is not full writes the list and the titles' bindings but leaves the stored last
    // activated id as it was.
    if (full)
        ok = setValue(lastActivatedKey, d->lastActivatedTitleId);
    // Evaluated on its own line so that the titles are saved even if the value above could not be
    // written. The result is true only if both succeeded.
    bool const titles = saveUserCreatedLowerThirds(full);
    return ok && titles;
}

} // namespace core::video::lower_third

#include "moc_i_lower_third_model.cpp"
#include "moc_lower_third_model.cpp"
