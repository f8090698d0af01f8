# The contact list, the contact menu with its header, and the call-link panel.
set(vz_ui_im_contact_list_test_libs vz_ui_im_contact_list vz_ui_im_contacts vz_ui_dialogs vz_ui_menu vz_ui_roll_frame
    vz_ui_scrolling vz_ui_buttons vz_ui_iconed_button vz_ui_controls vz_ui_labels vz_ui_svg_icon_object vz_ui_svg_icon
    vz_ui_application vz_ui_theme vz_ui_common vz_ui_fonts vz_ui_helpers vz_ui_types vz_resources_themes
    vz_resources_fonts vz_resources_legacy_icons vz_test_support Qt5::Widgets Qt5::Test)
set(vz_ui_im_contact_list_test_start ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp)
# The list over an engine signed in to the stand-ins: the order after new messages, the selection's reports, a
# reset and a sign-out, the disconnected list, scrolling to the selected row.
vz_add_test(ui_im_contact_list_widget_test
    SOURCES ${vz_ui_im_contact_list_test_start} contact_list/contact_list_test.cpp
    LIBS vz_test_im_fixture ${vz_ui_im_contact_list_test_libs}
    ENV QT_FONT_DPI=72)
# The menu's entries fading and asking for their dialogs over the open menu, its close button, and the header
# following the signed-in user.
vz_add_test(ui_im_contact_menu_test
    SOURCES ${vz_ui_im_contact_list_test_start} contact_list/contact_menu_test.cpp
    LIBS vz_test_im_fixture ${vz_ui_im_contact_list_test_libs}
    ENV QT_FONT_DPI=72)
# The call-link panel: rolling out and in with the open contact, the name, closing, the menu's copy, markup.
vz_add_test(ui_im_link_presenter_test
    SOURCES ${vz_ui_im_contact_list_test_start} contact_list/link_presenter_fixture.h
        contact_list/link_presenter_test.cpp
    LIBS ${vz_ui_im_contact_list_test_libs}
    ENV QT_FONT_DPI=72)
# The link copied from the panel's menu read back from the X server's clipboard by another program.
vz_add_test(ui_im_link_presenter_x11_test
    SOURCES ${vz_ui_im_contact_list_test_start} contact_list/link_presenter_fixture.h
        contact_list/link_presenter_x11_test.cpp
    LIBS ${vz_ui_im_contact_list_test_libs}
    XVFB
    ENV QT_FONT_DPI=72)
# Pictures of the list, the menu and the link panel in their states, in both themes at 100 % and 200 %.
vz_add_test(ui_im_contact_list_pictures_100_test
    SOURCES ${vz_ui_im_contact_list_test_start} contact_list/contact_list_pictures.h
        contact_list/contact_list_pictures_100_test.cpp
    LIBS vz_test_im_fixture ${vz_ui_im_contact_list_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_contact_list_pictures_200_test
    SOURCES ${vz_ui_im_contact_list_test_start} contact_list/contact_list_pictures.h
        contact_list/contact_list_pictures_200_test.cpp
    LIBS vz_test_im_fixture ${vz_ui_im_contact_list_test_libs}
    ENV QT_FONT_DPI=144)
# The menu's entries and the link panel's texts across a switch of the interface language.
vz_add_test(ui_im_contact_list_texts_test
    SOURCES ${vz_ui_im_contact_list_test_start} contact_list/contact_list_texts_test.cpp
    LIBS ${vz_ui_im_contact_list_test_libs}
    ENV QT_FONT_DPI=72)
