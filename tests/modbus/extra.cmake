# The Modbus tests talk to libmodbus as an independent peer, and share the simulator and pty
# support of the device tests.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBMODBUS REQUIRED IMPORTED_TARGET libmodbus)
target_link_libraries(${target} PRIVATE PkgConfig::LIBMODBUS)
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/comm/zsim_support.cpp)
