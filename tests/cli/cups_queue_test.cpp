// The queue names add-queue gives and accepts: CUPS's rule, and a printer's name made to fit.
#include "cups_queue.h"

#include <gtest/gtest.h>

#include <string>

namespace ps::cli {
namespace {

// Feeds fixed strings to IsValidQueueName and printer names to QueueNameFrom, whose non-empty
// results must pass the first check too.
TEST(CupsQueue, ValidNames) {
  EXPECT_TRUE(IsValidQueueName("Alder-1"));
  EXPECT_TRUE(IsValidQueueName("office_2.floor"));
  EXPECT_TRUE(IsValidQueueName(std::string(127, 'q')));
  for (const char* bad : {"", "a b", "a/b", "a#b", "a\\b", "a?b", "a'b", "a\"b", "a@b", "a\tb",
                          "a\x7f", "caf\xC3\xA9"}) {
    EXPECT_FALSE(IsValidQueueName(bad)) << bad;
  }
  // With the 127 characters accepted above, this pins the longest name on both sides.
  EXPECT_FALSE(IsValidQueueName(std::string(128, 'q')));
}

TEST(CupsQueue, NamesFromPrinterNames) {
  struct Case {
    std::string printer;
    std::string queue;
  };
  // A run of unfit characters becomes one underscore, so " / " gives "_", and such runs at the
  // ends vanish: "  @home  " gives "home".
  const Case cases[] = {
      {"Alder-1", "Alder-1"},
      {"Lab printer #3 / floor 2", "Lab_printer_3_floor_2"},
      {"  @home  ", "home"},
      {"\x1b[31mred\x1b[0m", "[31mred_[0m"},
      {"caf\xC3\xA9 bar", "caf_bar"},
      {"/#?", ""},
      {std::string(200, 'n'), std::string(127, 'n')},
  };
  for (const Case& c : cases) {
    const std::string name = QueueNameFrom(c.printer);
    EXPECT_EQ(name, c.queue) << c.printer;
    // An empty result means that nothing usable was left.
    if (!name.empty()) {
      EXPECT_TRUE(IsValidQueueName(name)) << name;
    }
  }
}

}  // namespace
}  // namespace ps::cli
