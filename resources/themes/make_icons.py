#!/usr/bin/env python3
"""Writes the theme icon table (icons.json), one SVG file for every file it names (icons/...) and the resource
list (vezmora_themes.qrc), all next to this script.

The drawings are deliberately plain: a handful of geometric motifs, picked per file so that neighbouring icons
differ. Their colours are theme placeholders ("&icons&", "&accent::normal&", ...), which the icon renderer
replaces with the current theme's colours for the visual state it draws; a placeholder naming a group alone takes
the group's colour of that state.

Run it after changing the table; the written files are committed with it. Entries of the resource list that are
not icons (the theme files) are kept as they are.
"""

import hashlib
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# Every key of the table, with its number of logical states where that is more than one.
KEYS = """
audio_mic (3), audio_muted, audio_volume (3), audio_volume_high, audio_volume_overall (3), avatar, info (3),
info_accent, ellipse_6_6_disable, vezmora_logo_large_regular, vezmora_logo_large_lite, common_add_plus,
common_add_plus_accent, common_back, common_front, common_check_accent, common_check_mark, common_close_accent,
common_delete_minus, common_delete, common_delete_accent, common_delete_hover, common_dropdown (2),
common_dropdown_accent (2), common_edit, common_edit_hover, common_expand (2), common_failed, common_folder,
common_help (2), common_global_icon, common_help_accent, common_help_accent_normal, common_link (2), common_lock,
common_lock_warning, common_more, common_more_hover (2), common_options, common_pause (2), common_play (2),
common_play_pause (2), common_play_next, common_play_next_hover (2), common_play_prev, common_play_prev_hover (2),
common_refresh_accent, common_repeat_accent (3), common_reset, common_reset_accent, common_search,
common_settings (2), common_settings_accent, common_shuffle (2), common_shuffle_accent (2), common_unknown,
common_warning, compatible_apps_tab_icon (2), dialogs/delete, dialogs/success, dialogs/warning,
dialogs/introduction_to_use/dot_slide (2), dialogs/introduction_to_use/next_slide,
dialogs/introduction_to_use/prev_slide, dialogs/video_overlay/vz_icon, dialogs/video_overlay/drag_handle,
dialogs/video_overlay/draw (2), dialogs/video_overlay/presets (2), dialogs/video_overlay/video (2),
dialogs/video_overlay/mic (4), dialogs/video_overlay/record, dialogs/video_overlay/play (2),
dialogs/video_overlay/stop, dialogs/video_overlay/stream (3), dialogs/video_overlay/ic_rectangular (2),
dialogs/video_overlay/ic_oval (2), dialogs/video_overlay/cam (2), dialogs/video_overlay/presets_small (2),
header_minimize, header_maximize, header_restore, header_collapse, header_account, header_save, header_close,
header_logo_regular (2), header_logo_lite (2), vezmora_text_regular, vezmora_text_lite,
vezmora_logo_with_text_regular, vezmora_logo_with_text_lite, main_tools/close_tools, main_tools/expand_tools,
main_tools/cursor (2), main_tools/effects (2), main_tools/mask (2), main_tools/menu (2), main_tools/palette (2),
main_tools/text (2), main_tools/thirds (2), main_tools/timer (2), main_tools/transform (2),
main_tools/virtual_background (2), main_tools/zoom (2), menu_arrow (2), menu_plus (2), notifications (2),
source_menu/blank (2), source_menu/desktop (2), source_menu/game (2), source_menu/ipcam (2),
source_menu/pocket_stage (2), source_menu/ndi (2), source_menu/pdf (2), source_menu/picture (2),
source_menu/presentation (2), source_menu/rtmp (2), source_menu/webcam (2), source_menu/websource (2),
source_menu/youtube (2), source_menu/playlist (2), source_menu/add_layer (2), source_menu/clear (2),
source_menu/manage_layers (2), source_menu/remove_layer (2), tools/common/download_state_icon (2),
tools/common/arrow_down_time, tools/common/arrow_up_time, tools/common/reset_time, tools/effects/add,
tools/effects/asset_store_icon, tools/effects/asset_store_thumbnail_icon, tools/effects/back, tools/effects/check,
tools/effects/delete_effect_dialog_logo, tools/effects/download, tools/effects/favourite_effect (2),
tools/effects/header_favourite (2), tools/effects/favourite_selected_effect (3), tools/effects/not_found_gap,
tools/effects/header_help_button, tools/effects/header_move_effects_button, tools/effects/menu_button (2),
tools/effects/effect_pack_icon, tools/effects/effect_visibility (2), tools/effects/move_effects,
tools/effects/pin (2), tools/effects/remove_effect, tools/effects/remove_pack,
tools/effects/remove_selected_effect (2), tools/effects/tooltip_click_once, tools/effects/tooltip_click_again,
tools/effects/tooltip_ctrl_plus_click, tools/layer_settings/crop (2), tools/layer_settings/flip_horizontal (2),
tools/layer_settings/flip_vertical (2), tools/layer_settings/rotate_counter_clockwise,
tools/layer_settings/rotate_clockwise, tools/layer_settings/layer_native_size_button,
tools/layer_settings/transparency, tools/player_settings/settings (2), tools/presets/back, tools/presets/forward,
tools/presets/gradient_156_32, tools/presets/eye (2), tools/presets/more, tools/presets/more_disable,
tools/presets/more_accent, tools/presets/play_pause (2), tools/presets/preview_preset,
tools/presets/preview_preset_24_24 (2), tools/presets/volume_accent (2), tools/presets/lock_unlock (2),
tools/presets/lock_unlock_disable (2), tools/presets/virtual_bg (2), tools/presets/layer_types/cross_splitted (2),
tools/presets/layer_types/free_pip_three (2), tools/presets/layer_types/free_pip_two (2),
tools/presets/layer_types/horizontally_splitted (2), tools/presets/layer_types/main (2),
tools/presets/layer_types/vertically_splitted (2), tools/presets/sources (22), tools/tool_expander/state (2),
tools/virtual_background/arrow, tools/virtual_background/backward, tools/virtual_background/delete,
tools/virtual_background/plus, tools/virtual_background/like (2), tools/virtual_background/like_filter (2),
tools/virtual_background/search, tools/virtual_background/type_video, video/layer/controls/repeat (3),
menu_check (2), menu_check_hover, toolbar_dropdown_arrow (3), draw_icon, effect_icon, full_screen, text_icon,
timer_icon, logo_watermark, lower_third_icon, source_change_arrow, playlist, record, snapshot,
rtmp_connect_tab_icon (2), stop_record, stream (2), stream_stop (2), main_tools/draw_arrow (2),
main_tools/draw_blur (2), main_tools/draw_ellipse (2), main_tools/draw_pencil (2), main_tools/draw_rectangle (2),
draw_tools/add_item, draw_tools/arrow (2), draw_tools/blur (2), draw_tools/cursor (2), draw_tools/ellipse (2),
draw_tools/erase (2), draw_tools/fill (2), draw_tools/move (2), draw_tools/next_step, draw_tools/pen (2),
draw_tools/prev_step, draw_tools/rectangle (2), draw_tools/remove_item, draw_tools/stamp (2), delay_dialog/plus (3),
RTMP/custom, RTMP/logout, RTMP/Facebook, RTMP/NDI, RTMP/Twitch, RTMP/YouTube, RTMP/small/Facebook,
RTMP/small/Twitch, RTMP/small/YouTube, settings/account_accent, settings/devices/mac_hover,
settings/devices/mobile_hover, settings/devices/windows_hover, settings/hotkeys/arrow_left,
settings/hotkeys/arrow_right, settings/logout_accent, settings/tab_account, settings/tab_audio, settings/tab_desktop,
settings/tab_game, settings/tab_general, settings/tab_hotkeys, settings/tab_ip_camera, settings/tab_motion_detection,
settings/tab_network, settings/tab_recordings, settings/tab_rtmp_streaming, settings/tab_rtmp_servers,
settings/tab_snapshots, settings/tab_video, settings/large/game, settings/large/ip_camera,
settings/large/motion_detection, settings/large/rtmp_servers, settings/upload_watermark,
social_networks/facebook_logo, social_networks/google_logo, social_networks/sso, social_networks/twitter_logo,
text_tools/align_center (2), text_tools/align_left (2), text_tools/align_right (2), text_tools/strikethrough (2),
text_tools/underline (2), playlist_selection/selection_left, playlist_selection/selection_right, microphone (2),
pin (2), save_preset, scene_panel, video_layer/lock (2), star
"""

SOURCES = "tools/presets/sources/"
SOURCE_FILES = {1: "empty", 13: "empty", 18: "empty", 2: "color", 3: "webcam", 4: "media_file", 5: "media_file",
                11: "game", 12: "ip_camera", 14: "youtube", 15: "pocket_stage", 16: "web_source", 17: "rtmp",
                19: "ndi", 20: "power_point", 21: "pdf"}
SOURCE_FILES.update({k: "desktop" for k in range(6, 11)})

# The keys whose entries do not follow the file naming of the others.
SPECIAL = {
    "audio_mic": ["audio_mic_off.svg", "audio_mic_on.svg", "audio_mic_active.svg"],
    "audio_volume": ["audio_volume_off.svg", "audio_volume_on.svg", "audio_volume_active.svg"],
    "audio_volume_overall": ["audio_volume_off.svg", "audio_volume_inactive.svg", "audio_volume_on.svg"],
    "info": ["info.svg", "info_warning.svg", "info_error.svg"],
    "common_repeat_accent": ["common_repeat.svg", "common_repeat-icon-accent.svg",
                             "common_repeat_once-icon-accent.svg"],
    "video/layer/controls/repeat": ["common_repeat.svg", "common_repeat-accent.svg", "common_repeat_once-accent.svg"],
    "dialogs/video_overlay/mic": ["dialogs/video_overlay/mic.svg", "dialogs/video_overlay/mic_active.svg",
                                  "dialogs/video_overlay/mic_crossed.svg",
                                  "dialogs/video_overlay/mic_crossed_active.svg"],
    "dialogs/video_overlay/stream": ["dialogs/video_overlay/stream.svg"] * 3,
    "common_shuffle": ["common_shuffle.svg"] * 2,
    "toolbar_dropdown_arrow": ["toolbar_dropdown_arrow.svg", "toolbar_dropdown_arrow_active.svg",
                               "toolbar_dropup_arrow.svg"],
    "delay_dialog/plus": ["delay_dialog/plus_normal.svg", "delay_dialog/plus_pressed.svg",
                          "delay_dialog/plus_hover.svg"],
    "tools/effects/favourite_effect": [
        {"normal": "tools/effects/favourite-accent.svg", "hover": "tools/effects/favourite-accent.svg",
         "pressed": "tools/effects/favourite-accent-pressed.svg"},
        "tools/effects/favourite-active.svg"],
    "tools/effects/header_favourite": [
        {"normal": "tools/effects/header_favourite-normal.svg", "hover": "tools/effects/header_favourite-active.svg",
         "pressed": "tools/effects/header_favourite-active.svg"},
        "tools/effects/header_favourite-active.svg"],
    "tools/effects/favourite_selected_effect": [
        {"normal": "tools/effects/favourite-disable.svg", "hover": "tools/effects/favourite-disable.svg",
         "pressed": "tools/effects/favourite-pressed.svg"},
        {"normal": "tools/effects/favourite-normal.svg", "hover": "tools/effects/favourite-normal.svg",
         "pressed": "tools/effects/favourite-pressed.svg"},
        "tools/effects/favourite-active.svg"],
    "tools/virtual_background/delete": [
        {"normal": "tools/virtual_background/delete/normal.svg", "hover": "tools/virtual_background/delete/hover.svg",
         "pressed": "tools/virtual_background/delete/hover.svg"}],
    "tools/virtual_background/like": [
        {"normal": "tools/virtual_background/like/normal.svg", "hover": "tools/virtual_background/like/hover.svg",
         "pressed": "tools/virtual_background/like/hover.svg",
         "disabled": "tools/virtual_background/like/normal.svg"},
        "tools/virtual_background/like/active.svg"],
    "tools/virtual_background/like_filter": [
        {"normal": "tools/virtual_background/like_filter/normal.svg",
         "hover": "tools/virtual_background/like_filter/active.svg",
         "pressed": "tools/virtual_background/like_filter/active.svg",
         "disabled": "tools/virtual_background/like_filter/normal.svg"},
        "tools/virtual_background/like_filter/active.svg"],
    "tools/presets/sources": ["playlist.svg"] + [SOURCES + SOURCE_FILES[i] + ".svg" for i in range(1, 22)],
}


def parse_keys():
    keys = []
    for item in KEYS.replace("\n", " ").split(","):
        match = re.fullmatch(r"\s*(\S+)(?:\s+\((\d+)\))?\s*", item)
        keys.append((match.group(1), int(match.group(2) or 1)))
    return keys


def entries(key, count):
    if key in SPECIAL:
        listed = SPECIAL[key]
    elif count == 1:
        listed = [key + ".svg"]
    elif count == 2:
        listed = [key + ".svg", key + "_active.svg"]
    else:
        sys.exit("no file names for the %d states of %s" % (count, key))
    if len(listed) != count:
        sys.exit("%s lists %d entries for %d states" % (key, len(listed), count))
    return listed


def files_of(entry):
    return [entry] if isinstance(entry, str) else list(entry.values())


def colours(path):
    """The placeholders a file is drawn with: (main colour, second colour)."""
    name = path.lower()
    if "error" in name or "failed" in name or "delete" in name or "remove" in name:
        return "&error&", "&icons&"
    if "warning" in name:
        return "&warning&", "&icons&"
    if "success" in name or "check" in name:
        return "&success&", "&icons&"
    if "disable" in name:
        return "&icons::disable&", "&controls::disable&"
    if "accent" in name:
        return "&icons-accent&", "&accent::normal&"
    if "active" in name or "hover" in name or "pressed" in name or "_on" in name:
        return "&accent&", "&icons&"
    if "notification" in name:
        return "&notification&", "&icons&"
    return "&icons&", "&second&"


def size_of(path):
    """Icons whose name carries a size ("gradient_156_32", "ellipse_6_6") are drawn at that size."""
    match = re.search(r"_(\d+)_(\d+)(?:_|\.|-)", os.path.basename(path))
    if match:
        return int(match.group(1)), int(match.group(2))
    if "logo_with_text" in path or "_text_" in path:
        return 96, 24
    if "/large/" in path or "logo_large" in path:
        return 48, 48
    return 24, 24


# Each motif draws into a 24 by 24 box with a main colour (a) and a second colour (b).
MOTIFS = [
    lambda a, b: '<circle cx="12" cy="12" r="9" fill="none" stroke="%s" stroke-width="2"/>'
                 '<circle cx="12" cy="12" r="3" fill="%s"/>' % (a, a),
    lambda a, b: '<rect x="4" y="4" width="16" height="16" rx="3" fill="%s"/>'
                 '<rect x="8" y="8" width="8" height="8" fill="%s"/>' % (b, a),
    lambda a, b: '<path d="M5 19 L12 4 L19 19 Z" fill="none" stroke="%s" stroke-width="2" '
                 'stroke-linejoin="round"/>' % a,
    lambda a, b: '<path d="M6 6 L18 18 M18 6 L6 18" stroke="%s" stroke-width="2.5" stroke-linecap="round"/>' % a,
    lambda a, b: '<path d="M12 4 V20 M4 12 H20" stroke="%s" stroke-width="2.5" stroke-linecap="round"/>' % a,
    lambda a, b: '<circle cx="12" cy="12" r="10" fill="%s"/>'
                 '<path d="M9 7 L17 12 L9 17 Z" fill="%s"/>' % (b, a),
    lambda a, b: '<rect x="3" y="6" width="18" height="3" rx="1.5" fill="%s"/>'
                 '<rect x="3" y="11" width="13" height="3" rx="1.5" fill="%s"/>'
                 '<rect x="3" y="16" width="8" height="3" rx="1.5" fill="%s"/>' % (a, a, a),
    lambda a, b: '<path d="M5 12 L10 17 L19 7" fill="none" stroke="%s" stroke-width="2.5" '
                 'stroke-linecap="round" stroke-linejoin="round"/>' % a,
    lambda a, b: '<ellipse cx="12" cy="12" rx="10" ry="6" fill="none" stroke="%s" stroke-width="2"/>'
                 '<circle cx="12" cy="12" r="2.5" fill="%s"/>' % (a, b),
    lambda a, b: '<path d="M4 9 H14 V5 L20 12 L14 19 V15 H4 Z" fill="%s"/>' % a,
]


# Icons whose drawing is part of the control that shows them, drawn as they are rather than from a motif: the
# colour swatch's remove badge.
DRAWN = {
    "draw_tools/remove_item.svg": (
        12, 12,
        '<circle cx="6" cy="6" r="6" fill="&header::pressed&"/>'
        '<path d="M3.375 3.375 L8.625 8.625 M8.625 3.375 L3.375 8.625" stroke="#FFFFFF" stroke-width="1.2" '
        'stroke-linecap="round"/>'),
}


def svg(path):
    if path in DRAWN:
        width, height, body = DRAWN[path]
        return ('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
                '%s\n'
                '</svg>\n' % (width, height, width, height, body))
    width, height = size_of(path)
    main, second = colours(path)
    motif = MOTIFS[int(hashlib.sha1(path.encode()).hexdigest(), 16) % len(MOTIFS)]
    # The motif is scaled into the square of the smaller side, centred.
    side = min(width, height)
    transform = "translate(%g %g) scale(%g)" % ((width - side) / 2, (height - side) / 2, side / 24)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '<g transform="%s">%s</g>\n'
            '</svg>\n' % (width, height, width, height, transform, motif(main, second)))


def main():
    table = {}
    files = set()
    for key, count in parse_keys():
        listed = entries(key, count)
        table[key] = listed
        for entry in listed:
            files.update(files_of(entry))
    if len(table) != 282:
        sys.exit("the table has %d keys, not 282" % len(table))

    with open(os.path.join(HERE, "icons.json"), "w") as out:
        json.dump({"icons": table}, out, indent=4, sort_keys=True)
        out.write("\n")

    icons = os.path.join(HERE, "icons")
    for name in sorted(files):
        target = os.path.join(icons, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w") as out:
            out.write(svg(name))

    qrc = os.path.join(HERE, "vezmora_themes.qrc")
    kept = []
    if os.path.exists(qrc):
        for line in open(qrc):
            match = re.search(r"<file>(.*)</file>", line)
            if match and match.group(1) != "icons.json" and not match.group(1).startswith("icons/"):
                kept.append(match.group(1))
    listed = kept + ["icons.json"] + ["icons/" + name for name in sorted(files)]
    with open(qrc, "w") as out:
        out.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n<qresource prefix="/themes">\n')
        for name in listed:
            out.write("    <file>%s</file>\n" % name)
        out.write("</qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
