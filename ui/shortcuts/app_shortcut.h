#pragma once

#include <Qt>

#include <vector>

class QKeySequence;
class QObject;
class QString;

namespace ui::shortcuts {

// The application's shortcuts, by the number under which they are known everywhere; 0 is a placeholder.
enum AppShortcut : int
{
    no_shortcut = 0,
    // Modifiers alone; the digit keys pick the scene slot (index 0 to 11).
    trans_to_video_box = 1,
    cut_to_video_box = 2,
    edit_video_box = 3,
    // Modifiers alone; index 0 the left arrow (previous), 1 the right (next).
    cut_to_prev_next_video_box = 4,
    trans_to_prev_next_video_box = 5,
    show_hide_all_effects = 6,
    show_hide_video_overlay = 7,
    prev_next_presentation_slide = 8,
    prev_next_video_source = 9,
    show_hide_vezmora = 10,
    mute_unmute_global_sound = 11,
    mute_unmute_current_video_box = 12,
    start_stop_recording = 13,
    play_pause_recording = 14,
    stop_all_rtmp_streams = 15,
    play_pause_rtmp_streaming = 16,
    play_pause_driver = 17,
    take_snapshot = 18,
    quit_from_vezmora = 19,
    show_hide_draw_overlay = 20,
    clear_draw_overlay = 21,
    lock_draw_tools = 22,
    select_pen_tool = 23,
    select_stamp_tool = 24,
    select_shape_tool = 25,
    add_new_layer = 26,
    clear_layer = 27,
    bring_layer_forward = 28,
    bring_layer_to_front = 29,
    send_layer_backward = 30,
    send_layer_to_back = 31,
    fit_layer_to_screen = 32,
    lock_unlock_layer = 33,
    show_hide_next_lower_third = 34,
};

// How the manager judges a shortcut's sequence. 6 is not used.
enum AppShortcutError : int
{
    NoError = 0,
    SequenceOccupied = 1,
    DefaultSequenceOccupied = 2,
    EmptyGlobalSequence = 3,
    CannotBeGlobal = 4,
    NotAllowedBySystem = 5,
    RequiresModifiers = 7,
    KeysNotAllowed = 8,
    UsedBySystem = 9,
};

// 1 to 34 in ascending order; the same vector on every call.
std::vector<AppShortcut> const& allAppShortcuts();

// Throws std::logic_error "Application shortcut not found" outside 0 to 34.
QString programNameOfShortcut(AppShortcut shortcut);

// Empty for shortcuts without a default and for values outside 1 to 34.
QKeySequence defaultSequenceFor(AppShortcut shortcut);
bool defaultGlobalStateFor(AppShortcut shortcut);

// The keys that, with the shortcut's modifiers, fire it; a key's position is the index of the Shortcut it fires.
std::vector<Qt::Key> const& tiedKeysTo(AppShortcut shortcut);

// A menu entry that runs a shortcut's command is marked with it, so that the entry, its key hint and the bound key
// are known as one command wherever menus show it. no_shortcut for an entry without a mark.
void markAsShortcutEntry(QObject* entry, AppShortcut shortcut);
AppShortcut shortcutOfEntry(QObject const* entry);

// "Shift", "Ctrl", "Alt", "Meta" for the four modifiers.
QString getKeyboardModifierName(Qt::KeyboardModifier modifier);
// A key code: a Qt::Key, or Qt::META alone (which no Qt::Key holds: casting it to one is undefined), read as
// "Meta".
QString getKeyName(int key);
// The first key of the sequence as menus and messages show it, such as "Ctrl+Shift+O".
QString keySequenceToString(QKeySequence const& sequence);

} // namespace ui::shortcuts
