# The blocking HTTP helpers over libcurl, against nginx, tinyproxy and a silent listener on 127.0.0.1.
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
set(vz_http_test_libs vz_network vz_settings vz_misc vz_log vz_test_support CURL::libcurl OpenSSL::SSL
    OpenSSL::Crypto Qt5::Core Qt5::Network Threads::Threads)

vz_add_test(network_http_requests_test SOURCES http_requests_test.cpp LIBS ${vz_http_test_libs})
vz_add_test(network_http_redirects_test SOURCES http_redirects_test.cpp LIBS ${vz_http_test_libs})
vz_add_test(network_http_progress_test SOURCES http_progress_test.cpp LIBS ${vz_http_test_libs})
vz_add_test(network_http_load_data_test SOURCES http_load_data_test.cpp LIBS ${vz_http_test_libs})
# Addresses other than http and https, local files above all, on every helper and handle.
vz_add_test(network_http_protocols_test SOURCES http_protocols_test.cpp LIBS ${vz_http_test_libs})
# The TLS test counts the certificates of the bundle the build took.
vz_add_test(network_http_tls_proxy_test SOURCES http_tls_proxy_test.cpp LIBS ${vz_http_test_libs}
    ENV VZ_ROOT_CERTIFICATE_BUNDLE=${VZ_ROOT_CERTIFICATE_BUNDLE})
vz_add_test(network_timeouts_test SOURCES timeouts_test.cpp LIBS ${vz_http_test_libs})
vz_add_test(network_curl_trace_test SOURCES curl_trace_test.cpp LIBS ${vz_http_test_libs})
# Hostile answers: endless, oversized and stalling bodies, and the memory they may take.
vz_add_test(network_http_limits_test SOURCES http_limits_test.cpp LIBS ${vz_http_test_libs})
vz_add_test(network_http_concurrency_test CONCURRENCY SOURCES http_concurrency_test.cpp LIBS ${vz_http_test_libs})
