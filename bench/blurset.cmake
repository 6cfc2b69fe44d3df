# The blur's measuring set: plates and faces the finder was never tuned on, generated here (not in
# the tests), followed and blurred as the copy is, and measured for what stays readable.
add_executable(bench_blur_set ${CMAKE_CURRENT_LIST_DIR}/bench_blur_set.cpp)
target_link_libraries(bench_blur_set PRIVATE export_core Qt6::Gui kestrel_warnings)
