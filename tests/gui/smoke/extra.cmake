# The smoke test starts the real program under a virtual X server and keeps what it grabbed.
add_dependencies(${target} zcfg7)
