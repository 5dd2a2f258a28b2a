# Writes a C++ file that holds resource files as byte arrays, with a lookup by name.
# cmake -DOUTPUT=<file.cpp> -DROOT=<resources folder> -DFILES="<rel>;<rel>;..." -P this file
set(body "")
set(table "")
set(index 0)
foreach(rel IN LISTS FILES)
  file(READ "${ROOT}/${rel}" hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){24})" "\\1\n    " bytes "${bytes}")
  string(APPEND body "const std::uint8_t kData${index}[] = {\n    ${bytes}0};\n")
  string(APPEND table "    {\"${rel}\", kData${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from resources/ by embed_resources.cmake; do not edit.
#include \"ui/embedded_resources.h\"

#include <cstddef>

namespace ps::ui {
namespace {

${body}
struct Entry {
  std::string_view name;
  const std::uint8_t* data;
  std::size_t size;
};

const Entry kEntries[] = {
${table}};

}  // namespace

std::span<const std::uint8_t> FindResourceData(std::string_view name) {
  for (const Entry& entry : kEntries) {
    if (entry.name == name) return {entry.data, entry.size};
  }
  return {};
}

}  // namespace ps::ui
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
