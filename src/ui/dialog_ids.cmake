# Writes the id header of one dialog template: a constant for the template's id and one for
# every control the template names (the name after a control line's text).
# cmake -DINPUT=<resources/dialogs/N.dlg> -DOUTPUT=<dlgN.h> -P this file
file(STRINGS "${INPUT}" lines)
set(template_id "")
set(constants "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*dialog[ \t]+([0-9]+)[ \t]*$")
    set(template_id ${CMAKE_MATCH_1})
  elseif(line MATCHES "^[ \t]*(-?[0-9]+)[ \t].*\"[ \t]+([A-Z][A-Z0-9_]*)[ \t]*$")
    string(APPEND constants "inline constexpr int ${CMAKE_MATCH_2} = ${CMAKE_MATCH_1};\n")
  endif()
endforeach()
if(template_id STREQUAL "")
  message(FATAL_ERROR "${INPUT} names no dialog id")
endif()
get_filename_component(source "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp" "// Generated from resources/dialogs/${source} by dialog_ids.cmake; do not edit.
// The ids of template ${template_id} and of the controls it names.
#pragma once

namespace ps::ids::dlg${template_id} {

inline constexpr int kTemplateId = ${template_id};
${constants}
}  // namespace ps::ids::dlg${template_id}
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
