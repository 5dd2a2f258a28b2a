// The reader of UI scripts, which the Qt test driver carries out: every step with its
// arguments, and what it refuses, naming the step.
#include <gtest/gtest.h>

#include <string>

#include "ui_support/ui_script.h"

namespace ps::ui {
namespace {

using Kind = UiScriptStep::Kind;

// Checks the script parser from both sides. One long script, its steps separated by semicolons or
// newlines, is compared position by position with a table of expected steps; a list of malformed
// steps must each be refused with an error that gives the step's number.
TEST(UiScript, ReadsEveryStepWithItsArguments) {
  auto steps = ParseUiScript(
      "dialog 3002; wait 50; click 3021\ntype 3026 alice smith; select 3034 1; check 3017 2;"
      " ipaddress 1050 10.0.0.1; key Escape; answer IDYES; file /tmp/a.id; file; screenshot"
      " /tmp/s.png; closebox; enabled 1; disabled 3026; masked 3030; # a comment\n"
      "text 208 Press Start Discovery.; text 0 Local Discovery; untilenabled 2;"
      " column 1022 1 198.51.100.12, 198.51.100.16; column 1022 0");
  ASSERT_TRUE(steps);
  // A field the step does not use is expected to be zero or empty, so the parser must not leave
  // stray values there.
  struct Expected {
    Kind kind;
    int id;
    int number;
    const char* text;
  };
  const Expected expected[] = {
      {Kind::Dialog, 3002, 0, ""},
      {Kind::Wait, 0, 50, ""},
      {Kind::Click, 3021, 0, ""},
      {Kind::Type, 3026, 0, "alice smith"},
      {Kind::Select, 3034, 1, ""},
      {Kind::Check, 3017, 2, ""},
      {Kind::IpAddress, 1050, 0, "10.0.0.1"},
      {Kind::Key, 0, VK_ESCAPE, ""},
      {Kind::Answer, 0, ps::platform::IDYES, ""},
      {Kind::File, 0, 0, "/tmp/a.id"},
      {Kind::File, 0, 0, ""},
      {Kind::Screenshot, 0, 0, "/tmp/s.png"},
      {Kind::CloseBox, 0, 0, ""},
      {Kind::ExpectEnabled, 1, 0, ""},
      {Kind::ExpectDisabled, 3026, 0, ""},
      {Kind::ExpectMasked, 3030, 0, ""},
      {Kind::ExpectText, 208, 0, "Press Start Discovery."},
      {Kind::ExpectText, 0, 0, "Local Discovery"},
      {Kind::UntilEnabled, 2, 0, ""},
      {Kind::ExpectColumn, 1022, 1, "198.51.100.12, 198.51.100.16"},
      {Kind::ExpectColumn, 1022, 0, ""},
  };
  // Stops the test on a different count, since the loop indexes both lists. The trailing comment
  // in the script yields no step, which leaves 21.
  ASSERT_EQ(steps->size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ((*steps)[i].kind, expected[i].kind) << i;
    EXPECT_EQ((*steps)[i].id, expected[i].id) << i;
    EXPECT_EQ((*steps)[i].number, expected[i].number) << i;
    EXPECT_EQ((*steps)[i].text, expected[i].text) << i;
  }
}

TEST(UiScript, RefusesWhatItCannotReadNamingTheStep) {
  // Covers missing, surplus, non-numeric and negative arguments, unknown names for keys and
  // answers, and an unknown step.
  const char* bad[] = {
      "click",        "click x",    "click 1 2",  "wait -5",      "select 3034", "select 3034 -1",
      "key Home",     "answer OK",  "screenshot", "closebox now", "enabled",     "masked 1 2",
      "untilenabled", "dance 3002", "text",       "text x y",     "column 1022", "column 1022 -1 a",
  };
  for (const char* step : bad) {
    std::string error;
    // A valid step goes first, so the refused one is number 2, counting from 1.
    EXPECT_FALSE(ParseUiScript(std::string("dialog 3002; ") + step, &error)) << step;
    EXPECT_NE(error.find("step 2"), std::string::npos) << step << ": " << error;
  }
}

}  // namespace
}  // namespace ps::ui
