# The strip above the contact list, with the icons of the bar and the book (written by
# contact_book/images/make_contact_book_icons.py), which their widgets register themselves.
qt5_add_resources(vz_ui_im_contact_book_icons ${CMAKE_CURRENT_SOURCE_DIR}/contact_book/images/contact_book_images.qrc)
set_source_files_properties(${vz_ui_im_contact_book_icons} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
vz_add_library(vz_ui_im_contact_bar
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/contact_book/contact_book_icons.h
        ${CMAKE_CURRENT_SOURCE_DIR}/contact_book/contact_book_icons.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/contact_book/contact_bar.h ${CMAKE_CURRENT_SOURCE_DIR}/contact_book/contact_bar.cpp
        ${vz_ui_im_contact_book_icons}
    PUBLIC Qt5::Core Qt5::Widgets
    PRIVATE vz_ui_buttons vz_ui_iconed_button vz_ui_controls vz_ui_fonts vz_ui_common_helpers vz_ui_common vz_ui_theme
        vz_ui_application vz_ui_types)

# The contact book: the dialog, its list sorted by name and the list's rows, on the shared contact model.
vz_add_library(vz_ui_im_contact_book
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/contact_book/contact_book_item_delegate.h
        ${CMAKE_CURRENT_SOURCE_DIR}/contact_book/contact_book_item_delegate.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/contact_book/contact_book_widget.h
        ${CMAKE_CURRENT_SOURCE_DIR}/contact_book/contact_book_widget.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/contact_book/contact_book_dialog.h
        ${CMAKE_CURRENT_SOURCE_DIR}/contact_book/contact_book_dialog.cpp
    PUBLIC vz_ui_im_contacts vz_ui_dialogs vz_facades Qt5::Core Qt5::Widgets
    PRIVATE vz_ui_im_contact_bar vz_ui_scrolling vz_ui_buttons vz_ui_iconed_button vz_ui_controls vz_ui_fonts
        vz_ui_common_helpers vz_ui_common vz_ui_theme vz_ui_application vz_ui_types)
