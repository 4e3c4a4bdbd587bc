# The processor's zsim suite waits on the simulator's link.
set(ZCFG7_AREA_WAITING_SUITES wires/processor_zsim)
