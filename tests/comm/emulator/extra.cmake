# The emulator serves zelbus on the fixed local address 127.0.0.1:23847: its tests take
# turns.
set(ZCFG7_AREA_TEST_PROPERTIES RESOURCE_LOCK zelbus_local_port)
# They keep both CTest slots although they mostly wait: beside more tests on a loaded
# two-processor machine, a debugger case once failed reading the emulator's identification.
