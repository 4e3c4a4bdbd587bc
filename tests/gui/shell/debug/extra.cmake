# The debugger tests run zsim as the emulator, which serves zelbus on the fixed local address
# 127.0.0.1:23847: they take turns with the other emulator tests.
set(ZCFG7_AREA_TEST_PROPERTIES RESOURCE_LOCK zelbus_local_port)
# The debugger window's suite waits on the emulator.
set(ZCFG7_AREA_WAITING_SUITES window_debug)
