// Module loading by Windows-style names, entry points, and LoadStringA's cutting.
#include "platform/module_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/platform_test_support.h"

namespace ps::platform {
namespace {

using testing::ScopedEnv;

// Loads small test modules through the Windows-style calls and checks what comes back. A test
// turns a name into a handle with LoadLibraryA, then passes it to GetProcAddress or LoadStringA.
// Bare names resolve through the PRINTSCOUT_MODULE_PATH that the fixture sets before each test
// body.
class ModuleLoaderTest : public ::testing::Test {
 protected:
  // The missing folder and the empty entry between the two colons must both be passed over to
  // reach the real folder.
  ScopedEnv module_path_{"PRINTSCOUT_MODULE_PATH",
                         std::string("/nonexistent/first::") + PS_TEST_MODULE_DIR};
};

TEST_F(ModuleLoaderTest, LoadsByTheWindowsNameAndFindsEntryPoints) {
  for (const char* name : {"PSTESTMOD.dll", "PSTESTMOD", "pstestmod.DLL", "PSTESTMOD.so"}) {
    UniqueHMODULE module(LoadLibraryA(name));
    ASSERT_TRUE(module) << name;
    auto answer = reinterpret_cast<int (*)()>(GetProcAddress(module.get(), "PsTestAnswer"));
    ASSERT_NE(answer, nullptr) << name;
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(GetProcAddress(module.get(), "NoSuchEntry"), nullptr);
    // Windows passes an ordinal as a small integer in the name pointer, so 1 must be refused
    // before it is read as text.
    EXPECT_EQ(GetProcAddress(module.get(), reinterpret_cast<const char*>(1)), nullptr)
        << "ordinals are not supported";
  }
}

TEST_F(ModuleLoaderTest, MissingModulesAndBadHandlesFailQuietly) {
  EXPECT_EQ(LoadLibraryA("NOSUCHMODULE.dll"), nullptr);
  EXPECT_EQ(LoadLibraryA(""), nullptr);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  EXPECT_EQ(LoadLibraryA("/nonexistent/PSTESTMOD.so"), nullptr);
  EXPECT_EQ(GetProcAddress(nullptr, "PsTestAnswer"), nullptr);
  EXPECT_EQ(FreeLibrary(nullptr), FALSE);
  HMODULE module = LoadLibraryA("PSTESTMOD.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(FreeLibrary(module), TRUE);
  EXPECT_EQ(FreeLibrary(module), FALSE) << "a second free is refused";
  EXPECT_EQ(GetProcAddress(module, "PsTestAnswer"), nullptr);
  char buffer[8] = "x";
  EXPECT_EQ(LoadStringA(nullptr, 1, buffer, sizeof buffer), 0);
  EXPECT_EQ(buffer[0], '\0');
}

TEST_F(ModuleLoaderTest, ANameWithASlashIsOpenedAsAPath) {
  // Overrides the fixture's path, so the load below can succeed only through the path in the name.
  ScopedEnv no_path("PRINTSCOUT_MODULE_PATH", std::nullopt);
  EXPECT_EQ(LoadLibraryA("PSTESTMOD.dll"), nullptr) << "not in the search folders";
  UniqueHMODULE module(LoadLibraryA(PS_TEST_MODULE_DIR "/PSTESTMOD.so"));
  EXPECT_TRUE(module);
}

TEST_F(ModuleLoaderTest, LoadStringCutsAtTheBufferAndAlwaysTerminates) {
  UniqueHMODULE module(LoadLibraryA("PSTESTMOD.dll"));
  ASSERT_TRUE(module);
  struct Case {
    UINT id;
    int size;
    int result;
    std::string text;
  };
  // Results count bytes without the terminator. "Grüße" takes 7 bytes: size 5 leaves room for 4,
  // "Grü"; size 4 leaves 3, which would split "ü", so 2 remain.
  const std::vector<Case> cases = {
      {1, 256, 5, "Hello"},
      {1, 6, 5, "Hello"},
      {1, 5, 4, "Hell"},
      {1, 2, 1, "H"},
      {1, 1, 0, ""},
      {3, 10, 0, ""},
      {99, 10, 0, ""},
      {2, 256, 7,
       "Gr\xc3\xbc\xc3\x9f"
       "e"},
      {2, 5, 4, "Gr\xc3\xbc"},  // cut after a whole character
      {2, 4, 2, "Gr"},          // a cut inside "ü" backs off before it
  };
  for (const auto& c : cases) {
    // One guard byte lies past the size passed on, and the leading 'x' shows that an empty result
    // was really written.
    std::vector<char> buffer(c.size + 1, '\x7f');
    buffer[0] = 'x';
    EXPECT_EQ(LoadStringA(module.get(), c.id, buffer.data(), c.size), c.result)
        << c.id << " into " << c.size;
    EXPECT_EQ(std::string(buffer.data()), c.text);
    EXPECT_EQ(buffer[c.size], '\x7f') << "nothing past the buffer";
  }
  char untouched = 'x';
  // With size 0 there is no room even for the terminator.
  EXPECT_EQ(LoadStringA(module.get(), 1, &untouched, 0), 0);
  EXPECT_EQ(untouched, 'x');
}

TEST_F(ModuleLoaderTest, AModuleWithoutTextsLoadsNoString) {
  UniqueHMODULE module(LoadLibraryA("PSPLAINMOD.dll"));
  ASSERT_TRUE(module);
  EXPECT_EQ(GetProcAddress(module.get(), "PrintscoutLoadString"), nullptr);
  char buffer[16] = "x";
  EXPECT_EQ(LoadStringA(module.get(), 1, buffer, sizeof buffer), 0);
  EXPECT_EQ(buffer[0], '\0');
}

TEST(ThisModulePath, NamesTheProgramThatHoldsThePlatformLayer) {
  std::filesystem::path path = ThisModulePath();
  EXPECT_TRUE(path.is_absolute());
  // Holds because the platform layer is linked into this program; in a shared library the path
  // would be the library's.
  EXPECT_EQ(path, std::filesystem::read_symlink("/proc/self/exe"));
}

}  // namespace
}  // namespace ps::platform
