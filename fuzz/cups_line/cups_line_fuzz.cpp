// libFuzzer target for the CUPS backend's device line: the input's NUL-separated parts are a
// printer's address, port object, model, family, name and location. Whatever they hold, the
// line is one line under 2,048 bytes, reads back (as cups-deviced reads it) as the class, the
// URI and exactly four quoted fields, each valid UTF-8 without control characters, and the
// device ID has exactly the three fields MFG, MDL and CLS.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device_line.h"

namespace {

std::vector<std::string> Parts(std::string_view data) {
  std::vector<std::string> parts;
  while (parts.size() < 5) {
    const std::size_t nul = data.find('\0');
    parts.emplace_back(data.substr(0, nul));
    data = nul == std::string_view::npos ? std::string_view() : data.substr(nul + 1);
  }
  parts.emplace_back(data);
  return parts;
}

// The quoted fields after "network URI ", unescaped; traps on anything else.
std::vector<std::string> Fields(const std::string& line) {
  std::size_t at = line.find(' ', line.find(' ') + 1) + 1;
  std::vector<std::string> fields;
  while (at < line.size() && line[at] == '"') {
    std::string field;
    for (++at; at < line.size() && line[at] != '"'; ++at) {
      if (line[at] == '\\') ++at;
      field += line[at];
    }
    if (at >= line.size()) __builtin_trap();
    fields.push_back(field);
    ++at;
    if (line[at] != ' ' && line[at] != '\n') __builtin_trap();
    ++at;
  }
  if (at != line.size()) __builtin_trap();
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> parts =
      Parts(std::string_view(reinterpret_cast<const char*>(data), size));
  ps::cups::FoundPrinter printer;
  printer.address = parts[0];
  printer.port = ps::cups::PortOfText(parts[1]);
  printer.model = parts[2];
  printer.family = parts[3];
  printer.name = parts[4];
  printer.location = parts[5];
  if (printer.port < 1 || printer.port > 65535) __builtin_trap();
  const std::string line = ps::cups::DeviceLine(printer);
  if (line.size() >= 2048 || line.find('\n') != line.size() - 1) __builtin_trap();
  if (line.rfind("network socket://", 0) != 0) __builtin_trap();
  const std::vector<std::string> fields = Fields(line);
  if (fields.size() != 4) __builtin_trap();
  for (const std::string& field : fields) {
    if (ps::cups::CleanText(field, field.size()) != field) __builtin_trap();
  }
  // Make and model, info and location at most 127 bytes; the device ID two such values and
  // its three keys.
  constexpr std::size_t kDeviceIdBytes =
      2 * ps::cups::kFieldBytes + sizeof "MFG:;MDL:;CLS:PRINTER;";
  if (fields[0].size() > ps::cups::kFieldBytes || fields[1].size() > ps::cups::kFieldBytes ||
      fields[3].size() > ps::cups::kFieldBytes || fields[2].size() > kDeviceIdBytes) {
    __builtin_trap();
  }
  int separators = 0;
  for (const char c : fields[2]) separators += (c == ';') ? 1 : 0;
  if (separators != 3 || fields[2].rfind("MFG:", 0) != 0) __builtin_trap();
  return 0;
}
