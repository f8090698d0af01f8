# The drawing tool panel's presenter over one drawing object of a scene, the drawing tools, stamps, pen styles,
# recent pictures and blur areas.
vz_add_library(vz_ui_tools_draw
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/i_draw_view.h
        ${CMAKE_CURRENT_SOURCE_DIR}/draw_presenter.h ${CMAKE_CURRENT_SOURCE_DIR}/draw_presenter.cpp
    PUBLIC Qt5::Core Qt5::Gui
    PRIVATE vz_facades vz_feature vz_ui_helpers)
