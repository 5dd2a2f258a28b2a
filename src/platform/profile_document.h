// The contents of one profile (INI) file, as the profile calls (profile_file.h) read and
// edit it. Parsing accepts any bytes: a line that is neither a section header nor a
// "key=value" entry is kept as it is, and a rewrite changes only the lines an edit touches.
//
// Lines: leading blanks are skipped; ";" starts a comment; "[name]" starts a section (the
// name runs to the last "]", blanks around it trimmed); any other line is an entry, its key
// before the first "=" and its value after it, both trimmed of blanks (a line without "="
// is a key without a value). Names compare without regard to ASCII case; the first section
// and the first key of a name count. Entries before the first section are kept but belong
// to no section. A NUL byte ends a line's meaning (the bytes after it are kept, not read).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ps::platform {

class ProfileDocument {
 public:
  static ProfileDocument Parse(std::string_view bytes);
  // The file's bytes: every line with the line break it had; lines added by edits (and a
  // last line that had none) get the file's own (CRLF when its first line ended so, else LF).
  std::string Serialize() const;

  // Section names in file order (nameless ones left out).
  std::vector<std::string> SectionNames() const;
  // The key names of the section in file order (empty ones left out); nullopt when there is
  // no such section.
  std::optional<std::vector<std::string>> KeyNames(std::string_view section) const;
  // The value, with one pair of enclosing quotes (" or ') removed; nullopt when the
  // section or key is missing or the key has no "=".
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;

  // Edits. SetValue refuses (false) what would not read back as written: a section name
  // that holds a line break, NUL or "]" or is blank-padded or empty; a key that holds a line
  // break, NUL or "=", starts with "[" or ";", or is blank-padded or empty; a value that holds
  // a line break or NUL. Deleting what is not there changes nothing.
  bool SetValue(std::string_view section, std::string_view key, std::string_view value);
  void DeleteKey(std::string_view section, std::string_view key);
  void DeleteSection(std::string_view section);

 private:
  enum class Kind { Other, Section, Entry };
  struct Line {
    std::string raw;     // the line as in the file, without its line break
    std::string ending;  // its line break; empty for a new line or an unterminated last one
    Kind kind = Kind::Other;
    std::string name;  // section name or key
    std::optional<std::string> value;
  };

  static Line ParseLine(std::string raw);
  // Index of the first header of the section, or lines_.size().
  std::size_t FindSection(std::string_view section) const;
  // One past the last line of the section that starts at header.
  std::size_t SectionEnd(std::size_t header) const;
  std::size_t FindKey(std::size_t header, std::string_view key) const;

  std::vector<Line> lines_;
  std::string newline_ = "\n";
};

}  // namespace ps::platform
