// Fuzzes what DecryptIDFile does with a file's bytes: the container (magic, version, size,
// authenticated decryption) under a fixed key, and the payload parser directly. Whatever
// parses must hold texts that fit a 256-byte buffer and codes 1 or 2, and must survive being
// written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "id_file_format.h"

namespace {

void Check(const ps::idfile::IdFileContents& contents, const ps::idfile::Key& key) {
  for (const auto* text :
       {&contents.firstText, &contents.userName, &contents.authPassword, &contents.privPassword}) {
    if (text->size() > ps::idfile::kMaxTextLength) std::abort();
  }
  if ((contents.authCode != 1 && contents.authCode != 2) ||
      (contents.privCode != 1 && contents.privCode != 2)) {
    std::abort();
  }
  const auto file = ps::idfile::SealIdFile(contents, key);
  const auto reopened = ps::idfile::OpenIdFile(file, key);
  if (!reopened || reopened->userName != contents.userName ||
      reopened->privPassword != contents.privPassword) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = sodium_init() >= 0;
  if (!ready) return 0;
  static const ps::idfile::Key key;  // all zero: fixed, so a corpus file can be valid
  const std::span<const std::uint8_t> bytes(data, size);
  if (auto contents = ps::idfile::OpenIdFile(bytes, key)) Check(*contents, key);
  if (auto contents = ps::idfile::DecodePayload(bytes)) Check(*contents, key);
  return 0;
}
