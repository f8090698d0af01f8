#!/usr/bin/python3
"""Writes the theme icon table (icons.json), one SVG file for every file it names (icons/...), the resource list
(vezmora_themes.qrc) and the licence notice of the drawings (icons/LICENSE-material-icons.txt), all next to this
script.

The drawings are Material Icons, read from the font of Debian's fonts-material-design-icons-iconfont package
(Apache 2.0): GLYPHS below names, per file, the icon whose meaning matches the file's. The wordmark of the
product-name pictures is set in Roboto from Debian's fonts-roboto, the interface's own font. Colours are theme
placeholders ("&icons&", "&accent::normal&", ...), which the icon renderer replaces with the current theme's
colours for the visual state it draws; a placeholder naming a group alone takes the group's colour of that state.

Run it with Debian's /usr/bin/python3 (python3-fonttools) after changing the table; the written files are
committed with it. --check writes everything into a temporary folder instead and exits non-zero when any
committed file differs from what it writes. Entries of the resource list that are not icons (the theme files) are
kept as they are.
"""

import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# The generators run from the source tree, which is to hold no compiled leftovers of them.
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)

import material_font  # noqa: E402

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
dialogs/effect_store/failed_140_140,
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
source_menu/presentation (2), source_menu/rtmp (2), source_menu/video_calls (2), source_menu/webcam (2), source_menu/websource (2),
source_menu/youtube (2), source_menu/playlist (2), source_menu/add_layer (2), source_menu/clear (2),
source_menu/manage_layers (2), source_menu/remove_layer (2), tools/common/download_state_icon (2),
tools/common/arrow_down_time, tools/common/arrow_up_time, tools/common/reset_time, tools/effects/add,
tools/effects/asset_store_icon, tools/effects/asset_store_thumbnail_icon, tools/effects/back, tools/effects/check,
tools/effects/delete_effect_dialog_logo, tools/effects/download, tools/effects/favourite_effect (2),
tools/effects/header_favourite (2), tools/effects/favourite_selected_effect (3), tools/effects/not_found_gap,
tools/effects/header_help_button, tools/effects/header_move_effects_button, tools/effects/menu_button (2),
tools/effects/effect_pack_icon, tools/effects/effect_visibility (2), tools/effects/move_effects,
tools/effects/pin (2), tools/effects/remove_effect, tools/effects/remove_pack, tools/favorites/empty_favorites_96_96,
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
    "dialogs/video_overlay/play": ["dialogs/video_overlay/play.svg", "dialogs/video_overlay/pause.svg"],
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


# The icons drawn at the left or the right of a menu's entries.
MENU_ROW_ICONS = ("menu_arrow", "menu_check", "menu_plus", "source_menu/")


def colour_of(stem):
    """The placeholder a file is drawn with when GLYPHS names none, read from the words of its name."""
    words = set(re.split(r"[/_\-]", stem))
    if words & {"error", "failed"}:
        return "&error&"
    if "warning" in words:
        return "&warning&"
    if "success" in words:
        return "&success&"
    if "disable" in words:
        return "&icons::disable&"
    if "accent" in words:
        return "&icons-accent&"
    # A menu's entries show their second picture while the pointer is over them, and the row is then filled with
    # the accent: an icon in the accent would all but vanish there, so it takes the colour of icons on the accent.
    if "active" in words and stem.startswith(MENU_ROW_ICONS):
        return "&icons-accent&"
    if words & {"active", "hover", "pressed"}:
        return "&accent&"
    return "&icons&"


# file (without ".svg") -> Material icon [colour placeholder] [r90: turned a quarter clockwise]. A line ending in
# "/" names a folder; the indented lines below it name files in that folder.
# A file missing here takes the icon of its name without the last state word ("_active", "-pressed", "/hover",
# ...), in the colour its own name gives. The special drawings (logos, wordmark, gradient, dot) are in DRAWINGS.
# "star" is drawn only on the accent fill (the empty scene's "Quickstart Template" button), so in the colour of icons
# on the accent: in the plain icon colour it would be dark grey on blue in the day theme. The accent glyphs of links
# and help buttons stand on the window's ground beside the link's accent text, so they are in the accent: in the
# colour of icons on the accent, white, they would vanish on the day theme's white ground. The streaming dialog's
# tab buttons are filled with the accent while selected, so their selected pictures are in the colour of icons on
# the accent. So are the Overlay Mode strip's active pictures (its buttons fill with the accent while active), its
# stream button's (always on the accent or, live, the error colour), the stop, pause and play pictures on the
# red recording panel, and the chosen segments of the live window's oval and square switch; its record button's dot
# is in the error colour.
GLYPHS = """
RTMP/
    Facebook groups
    NDI lan
    Twitch sports_esports
    YouTube smart_display
    custom dns
    logout logout
RTMP/small/
    Facebook groups
    Twitch sports_esports
    YouTube smart_display
audio_mic_off mic_off
audio_mic_on mic &icons&
audio_mic_active mic
audio_muted volume_off
audio_volume_off volume_off
audio_volume_inactive volume_mute &icons&
audio_volume_on volume_up &icons&
audio_volume_active volume_up
audio_volume_high volume_up
avatar account_circle
common_add_plus add
common_back arrow_back
common_front arrow_forward
common_check_accent done_all &accent&
common_check_mark check
common_close_accent close &accent&
common_delete delete
common_delete_hover delete &error&
common_delete_minus remove_circle_outline
common_dropdown expand_more
common_dropdown_active expand_less
common_dropdown_accent expand_more
common_dropdown_accent_active expand_less
common_edit edit
common_expand expand_more
common_expand_active expand_less
common_failed error
common_folder folder
common_global_icon public
common_help help_outline
common_help_active help
common_help_accent help_outline &accent&
common_help_accent_normal help_outline &accent&
common_link link
common_lock lock
common_lock_warning lock
common_more more_horiz
common_more_hover_active more_horiz &icons::disable&
common_options tune
common_pause pause
common_play play_arrow
common_play_next skip_next
common_play_next_hover_active skip_next &accent::pressed&
common_play_pause play_arrow
common_play_pause_active pause
common_play_prev skip_previous
common_play_prev_hover_active skip_previous &accent::pressed&
common_refresh_accent refresh &accent&
common_repeat repeat
common_repeat-icon-accent repeat
common_repeat_once repeat_one
common_reset restart_alt
common_reset_accent restart_alt &accent&
common_search search
common_settings settings
common_settings_accent settings &accent&
common_shuffle shuffle
common_shuffle_accent_active shuffle_on
common_unknown question_mark
common_warning warning
compatible_apps_tab_icon apps
compatible_apps_tab_icon_active apps &icons-accent&
delay_dialog/
    plus add
    plus_hover add &accent::hover&
    plus_pressed add &accent::pressed&
dialogs/
    delete delete_forever &error&
    success check_circle
    warning warning
dialogs/effect_store/
    failed_140_140 cloud_off
dialogs/introduction_to_use/
    next_slide chevron_right
    prev_slide chevron_left
dialogs/video_overlay/
    cam videocam
    drag_handle drag_indicator
    draw draw
    draw_active draw &icons-accent&
    ic_oval panorama_fish_eye
    ic_oval_active panorama_fish_eye &icons-accent&
    ic_rectangular crop_square
    ic_rectangular_active crop_square &icons-accent&
    mic mic
    mic_active mic &icons-accent&
    mic_crossed mic_off
    mic_crossed_active mic_off &icons-accent&
    pause pause &icons-accent&
    play play_arrow &icons-accent&
    presets dashboard
    presets_active dashboard &icons-accent&
    presets_small view_quilt
    record fiber_manual_record &error&
    stop stop &icons-accent&
    stream cast &icons-accent&
    video ondemand_video
    video_active ondemand_video &icons-accent&
draw_icon draw
draw_tools/
    add_item add_circle_outline
    arrow north_east
    blur blur_on
    cursor near_me
    ellipse panorama_fish_eye
    erase auto_fix_off
    fill format_color_fill
    move open_with
    next_step redo
    pen edit
    prev_step undo
    rectangle crop_square
    stamp approval
effect_icon auto_awesome
full_screen fullscreen
header_account account_circle
header_close close
header_collapse close_fullscreen
header_maximize crop_square
header_minimize remove
header_restore filter_none
header_save save
info info
info_accent info &accent&
info_error error
info_warning warning
logo_watermark branding_watermark
lower_third_icon subtitles
main_tools/
    close_tools keyboard_double_arrow_left
    expand_tools keyboard_double_arrow_right
    cursor near_me
    draw_arrow north_east
    draw_blur blur_on
    draw_ellipse panorama_fish_eye
    draw_pencil edit
    draw_rectangle crop_square
    effects auto_awesome
    mask vignette
    menu menu
    palette palette
    text text_fields
    thirds subtitles
    timer timer
    transform zoom_out_map
    virtual_background wallpaper
    zoom zoom_in
menu_arrow chevron_right
menu_check check
menu_check_hover check
menu_plus add
microphone mic
microphone_active mic_off &icons&
notifications notifications_none
notifications_active notifications_active &notification&
pin push_pin
playlist playlist_play
playlist_selection/
    selection_left arrow_left
    selection_right arrow_right
record fiber_manual_record
rtmp_connect_tab_icon settings_input_antenna
rtmp_connect_tab_icon_active settings_input_antenna &icons-accent&
save_preset library_add
scene_panel view_sidebar
settings/
    account_accent account_circle &accent&
    logout_accent logout &accent&
    tab_account account_circle
    tab_audio graphic_eq
    tab_desktop desktop_windows
    tab_game sports_esports
    tab_general tune
    tab_hotkeys keyboard
    tab_ip_camera linked_camera
    tab_motion_detection directions_run
    tab_network wifi
    tab_recordings video_library
    tab_rtmp_servers dns
    tab_rtmp_streaming settings_input_antenna
    tab_snapshots photo_library
    tab_video videocam
    upload_watermark add_photo_alternate
settings/devices/
    mac_hover laptop_mac
    mobile_hover smartphone
    windows_hover desktop_windows
settings/hotkeys/
    arrow_left keyboard_arrow_left
    arrow_right keyboard_arrow_right
settings/large/
    game sports_esports
    ip_camera linked_camera
    motion_detection directions_run
    rtmp_servers dns
snapshot photo_camera
social_networks/
    facebook_logo groups
    google_logo public
    sso key
    twitter_logo tag
source_change_arrow swap_horiz
source_menu/
    add_layer add_to_photos
    blank crop_landscape
    clear clear_all
    desktop desktop_windows
    game sports_esports
    ipcam linked_camera
    manage_layers layers
    ndi lan
    pdf picture_as_pdf
    picture image
    playlist playlist_play
    pocket_stage smartphone
    presentation slideshow
    remove_layer layers_clear
    rtmp settings_input_antenna
    video_calls video_call
    webcam videocam
    websource web
    youtube smart_display
star star &icons-accent&
stop_record stop
stream cast
stream_active cast_connected
stream_stop cancel_presentation
text_icon text_fields
text_tools/
    align_center format_align_center
    align_left format_align_left
    align_right format_align_right
    strikethrough format_strikethrough
    underline format_underlined
timer_icon timer
toolbar_dropdown_arrow arrow_drop_down
toolbar_dropup_arrow arrow_drop_up
tools/common/
    arrow_down_time keyboard_arrow_down
    arrow_up_time keyboard_arrow_up
    download_state_icon download
    download_state_icon_active close
    reset_time history
tools/effects/
    add add
    asset_store_icon storefront
    asset_store_thumbnail_icon store
    back arrow_back
    check check_circle &success&
    delete_effect_dialog_logo delete_forever &error&
    download file_download
    effect_pack_icon auto_awesome_motion
    effect_visibility visibility_off
    effect_visibility_active visibility
    favourite-accent star_border
    favourite-accent-pressed star
    favourite-active star
    favourite-disable star_border
    favourite-normal star_border
    favourite-pressed star &accent::pressed&
    header_favourite-active star
    header_favourite-normal star_border
    header_help_button help_outline
    header_move_effects_button drive_file_move
    menu_button more_vert
    move_effects drive_file_move
    not_found_gap search_off
    pin push_pin
    remove_effect remove_circle_outline
    remove_pack delete_sweep
    remove_selected_effect cancel
    remove_selected_effect_active cancel &error&
    tooltip_click_once touch_app
    tooltip_click_again ads_click
    tooltip_ctrl_plus_click keyboard
tools/layer_settings/
    crop crop
    flip_horizontal flip
    flip_vertical flip r90
    layer_native_size_button fit_screen
    rotate_clockwise rotate_right
    rotate_counter_clockwise rotate_left
    transparency opacity
tools/favorites/empty_favorites_96_96 star_border &icons::disable&
tools/player_settings/settings settings
tools/presets/
    back chevron_left
    forward chevron_right
    eye visibility
    eye_active visibility_off
    lock_unlock lock_open
    lock_unlock_active lock
    lock_unlock_disable lock_open
    lock_unlock_disable_active lock
    more more_horiz
    play_pause play_arrow
    play_pause_active pause
    preview_preset preview
    preview_preset_24_24 preview
    virtual_bg wallpaper
    volume_accent volume_up
    volume_accent_active volume_off
tools/presets/layer_types/
    cross_splitted grid_view
    free_pip_three view_quilt
    free_pip_two picture_in_picture
    horizontally_splitted splitscreen
    main crop_16_9
    vertically_splitted splitscreen r90
tools/presets/sources/
    color format_color_fill
    desktop desktop_windows
    empty crop_din
    game sports_esports
    ip_camera linked_camera
    media_file movie
    ndi lan
    pdf picture_as_pdf
    pocket_stage smartphone
    power_point slideshow
    rtmp settings_input_antenna
    web_source web
    webcam videocam
    youtube smart_display
tools/tool_expander/
    state expand_less
    state_active expand_more
tools/virtual_background/
    arrow arrow_forward
    backward arrow_back
    plus add
    search search
    type_video movie
tools/virtual_background/delete/
    normal delete &icons&
    hover delete &error&
tools/virtual_background/like/
    normal favorite_border &icons&
    hover favorite_border
    active favorite
tools/virtual_background/like_filter/
    normal favorite_border &icons&
    active favorite
video_layer/
    lock lock_open
    lock_active lock
"""

# The state words a file name may end in after the name of what it draws.
STATE_WORD = re.compile(r"[_\-/](?:active|hover|pressed|normal|accent|icon|disable|inactive)$")

# The program's mark: the camera of the Material set in the theme's icon colour on an accent rounded square.
MARK = "videocam"
WORDMARK = "Vezmora"


def parse_glyphs():
    table = {}
    folder = ""
    for line in GLYPHS.strip().splitlines():
        if line.endswith("/"):
            folder = line
            continue
        if not line.startswith(" "):
            folder = ""
        fields = line.split()
        stem, name = folder + fields[0], fields[1]
        colour = next((f for f in fields[2:] if f.startswith("&")), None)
        rotate = 90 if "r90" in fields[2:] else 0
        if stem in table:
            sys.exit("%s is listed twice" % stem)
        table[stem] = (name, colour, rotate)
    return table


def glyph_of(stem, table):
    """The icon name, colour and turn of a file: its own line, else the line of its name without state words."""
    base = stem
    while base not in table:
        shorter = STATE_WORD.sub("", base)
        if shorter == base:
            sys.exit("no icon for %s in GLYPHS" % stem)
        base = shorter
    name, colour, rotate = table[base]
    return name, (colour if base == stem and colour else colour_of(stem)), rotate


def document(width, height, body, view_box=None):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%s">\n'
            '%s\n'
            '</svg>\n' % (width, height, view_box or "0 0 %d %d" % (width, height), body))


class Wordmark:
    """The product name set in the interface's font, as path data."""

    FACES = ["/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf",
             "/usr/share/fonts/truetype/roboto/hinted/Roboto-Medium.ttf",
             "/usr/share/fonts/truetype/roboto/unhinted/Roboto-Medium.ttf"]

    def __init__(self):
        face = next((f for f in self.FACES if os.path.isfile(f)), None)
        if not face:
            sys.exit("Roboto-Medium.ttf is missing: install fonts-roboto")
        self.font = material_font.TTFont(face)

    def path(self, text, x, baseline, cap_height):
        """The text with its left edge at x, its baseline at baseline and capitals cap_height high; returns the
        path data and the advance it covers."""
        cmap = self.font.getBestCmap()
        glyphs = self.font.getGlyphSet()
        scale = cap_height / self.font["OS/2"].sCapHeight
        commands = []
        pen_x = 0
        for char in text:
            name = cmap[ord(char)]
            pen = material_font.SVGPathPen(glyphs, ntos=material_font.number)
            transform = (scale, 0, 0, -scale, x + pen_x * scale, baseline)
            glyphs[name].draw(material_font.TransformPen(pen, transform))
            commands.append(pen.getCommands())
            pen_x += self.font["hmtx"][name][0]
        return "".join(commands), pen_x * scale


def mark(font, x, y, side, ground, sign):
    """The program's mark in a square of the given side at (x, y): a rounded square and the camera on it."""
    n = material_font.number
    inner = side * 0.72
    offset = (side - inner) / 2
    return ('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s"/>'
            '<path d="%s" fill="%s"/>' % (n(x), n(y), n(side), n(side), n(side * 0.22), ground,
                                          font.path(MARK, inner, x + offset, y + offset), sign))


def drawing(stem, font, wordmark):
    """The files that are not one icon of the set, or None."""
    if stem == "ellipse_6_6_disable":
        return document(6, 6, '<circle cx="3" cy="3" r="3" fill="&icons::disable&"/>')
    if stem == "tools/presets/gradient_156_32":
        # The strip that fades a preset's picture into the dark panel under its mute button.
        return document(156, 32, '<defs><linearGradient id="fade" x1="0" y1="0" x2="1" y2="0">'
                        '<stop offset="0" stop-color="&backgrounds::dark&" stop-opacity="0"/>'
                        '<stop offset="1" stop-color="&backgrounds::dark&" stop-opacity="0.85"/>'
                        '</linearGradient></defs><rect width="156" height="32" fill="url(#fade)"/>')
    if stem == "draw_tools/remove_item":
        # The colour swatch's remove badge, drawn as part of the swatch rather than as an icon of the set.
        return document(12, 12, '<circle cx="6" cy="6" r="6" fill="&header::pressed&"/>'
                        '<path d="M3.375 3.375 L8.625 8.625 M8.625 3.375 L3.375 8.625" stroke="#FFFFFF" '
                        'stroke-width="1.2" stroke-linecap="round"/>')
    if stem == "dialogs/introduction_to_use/dot_slide" or stem == "dialogs/introduction_to_use/dot_slide_active":
        radius = 4 if stem.endswith("active") else 3
        return document(24, 24, '<circle cx="12" cy="12" r="%d" fill="%s"/>' % (radius, colour_of(stem)))
    logo = re.fullmatch(r"(header_logo|vezmora_logo_large|dialogs/video_overlay/vz_icon)_?(regular|lite)?(_active)?",
                        stem)
    if logo:
        width, height = size_of(stem + ".svg")
        ground = "&accent::pressed&" if logo.group(3) else "&accent&"
        return document(width, height, mark(font, 0, 0, 24, ground, "&icons-accent&"), "0 0 24 24")
    text = re.fullmatch(r"vezmora_(logo_with_)?text_(regular|lite)", stem)
    if text:
        body = ""
        left = 1.0
        if text.group(1):
            body = mark(font, 0, 0, 24, "&accent&", "&icons-accent&")
            left = 30.0
        # Capitals 11 units high, smaller when the name would not fit the picture's width.
        _, advance = wordmark.path(WORDMARK, 0, 0, 11.0)
        cap = min(11.0, 11.0 * (95 - left) / advance)
        if not text.group(1):
            # The name alone is centred in its picture, which the window header centres on the window.
            left = max(left, (96 - advance * cap / 11.0) / 2)
        letters, _ = wordmark.path(WORDMARK, left, 12 + cap / 2, cap)
        return document(96, 24, body + '<path d="%s" fill="&text&"/>' % letters)
    return None


def svg(path, font, wordmark, table):
    stem = path[:-len(".svg")]
    drawn = drawing(stem, font, wordmark)
    if drawn is not None:
        return drawn
    name, colour, rotate = glyph_of(stem, table)
    width, height = size_of(path)
    return document(width, height, '<path d="%s" fill="%s"/>' % (font.path(name, rotate=rotate), colour),
                    "0 0 24 24")


ORIGIN = """The icon drawings in this folder are Material Icons by Google (the Material Design Authors), as shipped
in Debian's package fonts-material-design-icons-iconfont, version {version}, read from
{font}
and converted into SVG paths by ../make_icons.py. The product-name pictures (vezmora_text_*,
vezmora_logo_with_text_*) set the name in Roboto (Debian's fonts-roboto, Apache License 2.0).
"""

LICENCE_FILE = "icons/LICENSE-material-icons.txt"


def owned(folder):
    """The committed files this script writes: the table, the resource list, and everything under icons/."""
    names = ["icons.json", "vezmora_themes.qrc"]
    icons = os.path.join(folder, "icons")
    for root, _, files in os.walk(icons):
        names += [os.path.relpath(os.path.join(root, f), folder) for f in files]
    return names


def write(target, here):
    table = {}
    files = set()
    for key, count in parse_keys():
        listed = entries(key, count)
        table[key] = listed
        for entry in listed:
            files.update(files_of(entry))
    if len(table) != 285:
        sys.exit("the table has %d keys, not 285" % len(table))

    font = material_font.Font()
    wordmark = Wordmark()
    glyphs = parse_glyphs()
    written = []

    def put(name, text):
        full = os.path.join(target, name)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as out:
            out.write(text)
        written.append(name)

    put("icons.json", json.dumps({"icons": table}, indent=4, sort_keys=True) + "\n")
    drawings = {}
    for name in sorted(files):
        drawings[name] = svg(name, font, wordmark, glyphs)
        put("icons/" + name, drawings[name])
    put(LICENCE_FILE,
        material_font.licence_notice(ORIGIN.format(version=material_font.package_version(), font=font.file)))

    # Logical states of one key that are different files must look different.
    for key, listed in table.items():
        pictures = [tuple(drawings[f] for f in files_of(e)) for e in listed]
        names = [tuple(files_of(e)) for e in listed]
        for i in range(len(listed)):
            for j in range(i):
                if names[i] != names[j] and pictures[i] == pictures[j]:
                    sys.exit("states %d and %d of %s draw the same picture" % (j, i, key))

    qrc = os.path.join(here, "vezmora_themes.qrc")
    kept = []
    if os.path.exists(qrc):
        for line in open(qrc):
            match = re.search(r"<file>(.*)</file>", line)
            if match and match.group(1) != "icons.json" and not match.group(1).startswith("icons/"):
                kept.append(match.group(1))
    listed = kept + ["icons.json"] + ["icons/" + name for name in sorted(files)]
    lines = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '<qresource prefix="/themes">']
    lines += ["    <file>%s</file>" % name for name in listed]
    lines += ['</qresource>', '</RCC>', '']
    put("vezmora_themes.qrc", "\n".join(lines))

    # Files of earlier tables that no key names any more.
    for name in set(owned(target)) - set(written):
        os.remove(os.path.join(target, name))
    return written


if __name__ == "__main__":
    sys.exit(material_font.run(write, owned, HERE, sys.argv))
