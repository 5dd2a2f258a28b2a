// Parsing, lookup and editing of profile (INI) file contents.
#include "platform/profile_document.h"

#include "platform/ascii_case.h"

namespace ps::platform {
namespace {

// Splits the bytes of an INI file into lines, finds and edits sections and keys among them, and
// joins them into bytes again. Each line holds its raw text beside the name and value parsed from
// it: lookups read the parsed parts, while serializing writes only raw text and line breaks. Edits
// therefore replace, insert or erase whole lines, so that the two views cannot drift apart. Work
// on a section first finds its header index, and the helpers that take that index rely on it being
// valid.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool HasAny(std::string_view text, std::string_view bytes) {
  return text.find_first_of(bytes) != std::string_view::npos;
}

bool IsTrimmed(std::string_view text) { return !text.empty() && Trim(text) == text; }

// The explicit length keeps the NUL in the set; a plain C string would end before it.
const std::string_view kLineBreaksAndNul("\r\n\0", 3);

}  // namespace

ProfileDocument::Line ProfileDocument::ParseLine(std::string raw) {
  Line line;
  std::string_view text(raw);
  text = text.substr(0, text.find('\0'));
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  if (!text.empty() && text.front() == '[') {
    // The last "]" closes the name, so "[a]b] x" names the section "a]b". Without any "]" the line
    // stays Other and is merely preserved.
    std::size_t close = text.rfind(']');
    if (close != std::string_view::npos) {
      line.kind = Kind::Section;
      line.name = std::string(Trim(text.substr(1, close - 1)));
    }
  } else if (!text.empty() && text.front() != ';') {
    line.kind = Kind::Entry;
    std::size_t equals = text.find('=');
    line.name = std::string(Trim(text.substr(0, equals)));
    // "key=" gets an empty value and "key" gets none; Value reports only the second as missing.
    if (equals != std::string_view::npos) line.value = std::string(Trim(text.substr(equals + 1)));
  }
  // text is a view into raw, so raw may be moved only after name and value have been copied out.
  line.raw = std::move(raw);
  return line;
}

ProfileDocument ProfileDocument::Parse(std::string_view bytes) {
  ProfileDocument document;
  std::size_t first_break = bytes.find('\n');
  if (first_break != std::string_view::npos && first_break > 0 && bytes[first_break - 1] == '\r') {
    document.newline_ = "\r\n";
  }
  // A UTF-8 byte order mark stays in the first line's raw text but is not part of its name.
  std::size_t bom = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    std::string_view raw = bytes.substr(start, end == std::string_view::npos ? end : end - start);
    std::string ending = end == std::string_view::npos ? "" : "\n";
    if (!raw.empty() && raw.back() == '\r') {
      raw.remove_suffix(1);
      if (!ending.empty()) ending = "\r\n";
    }
    Line line = ParseLine(std::string(start == 0 ? raw.substr(bom) : raw));
    // ParseLine may have been given the line without its byte order mark; the full text is
    // restored so that Serialize writes the mark back.
    line.raw = std::string(raw);
    line.ending = std::move(ending);
    document.lines_.push_back(std::move(line));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return document;
}

std::string ProfileDocument::Serialize() const {
  std::string bytes;
  for (const auto& line : lines_) {
    bytes += line.raw;
    if (!line.ending.empty()) {
      bytes += line.ending;
    } else {
      // A line that ends in CR keeps it only when CR LF follows (a lone LF would take it).
      bytes += line.raw.ends_with('\r') ? std::string_view("\r\n") : std::string_view(newline_);
    }
  }
  return bytes;
}

std::size_t ProfileDocument::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Kind::Section && EqualsIgnoreAsciiCase(lines_[i].name, section)) {
      return i;
    }
  }
  // The line count stands for "not found", here and in FindKey; callers must compare against it
  // before using the index.
  return lines_.size();
}

std::size_t ProfileDocument::SectionEnd(std::size_t header) const {
  // Starts past the header, since the header is itself a Section line and would end the search at
  // once.
  std::size_t end = header + 1;
  while (end < lines_.size() && lines_[end].kind != Kind::Section) ++end;
  return end;
}

std::size_t ProfileDocument::FindKey(std::size_t header, std::string_view key) const {
  std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i) {
    if (lines_[i].kind == Kind::Entry && EqualsIgnoreAsciiCase(lines_[i].name, key)) return i;
  }
  return lines_.size();
}

std::vector<std::string> ProfileDocument::SectionNames() const {
  std::vector<std::string> names;
  for (const auto& line : lines_) {
    if (line.kind == Kind::Section && !line.name.empty()) names.push_back(line.name);
  }
  return names;
}

std::optional<std::vector<std::string>> ProfileDocument::KeyNames(std::string_view section) const {
  std::size_t header = FindSection(section);
  if (header == lines_.size()) return std::nullopt;
  std::vector<std::string> names;
  std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i) {
    if (lines_[i].kind == Kind::Entry && !lines_[i].name.empty()) names.push_back(lines_[i].name);
  }
  return names;
}

std::optional<std::string> ProfileDocument::Value(std::string_view section,
                                                  std::string_view key) const {
  std::size_t header = FindSection(section);
  if (header == lines_.size()) return std::nullopt;
  std::size_t at = FindKey(header, key);
  if (at == lines_.size() || !lines_[at].value) return std::nullopt;
  std::string_view value = *lines_[at].value;
  // The size test keeps a lone quote character from serving as both ends. "'a b'" gives "a b",
  // while a value with unlike quotes is left as it is.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

bool ProfileDocument::SetValue(std::string_view section, std::string_view key,
                               std::string_view value) {
  // All arguments are checked before any line is touched, so a refused call leaves the document
  // unchanged.
  if (!IsTrimmed(section) || HasAny(section, kLineBreaksAndNul) || HasAny(section, "]")) {
    return false;
  }
  if (!IsTrimmed(key) || HasAny(key, kLineBreaksAndNul) || HasAny(key, "=") || key.front() == '[' ||
      key.front() == ';') {
    return false;
  }
  if (HasAny(value, kLineBreaksAndNul)) return false;

  std::size_t header = FindSection(section);
  if (header == lines_.size()) {
    // Sets the new section off with a blank line, unless the document is empty or already ends in
    // one.
    if (!lines_.empty() && !Trim(lines_.back().raw).empty()) lines_.push_back(ParseLine(""));
    lines_.push_back(ParseLine("[" + std::string(section) + "]"));
    lines_.push_back(ParseLine(std::string(key) + "=" + std::string(value)));
    return true;
  }
  std::size_t at = FindKey(header, key);
  if (at != lines_.size()) {
    // The key keeps its spelling (and indentation) from the file.
    std::string_view raw(lines_[at].raw);
    // Cuts at the NUL as ParseLine does, so that an "=" behind it is not taken for the separator.
    raw = raw.substr(0, raw.find('\0'));
    std::size_t equals = raw.find('=');
    std::string kept(equals == std::string_view::npos ? raw : raw.substr(0, equals));
    while (!kept.empty() && IsBlank(kept.back())) kept.pop_back();
    // Setting 90 on "  Port = 80" gives "  Port=90". The new line has no ending of its own, so
    // Serialize gives it the document's line break.
    lines_[at] = ParseLine(kept + "=" + std::string(value));
    return true;
  }
  // A new key goes after the section's last entry (blank lines and comments after it stay
  // where they are), or right under the header.
  std::size_t insert = header + 1;
  std::size_t end = SectionEnd(header);
  // With the header at 4, entries at 5 and 6 and a blank line at 7, insert ends as 7 and the new
  // key lands before the blank line.
  for (std::size_t i = header + 1; i < end; ++i) {
    if (lines_[i].kind == Kind::Entry) insert = i + 1;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert),
                ParseLine(std::string(key) + "=" + std::string(value)));
  return true;
}

void ProfileDocument::DeleteKey(std::string_view section, std::string_view key) {
  std::size_t header = FindSection(section);
  if (header == lines_.size()) return;
  std::size_t at = FindKey(header, key);
  // Only the first match is erased; a later key of the same name in the section then becomes the
  // one that lookups find.
  if (at != lines_.size()) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
}

void ProfileDocument::DeleteSection(std::string_view section) {
  std::size_t header = FindSection(section);
  if (header == lines_.size()) return;
  std::size_t end = SectionEnd(header);
  // The range stops before the next header, so comments and blank lines inside the section go with
  // it.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
               lines_.begin() + static_cast<std::ptrdiff_t>(end));
}

}  // namespace ps::platform
