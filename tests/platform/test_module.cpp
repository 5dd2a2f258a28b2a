// A language-style module for the module loader tests: numbered texts and one more entry
// point.
#include <cstddef>

extern "C" const char* PrintscoutLoadString(unsigned id) {
  switch (id) {
    case 1:
      return "Hello";
    case 2:
      return "Gr\xc3\xbc\xc3\x9f"
             "e";  // "Grüße": two two-byte characters
    case 3:
      return "";
    default:
      return nullptr;
  }
}

extern "C" int PsTestAnswer() { return 42; }

// Which copy of the module this is, for the tests of the search order.
#ifndef PS_TEST_MODULE_ORIGIN
#define PS_TEST_MODULE_ORIGIN 0
#endif
extern "C" int PsTestOrigin() { return PS_TEST_MODULE_ORIGIN; }
