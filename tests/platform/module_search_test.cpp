// Where LoadLibraryA looks: $PRINTSCOUT_MODULE_PATH first, then the folder of the program
// (or library) holding the platform layer, then that folder's ../lib sibling. This test
// program lives in layout/bin, with copies of a test module in layout/bin, layout/lib and
// layout/path, and one in the private module folder of the installed layout.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/install_layout.h"
#include "platform/module_loader.h"
#include "platform/platform_test_support.h"

namespace ps::platform {
namespace {

using testing::ScopedEnv;

int OriginOf(const char* name) {
  UniqueHMODULE module(LoadLibraryA(name));
  if (!module) return -1;
  auto origin = reinterpret_cast<int (*)()>(GetProcAddress(module.get(), "PsTestOrigin"));
  return origin ? origin() : -2;
}

TEST(ModuleSearch, BesideTheProgramThenInItsLibSibling) {
  ScopedEnv no_path("PRINTSCOUT_MODULE_PATH", std::nullopt);
  EXPECT_EQ(ThisModulePath().parent_path(), std::filesystem::path(PS_LAYOUT_DIR "/bin"));
  EXPECT_EQ(OriginOf("PSBESIDE.dll"), 1);
  EXPECT_EQ(OriginOf("PSINLIB.dll"), 2);
  EXPECT_EQ(OriginOf("PSSHADOW.dll"), 2);
}

TEST(ModuleSearch, TheModulePathComesFirst) {
  ScopedEnv path("PRINTSCOUT_MODULE_PATH", PS_LAYOUT_DIR "/path");
  EXPECT_EQ(OriginOf("PSSHADOW.dll"), 3);
  EXPECT_EQ(OriginOf("PSINLIB.dll"), 2) << "the program's folders are still searched";
}

TEST(ModuleSearch, AnInstalledProgramFindsThePrivateModuleFolder) {
  ScopedEnv no_path("PRINTSCOUT_MODULE_PATH", std::nullopt);
  EXPECT_EQ(OriginOf("PSINSTALLED.dll"), 4);
}

TEST(ModuleSearch, FoldersBesideAFileAreListedOnce) {
  EXPECT_TRUE(ModuleFoldersBeside({}).empty());
  auto folders = ModuleFoldersBeside("/opt/ps/lib");
  EXPECT_NE(std::find(folders.begin(), folders.end(), "/opt/ps/lib"), folders.end());
  std::sort(folders.begin(), folders.end());
  EXPECT_EQ(std::adjacent_find(folders.begin(), folders.end()), folders.end());
}

TEST(ModuleSearch, TheDataFolderOfTheLayout) {
  EXPECT_EQ(DataFolder(), std::filesystem::path(PS_LAYOUT_DATA_DIR).lexically_normal());
}

}  // namespace
}  // namespace ps::platform
