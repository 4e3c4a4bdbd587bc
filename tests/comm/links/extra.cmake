# These suites wait on the simulator's replies and on the protocol's timeouts.
set(ZCFG7_AREA_WAITING_SUITES wires/zelbus_device protocol_wait)
