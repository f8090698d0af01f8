# The portrait-matting settings: the engine's quality, the blur amount and the foreground area.
set(vz_vb_matting_here ${CMAKE_CURRENT_LIST_DIR})
vz_add_library(vz_ui_tools_vb_portrait_matting_settings
    SOURCES ${vz_vb_matting_here}/model_type.h ${vz_vb_matting_here}/settings.h ${vz_vb_matting_here}/settings.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_ui_tools_common vz_ui_combo_box vz_ui_controls vz_ui_common_helpers vz_ui_theme vz_ui_common
        vz_ui_helpers vz_ui_types)
