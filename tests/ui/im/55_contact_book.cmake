# The contact bar: its buttons' clicks, its minimized mode and its white ground.
set(vz_ui_im_contact_bar_test_libs vz_ui_im_contact_bar vz_ui_buttons vz_ui_iconed_button vz_ui_controls
    vz_ui_svg_icon_object vz_ui_svg_icon vz_ui_application vz_ui_theme vz_ui_common vz_ui_helpers vz_ui_types
    vz_resources_themes vz_resources_legacy_icons vz_resources_fonts vz_test_support Qt5::Widgets Qt5::Test)
vz_add_test(ui_im_contact_bar_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp contact_book/contact_bar_test.cpp
    LIBS ${vz_ui_im_contact_bar_test_libs}
    ENV QT_FONT_DPI=72)
# The book's rows over contacts made by hand: avatar and name alone, the name elided, the selection.
vz_add_test(ui_im_contact_book_rows_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp contact_book/drawn_texts.h
        contact_book/contact_book_item_delegate_test.cpp
    LIBS vz_ui_im_contact_book vz_im ${vz_ui_im_contact_bar_test_libs}
    ENV QT_FONT_DPI=72)
# The bar's and the book's texts across a switch of the interface language.
vz_add_test(ui_im_contact_book_texts_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp
        contact_book/contact_book_texts_test.cpp
    LIBS vz_ui_im_contact_book ${vz_ui_im_contact_bar_test_libs}
    ENV QT_FONT_DPI=72)
# The contact book over an engine signed in to the stand-ins: its order by name as contacts come and go, choosing,
# closing, the add path through the add-contact dialog, and a row's drag.
set(vz_ui_im_contact_book_test_libs vz_ui_im_contact_book vz_test_im_fixture ${vz_ui_im_contact_bar_test_libs})
vz_add_test(ui_im_contact_book_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp contact_book/contact_book_test.cpp
    LIBS vz_ui_im_dialogs vz_ui_im_forms vz_ui_im_widgets vz_ui_line_edit ${vz_ui_im_contact_book_test_libs}
    ENV QT_FONT_DPI=72)
# Pictures of the bar in both modes and of the book over the engine's contacts, in both themes at 100 % and 200 %.
vz_add_test(ui_im_contact_book_pictures_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp
        contact_book/contact_book_pictures.h contact_book/contact_book_pictures_test.cpp
    LIBS ${vz_ui_im_contact_book_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_contact_book_pictures_200_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp
        contact_book/contact_book_pictures.h contact_book/contact_book_pictures_200_test.cpp
    LIBS ${vz_ui_im_contact_book_test_libs}
    ENV QT_FONT_DPI=144)
