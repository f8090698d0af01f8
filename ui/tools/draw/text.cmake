# The text tool panel: the view with its presenter over one text object of a scene.
vz_add_library(vz_ui_tools_text
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/i_text_view.h
        ${CMAKE_CURRENT_SOURCE_DIR}/text_presenter.h ${CMAKE_CURRENT_SOURCE_DIR}/text_presenter.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_facades vz_feature)
