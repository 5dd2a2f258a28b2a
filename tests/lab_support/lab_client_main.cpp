// The main() of a lab test that runs wholly inside the lab's client namespace: it enters the
// namespace of the lab its fixture brought up before any socket is opened, so that every
// broadcast of the tests goes out there, never on the host's own network; then it runs them. Without root (or without
// a lab) it runs them where it is, and they skip.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "lab_support/lab_network.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const std::string prefix = ps::CurrentLabPrefix();
  if (ps::LabTestsCanRun() && !prefix.empty()) {
    std::string error;
    if (!ps::EnterClientNamespace(prefix, &error)) {
      std::fprintf(stderr, "cannot enter the lab's client namespace: %s\n", error.c_str());
      return 1;
    }
  }
  return RUN_ALL_TESTS();
}
