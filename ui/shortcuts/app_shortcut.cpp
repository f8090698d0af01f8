/*
 * Holds the fixed facts about the application's shortcuts and the helpers that turn key codes into
 * text. A shortcut's number is its index in one table of names and default sequences, so the enum,
 * the table and lastShortcut have to change together. Where the table gives modifiers alone,
 * tiedKeysTo supplies the keys that complete them. Menu entries carry their shortcut as a
 * property, written and read by one pair of functions.
 */
#include "ui/shortcuts/app_shortcut.h"

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <QVariant>

#include <array>
#include <stdexcept>

namespace ui::shortcuts {

namespace {

// The highest shortcut value; it sizes the table and bounds the checks and the loop below. Raising
// it without adding a row still compiles, but leaves a last row with a null name and no default
// sequence.
constexpr int lastShortcut = 34;
constexpr char entryProperty[] = "vzAppShortcut";
// Keeps the key of a combined Qt code and drops the modifier bits, which begin at 0x02000000 with
// Shift.
constexpr int tableKeyMask = 0x01FFFFFF;

struct TableRow
{
    char const* name;
    // A Qt key code joined with its modifiers, or modifiers alone; 0 stands for no default.
    int sequence;
};

// Indexed by the shortcut's value.
constexpr std::array<TableRow, lastShortcut + 1> table{{
    {"no_shortcut", 0},
    {"trans_to_video_box", Qt::ALT},
    {"cut_to_video_box", Qt::CTRL},
    {"edit_video_box", 0},
    {"cut_to_prev_next_video_box", 0},
    {"trans_to_prev_next_video_box", 0},
    {"show_hide_all_effects", 0},
    {"show_hide_video_overlay", Qt::CTRL | Qt::SHIFT | Qt::Key_O},
    {"prev_next_presentation_slide", 0},
    {"prev_next_video_source", 0},
    {"show_hide_vezmora", 0},
    {"mute_unmute_global_sound", 0},
    {"mute_unmute_current_video_box", 0},
    {"start_stop_recording", 0},
    {"play_pause_recording", 0},
    {"stop_all_rtmp_streams", 0},
    {"play_pause_rtmp_streaming", 0},
    {"play_pause_driver", 0},
    {"take_snapshot", 0},
    {"quit_from_vezmora", Qt::CTRL | Qt::Key_Q},
    {"show_hide_draw_overlay", 0},
    {"clear_draw_overlay", 0},
    {"lock_draw_tools", 0},
    {"select_pen_tool", 0},
    {"select_stamp_tool", 0},
    {"select_shape_tool", 0},
    {"add_new_layer", Qt::CTRL | Qt::Key_N},
    {"clear_layer", Qt::SHIFT | Qt::Key_Backspace},
    // The bracket keys as their caps name them: with Shift held a press is Ctrl+Shift+[, which Qt would also match
    // to "Ctrl+{"; no command takes a brace, so each press runs one command.
    {"bring_layer_forward", Qt::CTRL | Qt::Key_BracketLeft},
    {"bring_layer_to_front", Qt::CTRL | Qt::SHIFT | Qt::Key_BracketLeft},
    {"send_layer_backward", Qt::CTRL | Qt::Key_BracketRight},
    {"send_layer_to_back", Qt::CTRL | Qt::SHIFT | Qt::Key_BracketRight},
    {"fit_layer_to_screen", 0},
    {"lock_unlock_layer", Qt::CTRL | Qt::SHIFT | Qt::Key_L},
    {"show_hide_next_lower_third", 0},
}};

// Values may be cast from any int, so both ends are checked. The placeholder 0 counts as inside,
// and callers that must not accept it test for it themselves.
bool inTable(AppShortcut shortcut)
{
    return shortcut >= 0 && shortcut <= lastShortcut;
}

} // namespace

std::vector<AppShortcut> const& allAppShortcuts()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. Counting starts at 1 to leave out the placeholder.
    static std::vector<AppShortcut> const all = [] {
        std::vector<AppShortcut> values;
        for (int value = 1; value <= lastShortcut; ++value)
            values.push_back(static_cast<AppShortcut>(value));
        return values;
    }();
    return all;
}

QString programNameOfShortcut(AppShortcut shortcut)
{
    // The check has to precede the cast to size_t, which would turn a negative value into a huge
    // index.
    if (!inTable(shortcut))
        throw std::logic_error("Application shortcut not found");
    return QString::fromLatin1(table[static_cast<size_t>(shortcut)].name);
}

QKeySequence defaultSequenceFor(AppShortcut shortcut)
{
    if (!inTable(shortcut) || shortcut == no_shortcut)
        return {};
    int const sequence = table[static_cast<size_t>(shortcut)].sequence;
    return sequence == 0 ? QKeySequence() : QKeySequence(sequence);
}

bool defaultGlobalStateFor(AppShortcut shortcut)
{
    return shortcut == show_hide_video_overlay;
}

std::vector<Qt::Key> const& tiedKeysTo(AppShortcut shortcut)
{
    // The position is the meaning here: Key_0 comes after Key_9 and so has index 9, and F1 and F2
    // follow as 10 and 11. With cut_to_video_box, whose default is Ctrl, Ctrl+3 gives index 2.
    // Reordering the list would send keys to other scene slots.
    static std::vector<Qt::Key> const digits{Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,  Qt::Key_6,
                                             Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_0, Qt::Key_F1, Qt::Key_F2};
    static std::vector<Qt::Key> const arrows{Qt::Key_Left, Qt::Key_Right};
    static std::vector<Qt::Key> const none;
    switch (shortcut) {
    case trans_to_video_box:
    case cut_to_video_box:
    case edit_video_box:
        return digits;
    case cut_to_prev_next_video_box:
    case trans_to_prev_next_video_box:
    case prev_next_presentation_slide:
    case prev_next_video_source:
        return arrows;
    // An empty list: these shortcuts have no set of keys that completes them.
    default:
        return none;
    }
}

void markAsShortcutEntry(QObject* entry, AppShortcut shortcut)
{
    if (entry)
        entry->setProperty(entryProperty, int(shortcut));
}

AppShortcut shortcutOfEntry(QObject const* entry)
{
    bool ok = false;
    // A null entry leaves ok false, and so does an entry without the property, whose invalid
    // QVariant does not convert. A number outside the table, such as 99, is turned into
    // no_shortcut as well.
    int const value = entry ? entry->property(entryProperty).toInt(&ok) : 0;
    return ok && inTable(AppShortcut(value)) ? AppShortcut(value) : no_shortcut;
}

// The four usual modifiers have literal names, so their text stays the same where the platform's
// native text would differ, as with the symbols on macOS.
QString getKeyboardModifierName(Qt::KeyboardModifier modifier)
{
    switch (modifier) {
    case Qt::ShiftModifier:
        return QStringLiteral("Shift");
    case Qt::ControlModifier:
        return QStringLiteral("Ctrl");
    case Qt::AltModifier:
        return QStringLiteral("Alt");
    case Qt::MetaModifier:
        return QStringLiteral("Meta");
    default: {
        // The native text of a modifier alone ends in the "+" that joins it to a key.
        QString text = QKeySequence(static_cast<int>(modifier)).toString(QKeySequence::NativeText);
        text.chop(1);
        return text;
    }
    }
}

QString getKeyName(int key)
{
    // The main Return key and the keypad's Enter are two Qt codes but share one name.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return QStringLiteral("Enter");
    if (key == Qt::Key_Meta || key == Qt::META)
        return QStringLiteral("Meta");
    return QKeySequence(key).toString(QKeySequence::NativeText);
}

// Modifiers come out in the fixed order Ctrl, Alt, Shift, Meta, then the key. Ctrl+Shift+O is
// 0x0600004F: the Ctrl and Shift bits give "Ctrl+Shift", and the mask leaves 0x4F, the letter O.
// An empty sequence gives an empty string.
QString keySequenceToString(QKeySequence const& sequence)
{
    int const key = sequence.isEmpty() ? 0 : sequence[0];
    QString result;
    auto append = [&result](QString const& part) {
        if (!result.isEmpty())
            result += QLatin1Char('+');
        result += part;
    };
    for (Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::AltModifier, Qt::ShiftModifier, Qt::MetaModifier})
        if (key & modifier)
            append(getKeyboardModifierName(modifier));
    // Skipped for modifiers alone, so a default of Qt::ALT reads "Alt" without a trailing plus.
    if ((key & tableKeyMask) != 0)
        append(getKeyName(int(key & tableKeyMask)));
    return result;
}

} // namespace ui::shortcuts
