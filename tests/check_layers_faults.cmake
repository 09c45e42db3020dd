# The layering check on small source trees: a tree whose includes all point down passes,
# and each include pointing up, written directly or through a form's custom widget, fails
# naming the file. Run as: cmake -DCHECK=<check_layers.cmake> -DWORK=<scratch folder> -P check_layers_faults.cmake

# A folder of its own for this run: two runs of the suite in one build may go side by side.
string(TIMESTAMP started "%Y%m%d%H%M%S%f")
string(RANDOM LENGTH 8 tag)
set(WORK "${WORK}/${started}-${tag}")

# A tree that keeps the layers: shell and pages use forms whose widgets sit below them.
function(write_sound_tree root)
  file(REMOVE_RECURSE "${root}")
  file(WRITE "${root}/common/Hub.h" "#include \"common/Payload.h\"\n#include \"HIDUsb.h\"\n")
  file(WRITE "${root}/common/Payload.h" "#pragma once\n")
  file(WRITE "${root}/device/Worker.h" "#include \"common/Hub.h\"\n")
  file(WRITE "${root}/widgets/Combo.h" "#pragma once\n")
  file(WRITE "${root}/pages/Page.cpp" "#include \"ui_Page.h\"\n#include \"device/Worker.h\"\n")
  file(WRITE "${root}/shell/Frame.cpp" "#include \"ui_Frame.h\"\n#include \"pages/Page.h\"\n")
  file(WRITE "${root}/forms/Page.ui" "<ui>\n <customwidget>\n  <header>widgets/Combo.h</header>\n </customwidget>\n</ui>\n")
  file(WRITE "${root}/forms/Frame.ui" "<ui>\n <customwidget>\n  <header>pages/Page.h</header>\n </customwidget>\n</ui>\n")
endfunction()

set(failures "")
# Each case: a name, the file it adds to the sound tree, that file's text, and the text the
# check's message must hold ("" when the tree is to pass).
function(check_case case path text expected)
  set(root "${WORK}/${case}")
  write_sound_tree("${root}")
  if(path)
    file(WRITE "${root}/${path}" "${text}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${root} -P "${CHECK}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expected STREQUAL "")
    if(NOT status EQUAL 0)
      string(APPEND failures "${case}: expected to pass, failed with:\n${err}\n")
    endif()
  elseif(status EQUAL 0)
    string(APPEND failures "${case}: expected to fail naming \"${expected}\", passed\n")
  else()
    string(FIND "${err}" "${expected}" at)
    if(at EQUAL -1)
      string(APPEND failures "${case}: the message does not name \"${expected}\":\n${err}\n")
    endif()
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

check_case(sound "" "" "")
check_case(common_into_device common/Hub.h "#include \"device/Worker.h\"\n" "common/Hub.h: #include \"device/Worker.h\"")
check_case(common_into_widgets common/Hub.h "#include <widgets/Combo.h>\n" "common/Hub.h: #include <widgets/Combo.h>")
check_case(device_into_pages device/Worker.cpp "  #  include \"pages/Page.h\"\n" "device/Worker.cpp")
check_case(page_form_names_shell forms/Page.ui
  "<ui>\n <customwidget>\n  <header location=\"global\">shell/Frame.h</header>\n </customwidget>\n</ui>\n"
  "pages/Page.cpp: forms/Page.ui <header location=\"global\">shell/Frame.h</header>")
check_case(common_form_names_widgets common/Panel.cpp "#include \"ui_Page.h\"\n"
  "common/Panel.cpp: forms/Page.ui <header>widgets/Combo.h</header>")

file(REMOVE_RECURSE "${WORK}")
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
