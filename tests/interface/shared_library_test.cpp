// libprintscout.so as a calling program loads it: the six functions and the store functions
// are found by name with dlopen/dlsym, and nothing else is exported.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/platform_test_support.h"
#include "printscout/printscout.h"

namespace {

// The names of the functions and objects the ELF file defines for others to link against.
std::set<std::string> DefinedDynamicSymbols(const char* path) {
  // The whole file is read at once. A path that cannot be opened gives an empty buffer, which the
  // size test below turns into an empty set, so the comparison in ExportsNothingElse fails instead
  // of passing by accident.
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> file((std::istreambuf_iterator<char>(in)), {});
  std::set<std::string> names;
  if (file.size() < sizeof(Elf64_Ehdr)) return names;
  Elf64_Ehdr header;
  std::memcpy(&header, file.data(), sizeof header);
  // The checks run left to right: magic bytes, then the 64-bit class, and only then a section
  // table that must end inside the file, since the header fields mean nothing in another format.
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_shoff + std::size_t{header.e_shnum} * sizeof(Elf64_Shdr) > file.size()) {
    return names;
  }
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  std::memcpy(sections.data(), file.data() + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
  for (const Elf64_Shdr& section : sections) {
    // A dynamic symbol table names its string table by section index in sh_link, so that index
    // must be valid before it is used. The ordinary symbol table is passed over because the loader
    // does not look names up there.
    if (section.sh_type != SHT_DYNSYM || section.sh_link >= sections.size()) continue;
    const Elf64_Shdr& strings = sections[section.sh_link];
    // Walks fixed-size entries and stops before an incomplete last one: with 24-byte entries, a
    // 96-byte table is read at offsets 0, 24, 48 and 72.
    for (std::size_t offset = 0; offset + sizeof(Elf64_Sym) <= section.sh_size;
         offset += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, file.data() + section.sh_offset + offset, sizeof symbol);
      const int binding = ELF64_ST_BIND(symbol.st_info);
      // Undefined entries are the library's own imports and local ones cannot be linked against,
      // so neither counts as an export.
      if (symbol.st_shndx == SHN_UNDEF || symbol.st_name == 0 ||
          (binding != STB_GLOBAL && binding != STB_WEAK && binding != STB_GNU_UNIQUE)) {
        continue;
      }
      names.insert(file.data() + strings.sh_offset + symbol.st_name);
    }
  }
  return names;
}

class SharedLibrary : public ps::platform::testing::PlatformTest {
 protected:
  void SetUp() override {
    // RTLD_NOW resolves every function reference during the load, so a missing dependency fails
    // here with dlerror's text and not later in the middle of a call.
    handle_ = dlopen(PRINTSCOUT_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  void TearDown() override {
    // TearDown also runs after the assertion in SetUp has failed, when there is no handle to
    // close.
    if (handle_) dlclose(handle_);
  }
  template <typename Function>
  Function Find(const char* name) {
    return reinterpret_cast<Function>(dlsym(handle_, name));
  }

  // No display: the discovery dialog cannot open, whatever the test's environment has.
  ps::platform::testing::ScopedEnv display_{"DISPLAY", std::nullopt};
  // These members are constructed before SetUp runs, so the variables are already unset when the
  // library is loaded.
  ps::platform::testing::ScopedEnv wayland_{"WAYLAND_DISPLAY", std::nullopt};
  ps::platform::testing::ScopedEnv qtPlatform_{"QT_QPA_PLATFORM", std::nullopt};
  void* handle_ = nullptr;
};

TEST_F(SharedLibrary, TheSixFunctionsAreFoundByName) {
  // decltype takes only the signature from the public header; the address called comes from dlsym,
  // and a name that is not found gives the null pointer the assertions below look for.
  auto doNetworkDiscovery = Find<decltype(&DoNetworkDiscovery)>("DoNetworkDiscovery");
  auto doNetworkDiscoveryFax = Find<decltype(&DoNetworkDiscoveryFax)>("DoNetworkDiscoveryFax");
  auto getPrinterAddress = Find<decltype(&GetPrinterAddress)>("GetPrinterAddress");
  auto doNetworkDiscoveryRh = Find<decltype(&DoNetworkDiscoveryRh)>("DoNetworkDiscoveryRh");
  auto doNetworkDiscoveryInstaller =
      Find<decltype(&DoNetworkDiscoveryInstaller)>("DoNetworkDiscoveryInstaller");
  auto callSnmpSettingsDlg = Find<decltype(&CallSNMPSettingsDlg)>("CallSNMPSettingsDlg");
  ASSERT_NE(doNetworkDiscovery, nullptr);
  ASSERT_NE(doNetworkDiscoveryFax, nullptr);
  ASSERT_NE(getPrinterAddress, nullptr);
  ASSERT_NE(doNetworkDiscoveryRh, nullptr);
  ASSERT_NE(doNetworkDiscoveryInstaller, nullptr);
  ASSERT_NE(callSnmpSettingsDlg, nullptr);

  EXPECT_EQ(doNetworkDiscovery(141, 1), 0);  // not in the allow-list
  EXPECT_EQ(doNetworkDiscovery(5, 0), 0);    // no display for the dialog
  EXPECT_EQ(doNetworkDiscoveryFax(), 0);
  const PrinterAddressResult result = getPrinterAddress("anything");
  EXPECT_STREQ(result.address, "");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(doNetworkDiscoveryRh(), 1);
  // DoNetworkDiscoveryInstaller searches the network (tested in the lab) and
  // CallSNMPSettingsDlg opens a modal dialog: both are only found here, not called.
}

TEST_F(SharedLibrary, ExportsNothingElse) {
  const std::set<std::string> expected = {"DoNetworkDiscovery",          "DoNetworkDiscoveryFax",
                                          "GetPrinterAddress",           "DoNetworkDiscoveryRh",
                                          "DoNetworkDiscoveryInstaller", "CallSNMPSettingsDlg",
                                          "printscout_store_open_key",
                                          "printscout_store_create_key",
                                          "printscout_store_read_value",
                                          "printscout_store_enum_value",
                                          "printscout_store_enum_key",
                                          "printscout_store_close_key"};
  EXPECT_EQ(DefinedDynamicSymbols(PRINTSCOUT_LIBRARY_FILE), expected);
  EXPECT_EQ(dlsym(handle_, "_ZN2ps17CurrentCallerCodeE"), nullptr);  // ps::CurrentCallerCode
}

}  // namespace
