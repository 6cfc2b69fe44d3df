# The player's start of a recording, by where its telemetry lies.
add_executable(bench_player_telemetry ${CMAKE_CURRENT_LIST_DIR}/bench_player_telemetry.cpp)
target_link_libraries(bench_player_telemetry PRIVATE app_qt benchmark::benchmark kestrel_warnings)
add_dependencies(bench_player_telemetry make-recording make-telemetry)
target_compile_definitions(bench_player_telemetry PRIVATE
  KESTREL_MAKE_RECORDING="$<TARGET_FILE:make-recording>"
  KESTREL_MAKE_TELEMETRY="$<TARGET_FILE:make-telemetry>")
