// Parsing of the dialog template files and the process-wide table of parsed templates.
#include "ui/dialog_template.h"

#include <charconv>
#include <map>
#include <mutex>
#include <utility>

#include "ui/embedded_resources.h"

namespace ps::ui {
namespace {

// Turns the line-based text of a dialog template into a DialogTemplate and keeps the result for
// later callers. LoadDialogTemplate looks an id up in its cache and, on a miss, hands the embedded
// file's text to ParseDialogTemplate. That function cuts the text into lines and reads each
// through a LineReader: a line starting with a whole number describes a control, other lines are
// headers. The helpers report bad input with an empty optional or false, and one bad line rejects
// the whole template.
struct NamedValue {
  std::string_view name;
  DWORD value;
};

// Names match exactly, including case, and a name missing here makes ParseStyles reject the
// control. "hidden" is absent because it clears a bit instead of adding one.
constexpr NamedValue kStyles[] = {
    {"WS_TABSTOP", WS_TABSTOP},
    {"WS_GROUP", WS_GROUP},
    {"WS_VSCROLL", WS_VSCROLL},
    {"WS_HSCROLL", WS_HSCROLL},
    {"WS_BORDER", WS_BORDER},
    {"WS_DISABLED", WS_DISABLED},
    {"disabled", WS_DISABLED},
    {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
    {"BS_BITMAP", BS_BITMAP},
    {"SS_LEFT", SS_LEFT},
    {"SS_CENTER", SS_CENTER},
    {"SS_RIGHT", SS_RIGHT},
    {"SS_ICON", SS_ICON},
    {"SS_BLACKFRAME", SS_BLACKFRAME},
    {"SS_ETCHEDHORZ", SS_ETCHEDHORZ},
    {"SS_ETCHEDFRAME", SS_ETCHEDFRAME},
    {"SS_NOTIFY", SS_NOTIFY},
    {"ES_PASSWORD", ES_PASSWORD},
    {"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
    {"ES_READONLY", ES_READONLY},
    {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
    {"LBS_NOTIFY", LBS_NOTIFY},
    {"LBS_OWNERDRAWFIXED", LBS_OWNERDRAWFIXED},
    {"LBS_HASSTRINGS", LBS_HASSTRINGS},
    {"LBS_NOINTEGRALHEIGHT", LBS_NOINTEGRALHEIGHT},
    {"LVS_REPORT", LVS_REPORT},
    {"LVS_SINGLESEL", LVS_SINGLESEL},
    {"LVS_SHOWSELALWAYS", LVS_SHOWSELALWAYS},
};

struct NamedKind {
  std::string_view name;
  ControlKind kind;
};

constexpr NamedKind kKinds[] = {
    {"pushbutton", ControlKind::PushButton},
    {"checkbox", ControlKind::CheckBox},
    {"radiobutton", ControlKind::RadioButton},
    {"groupbox", ControlKind::GroupBox},
    {"static", ControlKind::Static},
    {"edit", ControlKind::Edit},
    {"combobox", ControlKind::ComboBox},
    {"listview", ControlKind::ListView},
    {"checklistbox", ControlKind::CheckListBox},
    {"ipaddress", ControlKind::IpAddress},
};

// Splits one line into words; a double-quoted word may hold spaces and \" or \\ escapes.
class LineReader {
 public:
  explicit LineReader(std::string_view line) : line_(line) {}

  bool AtEnd() {
    SkipSpaces();
    return pos_ >= line_.size();
  }

  // Empty both at the end of the line and for a quoted word with no closing quote; call AtEnd
  // first to tell the two apart. An unquoted word ends only at a space or tab, so a quote in its
  // middle is an ordinary character.
  std::optional<std::string> Word() {
    SkipSpaces();
    if (pos_ >= line_.size()) return std::nullopt;
    if (line_[pos_] == '"') return Quoted();
    size_t start = pos_;
    while (pos_ < line_.size() && line_[pos_] != ' ' && line_[pos_] != '\t') ++pos_;
    return std::string(line_.substr(start, pos_ - start));
  }

  // A word that is not quoted.
  std::optional<std::string> Bare() {
    SkipSpaces();
    if (pos_ < line_.size() && line_[pos_] == '"') return std::nullopt;
    return Word();
  }

  // The number must fill the word: "-3" is read, while "12x", "+5" and a value too large for int
  // all give nothing.
  std::optional<int> Number() {
    auto word = Word();
    if (!word) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(word->data(), word->data() + word->size(), value);
    if (ec != std::errc() || end != word->data() + word->size()) return std::nullopt;
    return value;
  }

  // Insists on the quotes, so a control without text must still write "", which yields an empty
  // string and not a failure.
  std::optional<std::string> Text() {
    SkipSpaces();
    if (pos_ >= line_.size() || line_[pos_] != '"') return std::nullopt;
    return Quoted();
  }

 private:
  void SkipSpaces() {
    while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
  }

  // Expects pos_ on the opening quote and leaves it just past the closing one.
  std::optional<std::string> Quoted() {
    std::string out;
    ++pos_;  // opening quote
    while (pos_ < line_.size()) {
      char c = line_[pos_++];
      if (c == '"') return out;
      // A backslash makes the next character literal, whichever it is, so \" does not end the word
      // and \n gives a plain n.
      if (c == '\\' && pos_ < line_.size()) c = line_[pos_++];
      out += c;
    }
    return std::nullopt;  // no closing quote
  }

  // A view, not a copy: the line's text must outlive the reader.
  std::string_view line_;
  size_t pos_ = 0;
};

// The style bits of a styles word, and the anchors it names into anchors.
std::optional<DWORD> ParseStyles(std::string_view text, Anchors& anchors) {
  DWORD style = WS_VISIBLE;
  if (text == "-") return style;
  while (!text.empty()) {
    size_t bar = text.find('|');
    std::string_view name = text.substr(0, bar);
    text = bar == std::string_view::npos ? std::string_view() : text.substr(bar + 1);
    if (name == "hidden") {
      style &= ~WS_VISIBLE;
      continue;
    }
    if (const std::optional<Anchors> anchor = AnchorNamed(name)) {
      anchors |= *anchor;
      continue;
    }
    bool known = false;
    for (const NamedValue& entry : kStyles) {
      if (entry.name == name) {
        style |= entry.value;
        known = true;
        break;
      }
    }
    if (!known) return std::nullopt;
  }
  return style;
}

std::optional<ControlKind> ParseKind(std::string_view name) {
  for (const NamedKind& entry : kKinds) {
    if (entry.name == name) return entry.kind;
  }
  return std::nullopt;
}

// A control's name: a C identifier in capitals, digits and '_' ("IDC_USER_NAME"); the build
// turns it into a constant of the template's id header.
bool IsControlName(std::string_view name) {
  if (name.empty() || !(name.front() >= 'A' && name.front() <= 'Z')) return false;
  for (char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

std::optional<ControlTemplate> ParseControl(LineReader& reader, int id) {
  ControlTemplate control;
  control.id = (id == 65535) ? IDC_STATIC : id;
  auto kindWord = reader.Word();
  auto stylesWord = reader.Word();
  if (!kindWord || !stylesWord) return std::nullopt;
  auto kind = ParseKind(*kindWord);
  auto style = ParseStyles(*stylesWord, control.anchors);
  auto x = reader.Number();
  auto y = reader.Number();
  auto cx = reader.Number();
  auto cy = reader.Number();
  auto text = reader.Text();
  if (!kind || !style || !x || !y || !cx || !cy || !text) return std::nullopt;
  if (!reader.AtEnd()) {
    auto name = reader.Bare();
    if (!name || !IsControlName(*name) || !reader.AtEnd()) return std::nullopt;
    control.name = std::move(*name);
  }
  if (*cx < 0 || *cy < 0) return std::nullopt;
  control.kind = *kind;
  control.style = *style;
  control.rect = {*x, *y, *x + *cx, *y + *cy};
  control.text = std::move(*text);
  return control;
}

// One header line ("dialog", "caption", "font", "size"); false on a malformed one.
bool ParseHeader(std::string_view keyword, LineReader& reader, DialogTemplate& dialog) {
  if (keyword == "dialog") {
    auto id = reader.Number();
    if (!id) return false;
    dialog.id = *id;
  } else if (keyword == "caption") {
    auto text = reader.Text();
    if (!text) return false;
    dialog.caption = std::move(*text);
  } else if (keyword == "font") {
    auto points = reader.Number();
    auto face = reader.Text();
    if (!points || !face || *points <= 0) return false;
    dialog.fontPoints = *points;
    dialog.fontFace = std::move(*face);
  } else if (keyword == "resizable") {
    dialog.resizable = true;
  } else if (keyword == "size") {
    auto cx = reader.Number();
    auto cy = reader.Number();
    if (!cx || !cy || *cx <= 0 || *cy <= 0) return false;
    dialog.size = {*cx, *cy};
  } else {
    return false;
  }
  return reader.AtEnd();
}

}  // namespace

// Ids may repeat, and the first in file order wins. The pointer refers into controls, so it holds
// only while that vector is unchanged.
const ControlTemplate* DialogTemplate::Find(int controlId) const {
  for (const ControlTemplate& control : controls) {
    if (control.id == controlId) return &control;
  }
  return nullptr;
}

std::optional<DialogTemplate> ParseDialogTemplate(std::string_view text, std::string* error) {
  DialogTemplate dialog;
  int lineNumber = 0;
  while (!text.empty()) {
    size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    ++lineNumber;
    // Accepts files with CRLF line ends.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    LineReader reader(line);
    if (reader.AtEnd()) continue;
    LineReader peek(line);
    auto first = peek.Word();
    if (first && !first->empty() && first->front() == '#') continue;
    bool ok = false;
    int id = 0;
    const char* begin = first ? first->data() : nullptr;
    const char* stop = first ? first->data() + first->size() : nullptr;
    if (!first || first->empty()) {
      // Only a word that is a number to its last character starts a control; "12abc" goes to
      // ParseHeader, which refuses it as an unknown keyword.
      ok = false;  // an unterminated or empty quoted word where a keyword or id belongs
    } else if (auto [end, ec] = std::from_chars(begin, stop, id);
               ec == std::errc() && end == stop) {
      auto control = ParseControl(peek, id);
      if (control) {
        dialog.controls.push_back(std::move(*control));
        ok = true;
      }
    } else {
      ok = ParseHeader(*first, peek, dialog);
    }
    if (!ok) {
      if (error)
        *error =
            "line " + std::to_string(lineNumber) + ": cannot read \"" + std::string(line) + "\"";
      return std::nullopt;
    }
  }
  // Zero stands for "not given", so an explicit "dialog 0" is refused too.
  if (dialog.id == 0 || dialog.size.cx == 0) {
    if (error) *error = "the template names no dialog id or size";
    return std::nullopt;
  }
  return dialog;
}

const DialogTemplate* LoadDialogTemplate(int id) {
  static std::mutex mutex;
  static std::map<int, std::optional<DialogTemplate>> cache;
  // Held through the parse as well, so two threads asking for the same new id cannot both load it.
  std::lock_guard lock(mutex);
  auto it = cache.find(id);
  if (it == cache.end()) {
    auto data = FindResourceData("dialogs/" + std::to_string(id) + ".dlg");
    std::optional<DialogTemplate> parsed;
    if (!data.empty()) {
      parsed = ParseDialogTemplate(
          std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
      // The id inside the file must agree with the one in its name; otherwise it counts as no
      // template.
      if (parsed && parsed->id != id) parsed.reset();
    }
    // Failures are stored as an empty optional, so a bad or absent id is not tried again. Map
    // entries do not move on later inserts, which keeps pointers already returned valid.
    it = cache.emplace(id, std::move(parsed)).first;
  }
  return it->second ? &*it->second : nullptr;
}

}  // namespace ps::ui
