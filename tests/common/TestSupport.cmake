# SPDX-License-Identifier: GPL-3.0-or-later
# mp3player_add_test(NAME SOURCES file... [LABELS label...] [ENVIRONMENT VAR=value...])
# A Qt Test program linked with the window's library, run without a display server.
function(mp3player_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LABELS;ENVIRONMENT" ${ARGN})
  qt_add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  target_link_libraries(${name} PRIVATE player_ui Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy;${T_ENVIRONMENT}"
    LABELS "${T_LABELS}")
endfunction()
