# The block help pages are checked where the build writes them, beside the program.
add_dependencies(${target} zcfg7_help)
