# Record list panel with a card of 1,000 one-minute MP4 recordings, front and
# rear, with freeGPS: how soon the list is usable, its drives grouped and their
# summaries complete, beside `ls -l` of the folder.
add_executable(bench_drive_list ${CMAKE_CURRENT_LIST_DIR}/bench_drive_list.cpp)
target_link_libraries(bench_drive_list PRIVATE library_qt library_core Qt6::Widgets kestrel_warnings)
target_compile_definitions(bench_drive_list PRIVATE KESTREL_MAKE_DRIVE="$<TARGET_FILE:make-drive>")
add_dependencies(bench_drive_list make-drive)
