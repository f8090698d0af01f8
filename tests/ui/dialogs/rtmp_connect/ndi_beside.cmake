# The NDI row and two custom rows on two nginx servers running at once from the dialog, all carrying the program's
# counter picture, read back by two receivers of the NDI runtime's peer program and from nginx's recordings, all in
# a network namespace of the program's own: stopping the NDI output or one server's row, or closing the dialog,
# leaves the others running.
vz_add_test(ui_rtmp_connect_ndi_beside_test LOCK media-pace TIMEOUT 120
    SOURCES connect_dialog_fixture.h connect_dialog_broadcast_fixture.h rows_feed.h ndi_beside_test.cpp
    LIBS ${vz_rtmp_connect_dialog_test_libs} vz_sample_sender vz_rtmp vz_ndi vz_box_collection
    DEPENDS vezmora-ndi vz_ndi_peer
    ENV QT_FONT_DPI=72 VZ_NDI_PEER=$<TARGET_FILE:vz_ndi_peer>)
