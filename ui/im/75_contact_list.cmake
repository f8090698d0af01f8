# The messaging window's left side and its call-link panel: the contact list sorted by last activity, the contact
# menu with its own-account header, and the panel that offers a one-time call link for an offline contact, with
# their icons (written by contact_list/images/make_contact_list_icons.py).
qt5_add_resources(vz_ui_im_contact_list_images ${CMAKE_CURRENT_SOURCE_DIR}/contact_list/images/contact_list_images.qrc)
set_source_files_properties(${vz_ui_im_contact_list_images} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
vz_add_library(vz_ui_im_contact_list
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/contact_list/contact_list_icons.h
        ${CMAKE_CURRENT_SOURCE_DIR}/contact_list/contact_list_icons.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/contact_list/proxy_model.h ${CMAKE_CURRENT_SOURCE_DIR}/contact_list/proxy_model.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/contact_list/contact_list.h ${CMAKE_CURRENT_SOURCE_DIR}/contact_list/contact_list.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/contact_list/contact_menu_top_panel.h
        ${CMAKE_CURRENT_SOURCE_DIR}/contact_list/contact_menu_top_panel.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/contact_list/contact_menu.h ${CMAKE_CURRENT_SOURCE_DIR}/contact_list/contact_menu.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/video_call/link_presenter.h ${CMAKE_CURRENT_SOURCE_DIR}/video_call/link_presenter.cpp
        ${vz_ui_im_contact_list_images}
    PUBLIC vz_ui_labels vz_ui_dialogs vz_facades Qt5::Core Qt5::Widgets
    PRIVATE vz_ui_im_contacts vz_ui_im_outside_text vz_ui_scrolling vz_ui_roll_frame vz_ui_menu vz_ui_buttons
        vz_ui_iconed_button vz_ui_controls vz_ui_common_helpers vz_ui_common vz_ui_svg_icon_object vz_ui_fonts
        vz_ui_types vz_ui_theme vz_ui_application vz_im)
