// The reader of UI scripts.
#include "ui_support/ui_script.h"

#include <charconv>

namespace ps::ui {
namespace {

struct NamedNumber {
  std::string_view name;
  int value;
};

constexpr NamedNumber kAnswers[] = {
    {"IDOK", ps::platform::IDOK},
    {"IDCANCEL", ps::platform::IDCANCEL},
    {"IDYES", ps::platform::IDYES},
    {"IDNO", ps::platform::IDNO},
};

constexpr NamedNumber kKeys[] = {
    {"Tab", VK_TAB},     {"Return", VK_RETURN}, {"Escape", VK_ESCAPE},
    {"Space", VK_SPACE}, {"F1", VK_F1},         {"Up", VK_UP},
    {"Down", VK_DOWN},   {"Left", VK_LEFT},     {"Right", VK_RIGHT},
};

// Returns a narrower view of the same characters, so the script's storage must outlive it.
// Newlines aren't stripped, since ParseUiScript has already split on them.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// The first word of text, which is left holding the rest.
std::string_view TakeWord(std::string_view& text) {
  // Trimming works on both ends, so taking the verb also drops the blanks at the end of the whole
  // step.
  text = Trim(text);
  size_t end = 0;
  while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
  std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  // With "type 5  ab", the second call takes "5" and drops one blank, leaving " ab" as the text to
  // type.
  if (!text.empty()) text.remove_prefix(1);  // one separating blank; the rest is kept as is
  return word;
}

// Accepts a whole decimal word with an optional minus sign. The end check refuses "12x", and ec
// refuses a value too large for int. Callers that need a non-negative number check that
// themselves.
std::optional<int> Number(std::string_view word) {
  int value = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (word.empty() || ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

// The match is exact and case-sensitive, so "return" does not find "Return".
std::optional<int> Named(const NamedNumber* table, size_t count, std::string_view word) {
  for (size_t i = 0; i < count; ++i) {
    if (table[i].name == word) return table[i].value;
  }
  return std::nullopt;
}

// Each TakeWord call shortens line, so the words must be taken in script order. Steps with a fixed
// number of words then require the remainder to be blank, which turns a stray extra word into an
// error.
std::optional<UiScriptStep> ParseStep(std::string_view line) {
  using Kind = UiScriptStep::Kind;
  UiScriptStep step;
  const std::string_view verb = TakeWord(line);
  auto idAndNothing = [&](Kind kind) -> std::optional<UiScriptStep> {
    auto id = Number(TakeWord(line));
    if (!id || !Trim(line).empty()) return std::nullopt;
    step.kind = kind;
    step.id = *id;
    return step;
  };
  if (verb == "dialog") return idAndNothing(Kind::Dialog);
  if (verb == "click") return idAndNothing(Kind::Click);
  if (verb == "enabled") return idAndNothing(Kind::ExpectEnabled);
  if (verb == "untilenabled") return idAndNothing(Kind::UntilEnabled);
  if (verb == "disabled") return idAndNothing(Kind::ExpectDisabled);
  if (verb == "masked") return idAndNothing(Kind::ExpectMasked);
  if (verb == "closebox") {
    if (!Trim(line).empty()) return std::nullopt;
    step.kind = Kind::CloseBox;
    return step;
  }
  if (verb == "wait") {
    auto ms = Number(TakeWord(line));
    if (!ms || *ms < 0 || !Trim(line).empty()) return std::nullopt;
    step.kind = Kind::Wait;
    step.number = *ms;
    return step;
  }
  if (verb == "type" || verb == "ipaddress" || verb == "text") {
    auto id = Number(TakeWord(line));
    if (!id) return std::nullopt;
    step.kind = verb == "type" ? Kind::Type : verb == "text" ? Kind::ExpectText : Kind::IpAddress;
    step.id = *id;
    // Typed and expected text keeps its extra leading blanks, as they may matter; an address does
    // not. The text may be empty.
    step.text = std::string(step.kind == Kind::IpAddress ? Trim(line) : line);
    return step;
  }
  if (verb == "select" || verb == "check") {
    // Two separate statements, because id and index must be taken from line in this order.
    auto id = Number(TakeWord(line));
    auto index = Number(TakeWord(line));
    if (!id || !index || *index < 0 || !Trim(line).empty()) return std::nullopt;
    step.kind = verb == "select" ? Kind::Select : Kind::Check;
    step.id = *id;
    step.number = *index;
    return step;
  }
  if (verb == "column") {
    auto id = Number(TakeWord(line));
    auto column = Number(TakeWord(line));
    if (!id || !column || *column < 0) return std::nullopt;
    step.kind = Kind::ExpectColumn;
    step.id = *id;
    step.number = *column;
    // Empty text is accepted here, as it stands for a list without rows.
    step.text = std::string(Trim(line));
    return step;
  }
  if (verb == "key" || verb == "answer") {
    const bool key = verb == "key";
    auto value = key ? Named(kKeys, std::size(kKeys), TakeWord(line))
                     : Named(kAnswers, std::size(kAnswers), TakeWord(line));
    if (!value || !Trim(line).empty()) return std::nullopt;
    step.kind = key ? Kind::Key : Kind::Answer;
    step.number = *value;
    return step;
  }
  if (verb == "file" || verb == "screenshot") {
    step.kind = verb == "file" ? Kind::File : Kind::Screenshot;
    step.text = std::string(Trim(line));
    // An empty path is meaningful for "file", where it cancels the dialog, but a screenshot needs
    // somewhere to go.
    if (step.kind == Kind::Screenshot && step.text.empty()) return std::nullopt;
    return step;
  }
  return std::nullopt;
}

}  // namespace

// All or nothing: one unreadable step discards those already parsed. An empty script yields an
// empty list, not a failure, and error is written only on failure.
std::optional<std::vector<UiScriptStep>> ParseUiScript(std::string_view script,
                                                       std::string* error) {
  std::vector<UiScriptStep> steps;
  int number = 0;
  while (!script.empty()) {
    // There is no quoting or escaping, so a step's text cannot contain ';'.
    size_t end = script.find_first_of(";\n");
    std::string_view line = script.substr(0, end);
    script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
    // Blank and comment pieces count too: in "click 1;;foo" the error names step 3.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A comment also ends at ';', so "# a; click 1" still clicks.
    if (Trim(line).empty() || Trim(line).front() == '#') continue;
    auto step = ParseStep(line);
    if (!step) {
      if (error)
        *error =
            "step " + std::to_string(number) + ": cannot read \"" + std::string(Trim(line)) + "\"";
      return std::nullopt;
    }
    steps.push_back(std::move(*step));
  }
  return steps;
}

}  // namespace ps::ui
