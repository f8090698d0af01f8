# The presenter that keeps a preset's rows in step with its scene, and the view interface it drives.
vz_add_library(vz_ui_presets_presenter
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/i_video_preset_view.h ${CMAKE_CURRENT_LIST_DIR}/video_preset_presenter.h
        ${CMAKE_CURRENT_LIST_DIR}/video_preset_presenter.cpp
    PUBLIC Qt5::Core
    PRIVATE vz_box vz_box_collection vz_layer vz_objects vz_object_controller)
