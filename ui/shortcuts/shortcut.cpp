/*
 * Holds the key sequence and global flag of each application shortcut, keeps them in the settings
 * and turns key presses into calls on registered clients. The native controller reports a sequence
 * to the manager's Impl, which finds the first shortcut using it and triggers that shortcut's
 * clients; a Shortcut object is such a client and passes the trigger on as a signal. A new
 * sequence is validated, put into the item, written, registered with the system if global, and
 * only then announced. The item map is expected to hold an entry for each known shortcut, since
 * several paths use at() on it.
 */
#include "ui/shortcuts/shortcut.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/error_queue/error.h"
#include "libcore/misc/error_queue/error_notification_queue.h"
#include "ui/common/app_settings/app_settings_object.h"
#include "ui/platform/keyboard/native_keyboard_sequence_controller.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVariant>

#include <algorithm>
#include <map>
#include <vector>

namespace ui::shortcuts {

namespace {

// Qt packs a key and its modifiers into one int: the key code takes the lower 25 bits, the
// modifiers the bits from Shift (0x02000000) up. Ctrl+1 is 0x04000031, which splits into key 0x31
// and modifiers 0x04000000.
constexpr int keyMask = 0x01FFFFFF;
constexpr unsigned modifierMask = 0xFE000000u;
constexpr int firstModifierBit = 0x02000000;

QString const keySequenceField = QStringLiteral("key_sequence");
QString const isGlobalField = QStringLiteral("is_global");

// Sequences stored before the bracket keys were read as brackets name them as braces with the same modifiers
// ("Ctrl+{" was Ctrl and the [ key): they are read back as the keys they were pressed with.
QKeySequence withBracketKeys(QKeySequence const& sequence)
{
    // An empty sequence or one of several chords passes through unchanged; only a single
    // combination is translated.
    if (sequence.count() != 1)
        return sequence;
    int const combined = sequence[0];
    int const modifiers = combined & int(Qt::KeyboardModifierMask);
    // Ctrl+{ is 0x0400007B: the modifiers 0x04000000 are kept and the key 0x7B becomes 0x5B, which
    // gives Ctrl+[.
    switch (combined & ~int(Qt::KeyboardModifierMask)) {
    case Qt::Key_BraceLeft:
        return QKeySequence(modifiers | Qt::Key_BracketLeft);
    case Qt::Key_BraceRight:
        return QKeySequence(modifiers | Qt::Key_BracketRight);
    default:
        return sequence;
    }
}

// Only the first chord is looked at. Empty gives 0, which carries no modifier and so fails the
// modifier tests below.
int firstKey(QKeySequence const& sequence)
{
    return sequence.isEmpty() ? 0 : sequence[0];
}

int modifiersOf(int key)
{
    return static_cast<int>(static_cast<unsigned>(key) & modifierMask);
}

bool isShortcut(AppShortcut shortcut)
{
    // The test relies on the shortcut IDs running from 1 upwards without gaps.
    return shortcut >= 1 && shortcut <= static_cast<int>(allAppShortcuts().size());
}

// A write the user's choice depends on: losing it silently would bring the old key back at the next start.
void reportFailedWrite(AppShortcut shortcut, QString const& field)
{
    VZ_LOG(P7::Error, vz::log::Channel::Ui)
        << "could not store " << field << " of shortcut " << static_cast<int>(shortcut);
    core::error::ErrorNotificationQueue::instance().enqueueError(std::make_shared<core::error::SQLiteError>());
}

} // namespace

// One shortcut's state in the settings: its sequence and whether it is a global hot key.
class AppShortcutItem : public ui::common::AppSettingsObject
{
public:
    // For a shortcut with tied keys, setSequence keeps only the modifiers here; effectiveSequences
    // puts the keys back.
    QKeySequence keySequence;
    bool isGlobal = false;

    // A field that is not stored leaves its member alone, so the defaults the manager puts in
    // before loading survive.
    void loadFromSettings() override
    {
        bool found = false;
        QVariant const stored = getValue(keySequenceField, QVariant(), &found);
        if (found) {
            if (stored.userType() == QMetaType::QKeySequence) {
                keySequence = stored.value<QKeySequence>();
            } else {
                // convert() changes the variant in place, hence the copy. A stored value that
                // cannot be read as a sequence leaves the shortcut empty instead of at its
                // default.
                QVariant converted = stored;
                keySequence =
                    converted.convert(QMetaType::QKeySequence) ? converted.value<QKeySequence>() : QKeySequence();
            }
            keySequence = withBracketKeys(keySequence);
        }
        found = false;
        QVariant const global = getValue(isGlobalField, QVariant(), &found);
        if (found)
            isGlobal = global.toBool();
    }

    bool saveToSettings(bool full) override
    {
        // A partial save writes no fields. An untouched shortcut therefore has no stored value,
        // and loading it falls back to whatever its default is then.
        if (!full)
            return true;
        // Both writes run before their results are combined, so a failed sequence write does not
        // skip the flag.
        bool const sequenceSaved = setValue(keySequenceField, QVariant::fromValue(keySequence));
        bool const globalSaved = setValue(isGlobalField, isGlobal);
        return sequenceSaved && globalSaved;
    }
};

// The settings object that records the ID of each shortcut's item under the shortcut's program
// name, and at the same time the controller's callback. Being a QObject lets a disabler watch it
// through a QPointer and outlive it.
class AppShortcutManager::Impl : public QObject,
                                 public ui::platform::shortcuts::IShortcutCallback,
                                 public ui::common::AppSettingsObject
{
public:
    // Edit mode lasts as long as this handle: disableGlobalShortcuts switches it on when making
    // one, and the destructor switches it off.
    class GlobalShortcutDisablerImpl : public IAppShortcutDisabler
    {
    public:
        explicit GlobalShortcutDisablerImpl(Impl* impl) : m_impl(impl) {}
        ~GlobalShortcutDisablerImpl() override
        {
            // The manager may have gone first at program exit.
            if (m_impl)
                m_impl->setEditMode(false);
        }

    private:
        QPointer<Impl> m_impl;
    };

    explicit Impl(AppShortcutManager* owner) : owner(owner)
    {
        initFromUIRoot(QStringLiteral("app_hotkeys"));
        if (!save(false))
            VZ_LOG(P7::Error, vz::log::Channel::Ui) << "could not create the shortcuts' settings objects";
        controller.registerCallback(this);
        // The controller sees native key messages only through this filter. Qt takes a native
        // event filter out by itself when it is destroyed, so the destructor has only the callback
        // to undo.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installNativeEventFilter(&controller);
    }

    ~Impl() override { controller.unregisterCallback(this); }

    // --- settings

    void loadFromSettings() override
    {
        // All entries exist before the first is loaded, because validation and matching walk the
        // whole map. Entries not reached yet are empty and match nothing.
        for (AppShortcut shortcut : allAppShortcuts())
            items[shortcut];
        for (AppShortcut shortcut : allAppShortcuts()) {
            AppShortcutItem& item = items.at(shortcut);
            // The defaults go in first, as load replaces only the values it finds; without an ID
            // they simply stand.
            item.keySequence = defaultSequenceFor(shortcut);
            item.isGlobal = defaultGlobalStateFor(shortcut);
            int const id = getObjectID(programNameOfShortcut(shortcut));
            if (id >= 0)
                item.load(id);
            if (allowedToSetSequence(shortcut, item.keySequence) != NoError) {
                VZ_LOG(P7::Warning, vz::log::Channel::Ui) << "stored sequence of " << programNameOfShortcut(shortcut)
                                                          << " is not usable; the shortcut starts empty";
                item.keySequence = QKeySequence();
            }
        }
        // Hot keys come before error states, because a state is worked out from what the
        // controller has registered.
        synchroniseGlobalHotkeys();
        updateErrorStates();
    }

    bool saveToSettings(bool full) override
    {
        core::AppSettingsObject::TransactionGuard transaction;
        bool ok = true;
        for (auto& [shortcut, item] : items) {
            // The call stands before "&& ok" so that one failure does not skip the items after it.
            // For the same reason the commit below runs before ok is looked at.
            ok = item.save(full) && ok;
            ok = setObjectID(programNameOfShortcut(shortcut), item.ID(), false) && ok;
        }
        return transaction.commit() && ok;
    }

    // --- lookups

    AppShortcutItem const* itemOf(AppShortcut shortcut, char const* what) const
    {
        // The text in what names the calling operation, so the warning tells who asked for an
        // unknown shortcut. Callers must be ready for null.
        auto const found = items.find(shortcut);
        if (found != items.end())
            return &found->second;
        VZ_LOG(P7::Warning, vz::log::Channel::Ui) << what << ": " << static_cast<int>(shortcut) << " is no shortcut";
        return nullptr;
    }

    AppShortcutItem* itemOf(AppShortcut shortcut, char const* what)
    {
        // The cast only takes off the const that the call to the other overload put on; this
        // object is not const here.
        return const_cast<AppShortcutItem*>(static_cast<Impl const*>(this)->itemOf(shortcut, what));
    }

    // Gives the combinations a shortcut really answers to. With the tied keys 1, 2 and 3 and Ctrl
    // stored, the result is Ctrl+1, Ctrl+2 and Ctrl+3, in the order of the tied keys; without tied
    // keys it is the stored sequence itself. An empty sequence gives an empty list, so a cleared
    // shortcut matches no press.
    static std::vector<QKeySequence> effectiveSequences(AppShortcut shortcut, QKeySequence const& sequence)
    {
        if (sequence.isEmpty())
            return {};
        auto const& tied = tiedKeysTo(shortcut);
        if (tied.empty())
            return {sequence};
        int const modifiers = modifiersOf(firstKey(sequence));
        std::vector<QKeySequence> result;
        result.reserve(tied.size());
        for (Qt::Key key : tied)
            result.emplace_back(modifiers | key);
        return result;
    }

    bool matches(AppShortcut shortcut, QKeySequence const& sequence) const
    {
        auto const found = items.find(shortcut);
        if (found == items.end())
            return false;
        auto const effective = effectiveSequences(shortcut, found->second.keySequence);
        return std::find(effective.begin(), effective.end(), sequence) != effective.end();
    }

    // The map is ordered by shortcut ID, so if two shortcuts hold the same keys the lower ID wins.
    AppShortcut firstMatching(QKeySequence const& sequence) const
    {
        for (auto const& entry : items)
            if (matches(entry.first, sequence))
                return entry.first;
        return no_shortcut;
    }

    bool anyMatches(QKeySequence const& sequence) const { return firstMatching(sequence) != no_shortcut; }

    // --- validation

    AppShortcutError allowedToSetSequence(AppShortcut shortcut, QKeySequence const& sequence) const
    {
        // Empty is allowed for any shortcut, as this is how one is cleared.
        if (sequence.isEmpty())
            return NoError;
        int const key = firstKey(sequence);
        // F5 alone is 0x01000034, below the lowest modifier bit, and is refused; Shift+A is
        // 0x02000041 and passes. The comparison is unsigned so that a value with the top bit set
        // does not turn negative and look unmodified.
        if (static_cast<unsigned>(key) < static_cast<unsigned>(firstModifierBit))
            return RequiresModifiers;
        // An unknown shortcut is only logged and yields NoError; setSequence then finds no item
        // either and changes nothing.
        AppShortcutItem const* item = itemOf(shortcut, "allowedToSetSequence");
        if (!item)
            return NoError;
        QKeySequence const& current = item->keySequence;
        auto const& tied = tiedKeysTo(shortcut);
        if (tied.empty()) {
            // The shortcut's own sequence has to pass before the search below, which would find
            // this very shortcut and call the keys occupied.
            if (sequence == current)
                return NoError;
            if (!controller.allowedKeySequenceToCatch(sequence))
                return KeysNotAllowed;
            if (controller.shortcutIsSystem(sequence))
                return UsedBySystem;
            return anyMatches(sequence) ? SequenceOccupied : NoError;
        }
        int const modifiers = modifiersOf(key);
        // Only modifiers count for tied keys: with Ctrl stored, Ctrl+5 is no change and is
        // accepted at once.
        if (QKeySequence(modifiers) == current)
            return NoError;
        if (!controller.allowedModifiers(sequence))
            return KeysNotAllowed;
        // Each combination has to be free, since the shortcut takes them together: if Ctrl+3 alone
        // is in use, Ctrl is refused for the whole group.
        for (Qt::Key tiedKey : tied) {
            QKeySequence const candidate(modifiers | tiedKey);
            if (controller.shortcutIsSystem(candidate))
                return UsedBySystem;
            if (anyMatches(candidate))
                return SequenceOccupied;
        }
        return NoError;
    }

    // A brace that a key recorder of Qt's gives (its name for Shift and a bracket key) is taken as that key.
    AppShortcutError setSequence(AppShortcut shortcut, QKeySequence const& given)
    {
        QKeySequence const sequence = withBracketKeys(given);
        AppShortcutError const allowed = allowedToSetSequence(shortcut, sequence);
        if (allowed != NoError)
            return allowed;
        AppShortcutItem* item = itemOf(shortcut, "setSequenceForShortcut");
        if (!item)
            return NoError;
        // Ctrl+Shift+4 given to a shortcut with tied keys is reduced to Ctrl+Shift. An empty
        // sequence is passed on as it is, since it means cleared and has no modifiers to extract.
        QKeySequence const newSequence = sequence.isEmpty() || tiedKeysTo(shortcut).empty()
                                             ? sequence
                                             : QKeySequence(modifiersOf(firstKey(sequence)));
        if (newSequence == item->keySequence)
            return NoError;
        QKeySequence const old = item->keySequence;
        item->keySequence = newSequence;
        // When the write fails, the new keys still apply until the program ends; the failure is
        // reported and the change is not rolled back.
        if (!item->setValue(keySequenceField, QVariant::fromValue(newSequence)))
            reportFailedWrite(shortcut, keySequenceField);
        if (item->isGlobal)
            synchroniseGlobalHotkeys();
        updateErrorStates();
        // The signal goes out last, so a slot that asks for the sequence or the error state gets
        // the new one.
        emit owner->shortcutSequenceChanged(shortcut, old, newSequence);
        return NoError;
    }

    AppShortcutError errorStateOf(AppShortcut shortcut) const
    {
        auto const found = items.find(shortcut);
        if (found == items.end())
            return NoError;
        AppShortcutItem const& item = found->second;
        // A shortcut that is not global, or has no keys, has nothing to register and so cannot be
        // in error.
        if (!item.isGlobal || item.keySequence.isEmpty())
            return NoError;
        return fullyRegistered(shortcut, item, controller.globalHotkeys()) ? NoError : CannotBeGlobal;
    }

    // --- global hot keys

    static bool fullyRegistered(AppShortcut shortcut, AppShortcutItem const& item, QVector<QKeySequence> registered)
    {
        // The list of registrations is a copy, so striking entries off it does not touch the
        // controller.
        for (QKeySequence const& sequence : effectiveSequences(shortcut, item.keySequence)) {
            int const at = registered.indexOf(sequence);
            if (at < 0)
                return false;
            // Each registration counts once.
            registered.remove(at);
        }
        return true;
    }

    // Registers all combinations or none. If the system refuses the third of three, the two
    // already obtained are given back, so a shortcut is not left global for only some of its tied
    // keys.
    bool registerAll(AppShortcut shortcut, AppShortcutItem const& item)
    {
        auto const effective = effectiveSequences(shortcut, item.keySequence);
        if (effective.empty())
            return false;
        std::vector<QKeySequence> done;
        for (QKeySequence const& sequence : effective) {
            if (!controller.registerGlobalHotkey(sequence)) {
                VZ_LOG(P7::Warning, vz::log::Channel::Ui)
                    << "the system refused the global hot key " << sequence.toString() << " of "
                    << programNameOfShortcut(shortcut);
                for (QKeySequence const& registered : done)
                    controller.unregisterGlobalHotkey(registered);
                return false;
            }
            done.push_back(sequence);
        }
        return true;
    }

    // Brings the system's registrations in line with the items in two passes, releasing before
    // registering. When a global shortcut moves from Ctrl+Shift+A to Ctrl+Shift+B, the first pass
    // finds no owner for the old keys and drops them, and the second asks for the new ones.
    // Shortcuts that are already fully registered are left alone.
    void synchroniseGlobalHotkeys()
    {
        for (QKeySequence const& sequence : controller.globalHotkeys()) {
            AppShortcut const owner = firstMatching(sequence);
            if (owner == no_shortcut || !items.at(owner).isGlobal)
                controller.unregisterGlobalHotkey(sequence);
        }
        for (auto const& [shortcut, item] : items)
            if (item.isGlobal && !fullyRegistered(shortcut, item, controller.globalHotkeys()))
                registerAll(shortcut, item);
    }

    // Compares each state with the last one announced, so listeners hear only of changes. The
    // cache is updated before the signal: a slot that leads back here finds the new state and does
    // not cause a second announcement.
    void updateErrorStates()
    {
        for (AppShortcut shortcut : allAppShortcuts()) {
            AppShortcutError const state = errorStateOf(shortcut);
            auto const cached = errorCache.find(shortcut);
            AppShortcutError const last = cached == errorCache.end() ? NoError : cached->second;
            if (state == last)
                continue;
            if (state == NoError)
                errorCache.erase(shortcut);
            else
                errorCache[shortcut] = state;
            emit owner->errorStatusChanged(shortcut, state);
        }
    }

    // --- keys

    bool onKeySequence(QKeySequence const& sequence) override { return handleKey(sequence); }
    // Returns false whether or not a client ran, unlike onKeySequence, which passes the outcome
    // on.
    bool onGlobalHotkey(QKeySequence const& sequence) override
    {
        handleKey(sequence);
        return false;
    }

    bool handleKey(QKeySequence const& sequence)
    {
        // While edit mode is on, presses reach no client, so keys typed as a new sequence do not
        // also run their old command.
        if (editMode)
            return false;
        int const key = firstKey(sequence);
        // Ordinary typing leaves here without a search through the items.
        if (static_cast<unsigned>(key) < static_cast<unsigned>(firstModifierBit))
            return false;
        AppShortcut const shortcut = firstMatching(sequence);
        if (shortcut == no_shortcut)
            return false;
        auto const& tied = tiedKeysTo(shortcut);
        // The place among the tied keys is the client index. With 1, 2 and 3 tied, Ctrl+3 is at
        // position 2 and triggers only clients of index 2. A shortcut without tied keys ends up
        // with -1 and reaches its clients whatever their index.
        auto const position = std::find(tied.begin(), tied.end(), static_cast<Qt::Key>(key & keyMask));
        if (position == tied.end())
            return triggerClients(shortcut, -1);
        return triggerClients(shortcut, static_cast<int>(position - tied.begin()));
    }

    // index -1: every client of the shortcut.
    bool triggerClients(AppShortcut shortcut, int index)
    {
        auto const found = clients.find(shortcut);
        if (found == clients.end())
            return false;
        // An action may delete shortcut objects, even the one being triggered: walk a guarded copy.
        std::vector<QPointer<IShortcutClient>> chosen;
        for (IShortcutClient* client : found->second)
            if (index < 0 || client->index() == index)
                chosen.emplace_back(client);
        for (QPointer<IShortcutClient> const& client : chosen)
            if (client)
                client->trigger();
        // True if a client was chosen, even one that an earlier action deleted before its turn.
        return !chosen.empty();
    }

    void setEditMode(bool on)
    {
        // Both sides need the switch: the flag stops clients from being triggered, and the
        // controller has an edit mode of its own.
        editMode = on;
        controller.setShortcutEditMode(on);
    }

    AppShortcutManager* owner;
    std::map<AppShortcut, AppShortcutItem> items;
    bool editMode = false;
    // The clients are not owned. A Shortcut enters itself when built and takes itself out when
    // destroyed, so no pointer to it is left behind.
    std::map<AppShortcut, std::vector<IShortcutClient*>> clients;
    // Held weakly, so that the manager does not itself keep edit mode on after the last caller has
    // dropped its handle.
    std::weak_ptr<IAppShortcutDisabler> disabler;
    // Holds only shortcuts in error; a missing entry stands for NoError.
    std::map<AppShortcut, AppShortcutError> errorCache;
    ui::platform::shortcuts::NativeKeyboardSequenceController controller;
};

AppShortcutManager::AppShortcutManager()
{
    // Qt has to know these types by name before queued connections made by signature can carry
    // them as arguments.
    qRegisterMetaType<ui::shortcuts::AppShortcut>("ui::shortcuts::AppShortcut");
    qRegisterMetaType<ui::shortcuts::AppShortcutError>("ui::shortcuts::AppShortcutError");
    d = std::make_unique<Impl>(this);
}

// Defined here because the unique_ptr needs the complete Impl to delete it.
AppShortcutManager::~AppShortcutManager() = default;

AppShortcutError AppShortcutManager::setSequenceForShortcut(AppShortcut shortcut, QKeySequence const& sequence)
{
    return d->setSequence(shortcut, sequence);
}

QKeySequence AppShortcutManager::sequenceOfShortcut(AppShortcut shortcut) const
{
    AppShortcutItem const* item = d->itemOf(shortcut, "sequenceOfShortcut");
    return item ? item->keySequence : QKeySequence();
}

AppShortcutError AppShortcutManager::allowedToSetSequence(AppShortcut shortcut, QKeySequence const& sequence) const
{
    return d->allowedToSetSequence(shortcut, sequence);
}

AppShortcutError AppShortcutManager::setDefaultSequenceFor(AppShortcut shortcut)
{
    AppShortcutError const result = d->setSequence(shortcut, defaultSequenceFor(shortcut));
    // Only the occupied case gets a code of its own, which tells a caller that the default keys
    // are taken by another shortcut; other results pass through.
    return result == SequenceOccupied ? DefaultSequenceOccupied : result;
}

void AppShortcutManager::clearShortcut(AppShortcut shortcut)
{
    // This stores an empty sequence and does not delete the value, so the shortcut stays empty at
    // the next start instead of returning to its default.
    d->setSequence(shortcut, QKeySequence());
}

void AppShortcutManager::clearAllShortcuts()
{
    for (AppShortcut shortcut : allAppShortcuts())
        clearShortcut(shortcut);
}

void AppShortcutManager::resetAllShortcuts()
{
    // The old sequences are kept so that changes can be announced after the whole set has been
    // replaced.
    std::map<AppShortcut, QKeySequence> before;
    for (auto const& [shortcut, item] : d->items)
        before[shortcut] = item.keySequence;
    {
        core::AppSettingsObject::TransactionGuard transaction;
        bool ok = true;
        for (AppShortcut shortcut : allAppShortcuts()) {
            AppShortcutItem& item = d->items.at(shortcut);
            // The defaults are set directly, not through setSequence. If two shortcuts had swapped
            // keys, resetting them one by one would fail on the first, whose default is still held
            // by the second.
            item.keySequence = defaultSequenceFor(shortcut);
            bool found = false;
            item.getValue(keySequenceField, QVariant(), &found);
            // Deleting the stored value is what makes the default apply at the next load; a
            // shortcut without one needs no write. The global flags are left as they are.
            if (found)
                ok = item.deleteValue(keySequenceField) && ok;
        }
        // The commit is tried even after a failed delete, and the whole batch gives one report,
        // with no_shortcut standing in for a single ID.
        if (!transaction.commit() || !ok)
            reportFailedWrite(no_shortcut, keySequenceField);
    }
    d->synchroniseGlobalHotkeys();
    // Only shortcuts whose keys really changed are announced, and by now a slot can query the
    // others and get their final keys.
    for (auto const& [shortcut, old] : before) {
        QKeySequence const now = d->items.at(shortcut).keySequence;
        if (now != old)
            emit shortcutSequenceChanged(shortcut, old, now);
    }
}

AppShortcutError AppShortcutManager::setGlobal(AppShortcut shortcut, bool global)
{
    AppShortcutItem* item = d->itemOf(shortcut, "setGlobal");
    if (!item || item->isGlobal == global)
        return NoError;
    item->isGlobal = global;
    // The flag has to be set first, because synchronising reads it to decide whether the keys are
    // registered or released.
    d->synchroniseGlobalHotkeys();
    if (!item->setValue(isGlobalField, global))
        reportFailedWrite(shortcut, isGlobalField);
    d->updateErrorStates();
    emit globalChanged(shortcut);
    // The flag stays on and is stored even if the system refuses the keys; the caller learns of it
    // as CannotBeGlobal.
    return d->errorStateOf(shortcut);
}

bool AppShortcutManager::isGlobal(AppShortcut shortcut) const
{
    AppShortcutItem const* item = d->itemOf(shortcut, "isGlobal");
    return item && item->isGlobal;
}

AppShortcutError AppShortcutManager::errorStateOf(AppShortcut shortcut) const
{
    // Called only for the warning it logs about an unknown shortcut; its result is not needed.
    if (!isShortcut(shortcut))
        d->itemOf(shortcut, "errorStateOf");
    return d->errorStateOf(shortcut);
}

bool AppShortcutManager::hasTiedKeys(AppShortcut shortcut) const
{
    return !tiedKeysTo(shortcut).empty();
}

bool AppShortcutManager::sequenceIsOccupied(QKeySequence const& sequence) const
{
    return !sequence.isEmpty() && d->anyMatches(sequence);
}

std::shared_ptr<IAppShortcutDisabler> AppShortcutManager::disableGlobalShortcuts()
{
    // Callers share one handle while it lives, so edit mode ends when the last of them lets go,
    // not the first.
    if (auto alive = d->disabler.lock())
        return alive;
    auto made = std::make_shared<Impl::GlobalShortcutDisablerImpl>(d.get());
    d->setEditMode(true);
    d->disabler = made;
    return made;
}

void AppShortcutManager::registerShortcutClient(IShortcutClient* client)
{
    if (client)
        d->clients[client->shortcut()].push_back(client);
}

void AppShortcutManager::unregisterShortcutClient(IShortcutClient* client)
{
    if (!client)
        return;
    // The client is found through its own shortcut(), which must still answer while it is being
    // destroyed. Shortcut::Impl unregisters in its own destructor body, where its overrides are
    // still in force.
    auto const found = d->clients.find(client->shortcut());
    if (found == d->clients.end())
        return;
    auto& list = found->second;
    auto const at = std::find(list.begin(), list.end(), client);
    // Only one entry is removed, and a client that is not in the list is ignored.
    if (at != list.end())
        list.erase(at);
}

bool AppShortcutManager::trigger(AppShortcut shortcut, int index)
{
    // Without tied keys the given index has no meaning and is replaced by -1, which addresses each
    // client of the shortcut.
    return d->triggerClients(shortcut, tiedKeysTo(shortcut).empty() ? -1 : index);
}

ui::platform::shortcuts::NativeKeyboardSequenceController* AppShortcutManager::nativeSequenceController()
{
    // The controller is part of Impl, so the pointer is good only as long as the manager lives.
    return &d->controller;
}

// The client the manager knows on behalf of a Shortcut. Its lifetime is the registration: built
// with the Shortcut, it enters itself, and destroyed with it, it leaves.
class Shortcut::Impl : public IShortcutClient
{
public:
    Impl(Shortcut* owner, AppShortcutManager* manager, AppShortcut shortcut, int index)
        : owner(owner), manager(manager), m_shortcut(shortcut), m_index(index)
    {
        if (manager)
            manager->registerShortcutClient(this);
    }
    ~Impl() override
    {
        if (manager)
            manager->unregisterShortcutClient(this);
    }

    AppShortcut shortcut() const override { return m_shortcut; }
    int index() const override { return m_index; }
    void trigger() override { emit owner->triggered(); }

private:
    Shortcut* owner;
    // Turns null when the manager is destroyed first, in which case the destructor has nothing to
    // unregister from.
    QPointer<AppShortcutManager> manager;
    AppShortcut m_shortcut;
    int m_index;
};

Shortcut::Shortcut(AppShortcutManager* manager, AppShortcut shortcut, int index)
    : d(std::make_unique<Impl>(this, manager, shortcut, index))
{}

Shortcut::~Shortcut() = default;

AppShortcut Shortcut::shortcut() const
{
    return d->shortcut();
}

int Shortcut::index() const
{
    return d->index();
}

} // namespace ui::shortcuts

#include "moc_shortcut.cpp"
