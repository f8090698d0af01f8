# The contacts' painters (the avatar with its initials, status dot and badges; the row with the name, time and last
# message), with their pictures (written by contacts/contact_images/make_contact_images.py); the list model over
# the messaging facade's contacts, the list view and the drag handle beside it.
qt5_add_resources(vz_ui_im_contact_images ${CMAKE_CURRENT_SOURCE_DIR}/contacts/contact_images/contact_images.qrc)
set_source_files_properties(${vz_ui_im_contact_images} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
vz_add_library(vz_ui_im_contacts
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/contacts/contact_images.h ${CMAKE_CURRENT_SOURCE_DIR}/contacts/contact_images.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/contacts/ellipsed_text_renderer.h
        ${CMAKE_CURRENT_SOURCE_DIR}/contacts/ellipsed_text_renderer.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/contacts/contact_renderer.h ${CMAKE_CURRENT_SOURCE_DIR}/contacts/contact_renderer.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/contacts/contact_model_adapter.h
        ${CMAKE_CURRENT_SOURCE_DIR}/contacts/contact_model_adapter.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/contacts/contact_list_resize_widget.h
        ${CMAKE_CURRENT_SOURCE_DIR}/contacts/contact_list_resize_widget.cpp
        ${vz_ui_im_contact_images}
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_facades vz_im vz_ui_common_helpers vz_ui_svg_icon_object vz_ui_fonts vz_ui_types vz_ui_helpers)
