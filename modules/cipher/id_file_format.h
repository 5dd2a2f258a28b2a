// The ID-file format: sealing the four texts and two codes of an SNMPv3 ID file with a key,
// and opening such a file again. Pure functions over bytes; no files, no key storage.
//
// A file is: the magic "PSID", a format version byte (1), a 24-byte random nonce, then the
// XChaCha20-Poly1305 (IETF) encryption of the payload, with the magic and version as
// additional data so they are authenticated too. The payload is the authentication code and
// the privacy code (one byte each, 1 or 2), then each of the four texts as one length byte and
// that many bytes (no NUL inside). A text therefore has at most 255 bytes and always fits a
// 256-byte buffer with its terminating NUL. Anything else (another magic or version, a wrong
// length, a changed byte, trailing bytes, a code outside 1..2) does not open.
#pragma once

#include <sodium.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ps::idfile {

inline constexpr std::size_t kKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
inline constexpr std::size_t kMaxTextLength = 255;
// No valid file is larger; readers need not look further.
inline constexpr std::size_t kMaxFileBytes = 4 + 1 + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES +
                                             2 + 4 * (1 + kMaxTextLength) +
                                             crypto_aead_xchacha20poly1305_ietf_ABYTES;

// A key, wiped when it goes.
struct Key {
  std::array<std::uint8_t, kKeyBytes> bytes{};
  Key() = default;
  Key(const Key&) = default;
  Key& operator=(const Key&) = default;
  ~Key() { sodium_memzero(bytes.data(), bytes.size()); }
};

// What an ID file holds, in file order.
struct IdFileContents {
  std::string firstText;  // the fixed first text ("PGN")
  std::string userName;
  std::string authPassword;
  std::string privPassword;
  int authCode = 0;  // 1 or 2
  int privCode = 0;  // 1 or 2

  IdFileContents() = default;
  IdFileContents(const IdFileContents&) = default;
  IdFileContents(IdFileContents&&) noexcept = default;
  IdFileContents& operator=(const IdFileContents&) = default;
  IdFileContents& operator=(IdFileContents&&) noexcept = default;
  ~IdFileContents();  // wipes the texts
};

// True when the contents can be written: every text at most kMaxTextLength bytes without a
// NUL, both codes 1 or 2.
bool IsWritable(const IdFileContents& contents);

// The payload bytes of writable contents (empty when not writable), and back; DecodePayload
// refuses any byte sequence that EncodePayload cannot have produced.
std::vector<std::uint8_t> EncodePayload(const IdFileContents& contents);
std::optional<IdFileContents> DecodePayload(std::span<const std::uint8_t> payload);

// The whole file for the contents under the key, with a fresh random nonce; empty when the
// contents are not writable. sodium_init() must have succeeded.
std::vector<std::uint8_t> SealIdFile(const IdFileContents& contents, const Key& key);
// The contents of a file sealed under the key; nullopt for anything else.
std::optional<IdFileContents> OpenIdFile(std::span<const std::uint8_t> file, const Key& key);

}  // namespace ps::idfile
