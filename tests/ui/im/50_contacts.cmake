# The contacts' painters: the rules of initials, colours, times and badge texts, and their pictures read pixel by
# pixel. At 72 DPI a design point is a pixel.
set(vz_ui_im_contacts_test_libs vz_ui_im_contacts vz_ui_svg_icon_object vz_ui_svg_icon vz_ui_application vz_ui_theme
    vz_ui_common vz_ui_fonts vz_ui_helpers vz_ui_types vz_resources_themes vz_resources_fonts vz_resources_legacy_icons
    Qt5::Widgets Qt5::Test)
vz_add_test(ui_im_contact_renderer_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp contacts/contact_renderer_test.cpp
    LIBS ${vz_ui_im_contacts_test_libs}
    ENV QT_FONT_DPI=72)
# The row delegate over rows made by hand (statuses, request texts, own and call last messages, disabled rows),
# the list view's size as rows come and go, and the drag handle's reports.
vz_add_test(ui_im_contact_list_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp contacts/contact_rows.h
        contacts/contact_list_test.cpp
    LIBS vz_ui_im_messages vz_im ${vz_ui_im_contacts_test_libs}
    ENV QT_FONT_DPI=72)
# The contact model over an engine signed in to the stand-ins: rows following the contact list, the sort of the
# contact list moved by new messages, unread counts, the dragged bytes, and a facade going away.
vz_add_test(ui_im_contact_model_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp contacts/contact_model_test.cpp
    LIBS vz_test_im_fixture vz_ui_im_messages vz_im ${vz_ui_im_contacts_test_libs}
    ENV QT_FONT_DPI=72)
# Pictures of the rows and avatars in every state, in both themes, at 100 % and at 200 %.
vz_add_test(ui_im_contact_pictures_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp contacts/contact_rows.h contacts/contact_pictures.h
        contacts/contact_pictures_test.cpp
    LIBS vz_ui_im_messages vz_im ${vz_ui_im_contacts_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_contact_pictures_200_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp contacts/contact_rows.h contacts/contact_pictures.h
        contacts/contact_pictures_200_test.cpp
    LIBS vz_ui_im_messages vz_im ${vz_ui_im_contacts_test_libs}
    ENV QT_FONT_DPI=144)
