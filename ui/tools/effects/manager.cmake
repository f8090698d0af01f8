# The effects panel's one way to the effects engine: its models, the catalogue's and the stack's changes, the
# confirmations, the face-detection module download, the store and the pack downloads.
vz_add_library(vz_ui_tools_effects_manager
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/effect_manager.h ${CMAKE_CURRENT_SOURCE_DIR}/effect_manager_p.h
        ${CMAKE_CURRENT_SOURCE_DIR}/effect_manager.cpp
    PUBLIC Qt5::Core vz_facades vz_settings_types vz_ui_app_settings vz_ui_tools_effects_models
        vz_ui_effects_thumbnails vz_ui_settings
    PRIVATE Qt5::Widgets vz_ui_common_dialogs vz_ui_dialogs vz_ui_effect_store vz_ui_face_module_dialogs
        vz_ui_notifications vz_ui_application vz_urls)
