// Build-time tool: turns a language table (id, tab, text; see strings.en.tsv for the form)
// into the C++ source of a language library, which exports PrintscoutLoadString. Every fault
// in the table stops the build with the file name, the line and what is wrong, so a broken
// translation never ships.
//
// Usage: string_table_compiler TABLE.tsv OUTPUT.cpp
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// Texts are loaded into 256-byte buffers (the terminating NUL included).
constexpr std::size_t kMaxTextBytes = 255;
// String ids are 16-bit on the system this library stands in for.
constexpr unsigned long kMaxId = 65535;

struct TableError {
  std::size_t line;
  std::string what;
};

std::optional<std::string> Unescape(std::string_view raw, std::string* problem) {
  std::string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      text += raw[i];
      continue;
    }
    if (i + 1 == raw.size()) {
      *problem = "a backslash ends the text (write \\\\ for one backslash)";
      return std::nullopt;
    }
    switch (raw[++i]) {
      case '\\':
        text += '\\';
        break;
      case 't':
        text += '\t';
        break;
      case 'n':
        text += '\n';
        break;
      default:
        *problem = std::string("unknown escape \\") + raw[i] + " (write \\\\ for one backslash)";
        return std::nullopt;
    }
  }
  return text;
}

// Reads the whole table; on the first fault returns it.
std::optional<TableError> ReadTable(std::istream& in, std::map<unsigned, std::string>* table) {
  std::string line;
  for (std::size_t number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) return TableError{number, "no tab between id and text"};
    const std::string_view idText(line.data(), tab);
    unsigned long id = 0;
    const auto [end, error] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
    if (error != std::errc{} || end != idText.data() + idText.size() || idText.empty()) {
      return TableError{number, "the id is not a decimal number"};
    }
    if (id == 0 || id > kMaxId) return TableError{number, "the id is not between 1 and 65535"};
    std::string problem;
    auto text = Unescape(std::string_view(line).substr(tab + 1), &problem);
    if (!text) return TableError{number, problem};
    if (text->empty()) return TableError{number, "the text is empty"};
    if (text->size() > kMaxTextBytes) {
      return TableError{number, "the text is longer than 255 bytes"};
    }
    if (text->find('\0') != std::string::npos) return TableError{number, "the text holds a NUL"};
    if (!table->emplace(static_cast<unsigned>(id), std::move(*text)).second) {
      return TableError{number, "id " + std::to_string(id) + " appears twice"};
    }
  }
  if (table->empty()) return TableError{0, "the table holds no texts"};
  return std::nullopt;
}

// A C++ string literal of the bytes; octal escapes (always three digits) for everything but
// plain printable ASCII, so no escape can swallow the character after it.
std::string Literal(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F && c != '?') {  // '?' avoids trigraph look-alikes
      out += static_cast<char>(c);
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out += escape;
    }
  }
  return out + "\"";
}

std::string Source(const std::string& tableName, const std::map<unsigned, std::string>& table) {
  std::ostringstream out;
  out << "// Generated from " << tableName << " by string_table_compiler. Do not edit.\n"
      << "#include <algorithm>\n#include <iterator>\n\n"
      << "namespace {\n\nstruct Entry {\n  unsigned id;\n  const char* text;\n};\n\n"
      << "// In ascending id order.\nconstexpr Entry kEntries[] = {\n";
  for (const auto& [id, text] : table) out << "    {" << id << "u, " << Literal(text) << "},\n";
  out << "};\n\n}  // namespace\n\n"
      << "extern \"C\" __attribute__((visibility(\"default\"))) const char* "
         "PrintscoutLoadString(unsigned id) {\n"
      << "  const Entry* found = std::lower_bound(std::begin(kEntries), std::end(kEntries), id,\n"
      << "      [](const Entry& entry, unsigned wanted) { return entry.id < wanted; });\n"
      << "  return found != std::end(kEntries) && found->id == id ? found->text : nullptr;\n"
      << "}\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: string_table_compiler TABLE.tsv OUTPUT.cpp\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  std::map<unsigned, std::string> table;
  if (auto error = ReadTable(in, &table)) {
    std::cerr << argv[1] << ":" << error->line << ": " << error->what << "\n";
    return 1;
  }
  const std::string source = Source(argv[1], table);
  // Written to a temporary file first, so an interrupted build leaves no half source behind.
  const std::string temporary = std::string(argv[2]) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << source;
    if (!out.flush()) {
      std::cerr << temporary << ": cannot be written\n";
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), argv[2]) != 0) {
    std::cerr << argv[2] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
