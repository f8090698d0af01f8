#include "ui/platform/keyboard/native_keyboard_sequence_controller.h"

#include "libcore/log/log_wrapper.h"
#include "platform/hotkeys/x_keyboard.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace ui::platform::shortcuts {

namespace {

constexpr int keyMask = 0x01FFFFFF;
constexpr unsigned firstInvalidKey = 0x20000000u;

int firstKey(QKeySequence const& sequence)
{
    return sequence.isEmpty() ? 0 : sequence[0];
}

// Qt's own X connection, so that root-window key events of our grabs arrive in the same event loop as the rest.
xcb_connection_t* qtConnection()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native)
        return nullptr;
    return static_cast<xcb_connection_t*>(native->nativeResourceForIntegration("connection"));
}

// A modifier or lock key pressed on its own changes the modifiers; it is no key press of a sequence.
bool isModifierKey(int key)
{
    switch (key & keyMask) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}

} // namespace

class NativeKeyboardSequenceController::Impl : public QObject
{
public:
    struct Hotkey
    {
        QKeySequence sequence;
        // The Qt key of the grab, without the keypad modifier.
        int grabbed = 0;
    };

    Impl() : keyboard(std::make_unique<::platform::hotkeys::XKeyboard>(qtConnection()))
    {
        if (QCoreApplication::instance()) {
            // After the application the connection is gone: every grab went with it.
            connect(QCoreApplication::instance(), &QObject::destroyed, this, [this] {
                hotkeys.clear();
                keyboard.reset();
            });
        }
    }

    ~Impl() override
    {
        if (keyboard)
            for (auto const& entry : hotkeys)
                keyboard->ungrab(entry.second.grabbed);
    }

    static QString nameOf(unsigned id) { return QStringLiteral("hk%1").arg(id, 2, 10, QLatin1Char('0')); }

    bool offerLocal(QKeySequence const& sequence)
    {
        // Every callback hears the key, even after one has handled it; a copy, as a callback may unregister.
        bool handled = false;
        auto const listeners = callbacks;
        for (IShortcutCallback* callback : listeners)
            handled = callback->onKeySequence(sequence) || handled;
        return handled;
    }

    bool offerGlobal(int key)
    {
        for (auto const& entry : hotkeys) {
            if (entry.second.grabbed == key) {
                QKeySequence const sequence = entry.second.sequence;
                auto const listeners = callbacks;
                for (IShortcutCallback* callback : listeners)
                    callback->onGlobalHotkey(sequence);
                return true;
            }
        }
        return false;
    }

    std::vector<IShortcutCallback*> callbacks;
    std::map<unsigned, Hotkey> hotkeys;
    std::unique_ptr<::platform::hotkeys::XKeyboard> keyboard;
};

NativeKeyboardSequenceController::NativeKeyboardSequenceController() : d(std::make_unique<Impl>()) {}

NativeKeyboardSequenceController::~NativeKeyboardSequenceController()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool NativeKeyboardSequenceController::nativeEventFilter(QByteArray const& eventType, void* message, long*)
{
    if (eventType != "xcb_generic_event_t" || !message || !d->keyboard || !d->keyboard->usable())
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    std::uint8_t const type = event->response_type & ~0x80;
    if (type == XCB_MAPPING_NOTIFY) {
        d->keyboard->refreshMapping(event);
        return false;
    }
    if (type != XCB_KEY_PRESS)
        return false;
    auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
    int const key = d->keyboard->translate(press->detail, press->state);
    if (key == 0 || isModifierKey(key))
        return false;
    // Our root grabs deliver to the root window; everything else is a key of one of the program's windows.
    if (press->event == d->keyboard->root())
        return d->offerGlobal(key);
    return d->offerLocal(QKeySequence(key));
}

bool NativeKeyboardSequenceController::offerKeySequence(QKeySequence const& sequence)
{
    return d->offerLocal(sequence);
}

void NativeKeyboardSequenceController::registerCallback(IShortcutCallback* callback)
{
    if (callback && std::find(d->callbacks.begin(), d->callbacks.end(), callback) == d->callbacks.end())
        d->callbacks.push_back(callback);
}

void NativeKeyboardSequenceController::unregisterCallback(IShortcutCallback* callback)
{
    d->callbacks.erase(std::remove(d->callbacks.begin(), d->callbacks.end(), callback), d->callbacks.end());
}

bool NativeKeyboardSequenceController::allowedKeySequenceToCatch(QKeySequence const& sequence) const
{
    auto const key = static_cast<unsigned>(firstKey(sequence));
    if (key >= firstInvalidKey)
        return false;
    int const part = static_cast<int>(key) & keyMask;
    return part != 0 && part != keyMask && ::platform::hotkeys::XKeyboard::knowsKey(part);
}

bool NativeKeyboardSequenceController::allowedModifiers(QKeySequence const& sequence) const
{
    return static_cast<unsigned>(firstKey(sequence)) < firstInvalidKey;
}

bool NativeKeyboardSequenceController::shortcutIsSystem(QKeySequence const& sequence) const
{
    static std::set<int> const system{Qt::META | Qt::Key_Up};
    return !sequence.isEmpty() && sequence.count() == 1 && system.count(sequence[0]) > 0;
}

bool NativeKeyboardSequenceController::registerGlobalHotkey(QKeySequence const& sequence)
{
    unsigned id = 1;
    for (auto const& entry : d->hotkeys)
        if (entry.first == id)
            ++id;
    int const key = firstKey(sequence) & ~static_cast<int>(Qt::KeypadModifier);
    if ((key & keyMask) == 0 || !d->keyboard)
        return false;
    if (!d->keyboard->grab(key)) {
        VZ_LOG(P7::Warning, vz::log::Channel::Ui)
            << "could not grab " << sequence.toString() << " as " << Impl::nameOf(id);
        return false;
    }
    d->hotkeys[id] = {sequence, key};
    return true;
}

bool NativeKeyboardSequenceController::unregisterGlobalHotkey(QKeySequence const& sequence)
{
    for (auto it = d->hotkeys.begin(); it != d->hotkeys.end(); ++it) {
        if (it->second.sequence != sequence)
            continue;
        int const grabbed = it->second.grabbed;
        d->hotkeys.erase(it);
        // Another registration of the same key keeps the grab: X holds one grab per key for the client.
        bool const shared = std::any_of(d->hotkeys.begin(), d->hotkeys.end(),
                                        [grabbed](auto const& entry) { return entry.second.grabbed == grabbed; });
        if (!shared && d->keyboard)
            d->keyboard->ungrab(grabbed);
        return true;
    }
    return false;
}

QVector<QKeySequence> NativeKeyboardSequenceController::globalHotkeys() const
{
    QVector<QKeySequence> result;
    for (auto const& entry : d->hotkeys)
        result.push_back(entry.second.sequence);
    return result;
}

QVector<QString> NativeKeyboardSequenceController::globalHotkeyNames() const
{
    QVector<QString> result;
    for (auto const& entry : d->hotkeys)
        result.push_back(Impl::nameOf(entry.first));
    return result;
}

bool NativeKeyboardSequenceController::setShortcutEditMode(bool)
{
    return true;
}

bool NativeKeyboardSequenceController::shortcutEditMode() const
{
    return false;
}

} // namespace ui::platform::shortcuts
