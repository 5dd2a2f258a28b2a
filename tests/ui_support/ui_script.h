// UI scripts: the steps the Qt test driver (tests/qt_support/qt_script_driver.cpp) carries out
// on the real dialogs of a Qt host, for the Qt tests and for tests of the exports from a plain
// C program or the tool: $PRINTSCOUT_QT_SCRIPT holds the steps (separated by ';' or new lines),
// or "@" and the path of a file that holds them. Steps:
//
//   dialog <template id>     wait (up to 10 s) until that dialog is the innermost open one
//   wait <ms>                let time pass
//   click <control id>       click a button, check box or radio button
//   type <control id> <text> replace an edit's text, typed key by key (the rest of the step)
//   select <control id> <n>  choose item n of a combo box (with the arrow keys), list view or
//                            check-list box
//   check <control id> <n>   toggle the check box of check-list item n
//   ipaddress <id> <a.b.c.d> type the four fields of an IP address control
//   key <name>               press Tab, Return, Escape, Space, F1, Up, Down, Left or Right
//   closebox                 close the innermost dialog with its close box
//   answer <IDOK|IDCANCEL|IDYES|IDNO>  answer the next message box
//   file [<path>]            answer the next open-file dialog (no path: cancel)
//   screenshot <path>        write a PNG of the innermost dialog
//   untilenabled <control id> wait (up to 60 s) until the control is enabled (a search has
//                            ended and given its controls back)
//   enabled <control id>     expect the control to be enabled
//   disabled <control id>    expect the control to be disabled
//   masked <control id>      expect the edit to hide what is typed (a password)
//   text <control id> <text> expect the control's text (the rest of the step, compared whole;
//                            control id 0: the dialog's caption)
//   column <list id> <n> <texts>  expect column n of a list view, top to bottom, as the texts
//                            joined by ", " (the rest of the step; empty: no rows)
//
// A step that cannot be carried out (a dialog that does not come, a missing control) ends the
// script with a line on stderr, names and closes a message box nobody answers and closes the
// dialogs from the innermost outwards, so a test never hangs. An
// expectation that does not hold is counted and the script goes on.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui_types.h"

namespace ps::ui {

struct UiScriptStep {
  enum class Kind {
    Dialog,
    Wait,
    Click,
    Type,
    Select,
    Check,
    IpAddress,
    Key,
    Answer,
    File,
    Screenshot,
    CloseBox,
    ExpectEnabled,
    ExpectDisabled,
    ExpectMasked,
    ExpectText,
    ExpectColumn,
    UntilEnabled
  };
  Kind kind = Kind::Wait;
  int id = 0;        // template id (Dialog) or control id
  int number = 0;    // milliseconds (Wait), item index (Select, Check), answer (Answer),
                     // virtual key (Key), column (ExpectColumn)
  std::string text;  // typed text, address, path, expected text
};

// Nothing, with a message naming the step, for a script that cannot be read.
std::optional<std::vector<UiScriptStep>> ParseUiScript(std::string_view script,
                                                       std::string* error = nullptr);

}  // namespace ps::ui
