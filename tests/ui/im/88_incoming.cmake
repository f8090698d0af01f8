# The popups of incoming calls: where a new one goes among the open ones.
vz_add_test(ui_im_incoming_place_test
    SOURCES incoming/popup_place_test.cpp
    LIBS vz_ui_im_incoming_calls vz_ui_types)

# The presenter on a real engine signed in to the stand-ins, on an X display read back with xwininfo: invitations
# rung over the messaging socket, the popups' places, the answers, withdrawals and a burst of twenty.
vz_add_test(ui_im_incoming_calls_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp incoming/incoming_calls_test.cpp
    LIBS vz_ui_im_incoming_calls vz_ui_im_incoming_call vz_test_im_fixture vz_ui_controls vz_ui_iconed_button
        vz_ui_svg_icon vz_ui_application vz_ui_theme vz_ui_translucency vz_ui_types vz_resources_themes
        vz_resources_legacy_icons vz_resources_fonts vz_test_support Qt5::Widgets Qt5::Test
    XVFB
    ENV QT_FONT_DPI=72)
