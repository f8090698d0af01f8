# The overlay controls over single layers of the live view: the interface every control implements and the
# placement of a control's panel inside its layer.
set(vz_layer_controls_dir ${CMAKE_CURRENT_LIST_DIR}/layer_controls)
vz_add_library(vz_ui_video_layer_controls
    SOURCES ${vz_layer_controls_dir}/i_layer_control.h ${vz_layer_controls_dir}/placement.h
        ${vz_layer_controls_dir}/placement.cpp
        ${vz_layer_controls_dir}/label.h ${vz_layer_controls_dir}/label.cpp
    PUBLIC Qt5::Core Qt5::Widgets
    PRIVATE vz_ui_helpers vz_ui_fonts vz_ui_types)

# The controls over a layer that shows a PDF document (page panel, scroll bar, wheel, Ctrl-drag, zoom and turn)
# or a presentation (slide panel with the slide show). Their buttons' icons (pdf/icons/, written by its
# make_icons.py) are compiled in.
set(vz_documents_controls_dir ${CMAKE_CURRENT_LIST_DIR})
qt5_add_resources(vz_documents_controls_resources ${vz_documents_controls_dir}/pdf/icons/page_panel_icons.qrc)
vz_add_library(vz_ui_video_documents
    SOURCES ${vz_documents_controls_dir}/pdf/pdf_control.h ${vz_documents_controls_dir}/pdf/pdf_control.cpp
        ${vz_documents_controls_dir}/pdf/pdf_control_panel.h ${vz_documents_controls_dir}/pdf/pdf_control_panel.cpp
        ${vz_documents_controls_dir}/pdf/scroll_bar.h ${vz_documents_controls_dir}/pdf/scroll_bar.cpp
        ${vz_documents_controls_dir}/pdf/scroll_thumb.h ${vz_documents_controls_dir}/pdf/scroll_thumb.cpp
        ${vz_documents_controls_dir}/pdf/page_panel_style.h ${vz_documents_controls_dir}/pdf/page_panel_style.cpp
        ${vz_documents_controls_dir}/presentation/presentation_control.h
        ${vz_documents_controls_dir}/presentation/presentation_control.cpp
        ${vz_documents_controls_dir}/presentation/presentation_control_panel.h
        ${vz_documents_controls_dir}/presentation/presentation_control_panel.cpp
        ${vz_documents_controls_resources}
    PUBLIC Qt5::Core Qt5::Widgets vz_ui_video_layer_controls
    PRIVATE vz_facades vz_ui_iconed_button vz_ui_common vz_ui_helpers vz_ui_types)

# The movie control over a layer with its transport panel and the panel's presenter.
set(vz_movie_dir ${CMAKE_CURRENT_LIST_DIR}/movie)
vz_add_library(vz_ui_video_movie
    SOURCES ${vz_movie_dir}/i_control_panel.h ${vz_movie_dir}/control_panel.h ${vz_movie_dir}/control_panel.cpp
        ${vz_movie_dir}/control_panel_presenter.h ${vz_movie_dir}/control_panel_presenter.cpp
        ${vz_movie_dir}/movie_control.h ${vz_movie_dir}/movie_control.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets vz_ui_video_layer_controls
    PRIVATE vz_facades vz_ui_tools_common vz_ui_iconed_button vz_ui_sliders vz_ui_controls vz_ui_application
        vz_ui_theme vz_ui_common vz_ui_helpers)

# The small controls every layer gets (the common buttons with the lock, the camera and phone controls) and the
# manager that keeps one control of each kind over every layer of a scene.
vz_add_library(vz_ui_video_layer_controls_manager
    SOURCES ${vz_layer_controls_dir}/common_buttons.h ${vz_layer_controls_dir}/common_buttons.cpp
        ${vz_layer_controls_dir}/hover_layer_controls.h ${vz_layer_controls_dir}/hover_layer_controls.cpp
        ${vz_layer_controls_dir}/layer_controls_manager.h ${vz_layer_controls_dir}/layer_controls_manager.cpp
    PUBLIC Qt5::Core Qt5::Widgets vz_ui_video_layer_controls
    PRIVATE vz_ui_video_movie vz_ui_video_documents vz_facades vz_ui_iconed_button vz_ui_controls vz_ui_helpers
        vz_feature)

# The look of the "Stream" buttons in their two states, from the theme.
vz_add_library(vz_ui_video_stream_button_style
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/stream_button_style_applier.h
        ${CMAKE_CURRENT_LIST_DIR}/stream_button_style_applier.cpp
    PUBLIC Qt5::Core
    PRIVATE vz_ui_buttons vz_ui_application vz_ui_theme vz_ui_common vz_ui_helpers)
