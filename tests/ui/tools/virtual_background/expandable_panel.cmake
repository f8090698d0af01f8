# The compact background section on a real engine root without matting weights: its content follows the selected
# layer's background replacement, its header switches it on, its card selects the full panel's tool; pictures in
# both themes.
vz_add_test(ui_tools_vb_expandable_panel_test
    SOURCES ${vz_vb_interface_start} expandable_panel_test.cpp
    LIBS vz_ui_tools_vb_expandable_panel vz_ui_tools_vb_preview vz_ui_tool_expander ${vz_vb_dialog_libs}
    ENV QT_FONT_DPI=72)
