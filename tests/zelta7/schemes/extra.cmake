# The zsim suite waits on the simulated panel's link.
set(ZCFG7_AREA_WAITING_SUITES scheme_zsim)
