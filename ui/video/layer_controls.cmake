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
