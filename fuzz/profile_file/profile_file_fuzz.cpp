// Fuzzes the profile file parser and editor with arbitrary file contents and edits:
// - the document read back from its own rewrite has the same sections, keys and values;
// - an accepted SetValue reads back as written (blanks trimmed, one pair of quotes off);
// - the Win32 calls on a real file never write outside the caller's buffers.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/profile_document.h"
#include "platform/profile_file.h"

namespace {

using ps::platform::ProfileDocument;

void Check(bool condition) {
  if (!condition) std::abort();
}

// What the document shows: every section with its keys and their values.
std::vector<std::string> Contents(const ProfileDocument& document) {
  std::vector<std::string> contents;
  for (const auto& section : document.SectionNames()) {
    contents.push_back("[" + section);
    for (const auto& key : document.KeyNames(section).value_or(std::vector<std::string>{})) {
      contents.push_back(key + "=" + document.Value(section, key).value_or("<none>"));
    }
  }
  return contents;
}

std::string ExpectedReadBack(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

// A private folder for the one file the calls use, removed at exit. Its name lives on the
// heap for the whole run, so that the exit handler never sees it destroyed.
std::filesystem::path* fuzz_folder = nullptr;

const std::filesystem::path& FuzzFile() {
  static const auto* file = [] {
    std::string name = (std::filesystem::temp_directory_path() / "ps-fuzz-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) std::abort();
    fuzz_folder = new std::filesystem::path(name);
    std::atexit([] { std::filesystem::remove_all(*fuzz_folder); });
    return new std::filesystem::path(*fuzz_folder / "fuzz.ini");
  }();
  return *file;
}

void FuzzDocument(FuzzedDataProvider& input, const std::string& bytes) {
  ProfileDocument document = ProfileDocument::Parse(bytes);
  Check(Contents(ProfileDocument::Parse(document.Serialize())) == Contents(document));

  const std::string section = input.ConsumeRandomLengthString(16);
  const std::string key = input.ConsumeRandomLengthString(16);
  const std::string value = input.ConsumeRandomLengthString(32);
  ProfileDocument edited = document;
  if (edited.SetValue(section, key, value)) {
    Check(edited.Value(section, key) == ExpectedReadBack(value));
    ProfileDocument reread = ProfileDocument::Parse(edited.Serialize());
    Check(reread.Value(section, key) == ExpectedReadBack(value));
    Check(Contents(reread) == Contents(edited));
  }
  edited.DeleteKey(section, key);
  edited.DeleteSection(section);
  Check(Contents(ProfileDocument::Parse(edited.Serialize())) == Contents(edited));
}

// Buffers of the exact size asked for, on the heap, so that the sanitizer sees any overrun.
void FuzzFileCalls(FuzzedDataProvider& input, const std::string& bytes) {
  {
    std::ofstream out(FuzzFile(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const std::string file = FuzzFile().string();
  const auto size = input.ConsumeIntegralInRange<ps::platform::DWORD>(0, 64);
  std::vector<char> buffer(size);
  char* out = size ? buffer.data() : nullptr;
  const std::string section = input.ConsumeRandomLengthString(16);
  const std::string key = input.ConsumeRandomLengthString(16);
  auto length = ps::platform::GetPrivateProfileSectionNamesA(out, size, file.c_str());
  Check(size == 0 || length < size);
  length = ps::platform::GetPrivateProfileStringA(section.c_str(), nullptr, "d", out, size,
                                                  file.c_str());
  Check(size == 0 || length < size);
  length = ps::platform::GetPrivateProfileStringA(section.c_str(), key.c_str(), "default", out,
                                                  size, file.c_str());
  Check(size == 0 || (length < size && out[length] == '\0'));
  const std::string value = input.ConsumeRandomLengthString(32);
  ps::platform::WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(),
                                           file.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  // The file calls write (and sync) a real file: one input in four takes that slower road.
  const bool with_file = input.ConsumeIntegralInRange(0, 3) == 0;
  const std::string bytes = input.ConsumeRandomLengthString(4096);
  FuzzDocument(input, bytes);
  if (with_file) FuzzFileCalls(input, bytes);
  return 0;
}
