# The engine's interface fingerprint: SHA-256 of its public header. Both the
# engine and the application's loader are built with it, so a library built
# from another header is refused at load time.
set(RELAYCORE_HEADER ${CMAKE_SOURCE_DIR}/relaycore/include/relaycore.h)
file(SHA256 ${RELAYCORE_HEADER} RELAYCORE_INTERFACE_FINGERPRINT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${RELAYCORE_HEADER})

add_library(relaycore_interface INTERFACE)
target_include_directories(relaycore_interface INTERFACE ${CMAKE_SOURCE_DIR}/relaycore/include)
target_compile_definitions(relaycore_interface INTERFACE
  RELAYCORE_INTERFACE_FINGERPRINT="${RELAYCORE_INTERFACE_FINGERPRINT}")
