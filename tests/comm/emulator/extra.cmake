# The emulator serves zelbus on the fixed local address 127.0.0.1:23847: its tests take
# turns.
set(ZCFG7_AREA_TEST_PROPERTIES RESOURCE_LOCK zelbus_local_port)
# Starting emulators is mostly waiting for them.
set(ZCFG7_AREA_WAITING_SUITES emulator_start)
