# The Modbus tests talk to libmodbus as an independent peer.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBMODBUS REQUIRED IMPORTED_TARGET libmodbus)
target_link_libraries(${target} PRIVATE PkgConfig::LIBMODBUS)
# The zsim suite waits on the simulator's replies.
set(ZCFG7_AREA_WAITING_SUITES wire/zsim_modbus)
