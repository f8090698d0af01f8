# The microphone's tool panel (sync offset and voice effects), the playback device list and volume slider, and the
# audio settings popup, all through the Audio facade.
vz_add_library(vz_ui_tools_audio_devices
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/device_settings.h ${CMAKE_CURRENT_SOURCE_DIR}/device_settings.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/playback_controls.h ${CMAKE_CURRENT_SOURCE_DIR}/playback_controls.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/audio_settings_popup.h ${CMAKE_CURRENT_SOURCE_DIR}/audio_settings_popup.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets vz_ui_combo_box
    PRIVATE vz_ui_tools_audio_effects vz_ui_tools_common vz_ui_controls vz_ui_labels vz_ui_sliders vz_ui_line_edit
        vz_ui_iconed_button vz_ui_check_box vz_ui_roll_frame vz_ui_widget_effects vz_ui_common_helpers vz_ui_common
        vz_ui_theme vz_ui_application vz_ui_types vz_ui_helpers vz_ui_shadows vz_ui_translucency vz_facades)
