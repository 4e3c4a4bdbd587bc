# The device reads and the Zelbus switch wait on the simulator's link.
set(ZCFG7_AREA_WAITING_SUITES modules_device)
