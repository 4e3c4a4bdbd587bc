# The zsim suites spend their time waiting on the simulated panels' links.
set(ZCFG7_AREA_WAITING_SUITES types_and_versions/state_trend_zsim types_and_versions/panel_zsim types_and_versions/rig_zsim layouts/bar_info_panel_zsim)
