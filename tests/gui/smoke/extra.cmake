# The smoke test starts the real program under a virtual X server and keeps what it grabbed.
add_dependencies(${target} zcfg7)
# The debugging case runs the emulator, which serves zelbus on the fixed local address
# 127.0.0.1:23847: it takes turns with the other emulator tests.
set(ZCFG7_AREA_TEST_PROPERTIES RESOURCE_LOCK zelbus_local_port)
