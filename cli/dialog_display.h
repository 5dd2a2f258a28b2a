// The check a dialog command makes before it opens its dialog: a display on which somebody can
// answer it. A Qt platform that shows no window (offscreen, minimal) counts as no display
// unless a test driver preloaded into the program works the dialog by the steps in
// $PRINTSCOUT_QT_SCRIPT: nobody else could answer it, and the command would wait for ever.
#pragma once

#include <string_view>

namespace ps::cli {

// Returns when the dialog can be shown and answered; otherwise prints one line on stderr
// ("printscout: <command>: ..." with what works instead) and ends the tool with status 2.
void RequireDialogDisplay(std::string_view command);

}  // namespace ps::cli
