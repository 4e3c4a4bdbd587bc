# The smoke test starts the real program under a virtual X server and keeps what it grabbed.
target_compile_definitions(${target} PRIVATE ZCFG7_PATH="$<TARGET_FILE:zcfg7>"
  SMOKE_OUTPUT_DIR="${CMAKE_BINARY_DIR}/smoke")
add_dependencies(${target} zcfg7)
