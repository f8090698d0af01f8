# The contacts' painters: the rules of initials, colours, times and badge texts, and their pictures read pixel by
# pixel. At 72 DPI a design point is a pixel.
set(vz_ui_im_contacts_test_libs vz_ui_im_contacts vz_ui_svg_icon_object vz_ui_svg_icon vz_ui_application vz_ui_theme
    vz_ui_common vz_ui_fonts vz_ui_helpers vz_ui_types vz_resources_themes vz_resources_fonts vz_resources_legacy_icons
    Qt5::Widgets Qt5::Test)
vz_add_test(ui_im_contact_renderer_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp contacts/contact_renderer_test.cpp
    LIBS ${vz_ui_im_contacts_test_libs}
    ENV QT_FONT_DPI=72)
