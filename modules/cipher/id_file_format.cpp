// The ID-file format: payload layout and the authenticated encryption around it.
#include "id_file_format.h"

#include <cstring>

namespace ps::idfile {

namespace {

constexpr std::uint8_t kMagic[4] = {'P', 'S', 'I', 'D'};
constexpr std::uint8_t kVersion = 1;
// 4 + 1 = 5 bytes. The same count is passed as the additional-data length when sealing and
// opening, so both must agree.
constexpr std::size_t kHeaderBytes = sizeof kMagic + 1;
constexpr std::size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// Two codes and four length bytes.
constexpr std::size_t kMinPayloadBytes = 2 + 4;

// Wipes a byte buffer when it goes (payloads hold passwords in the clear).
struct WipedBytes {
  std::vector<std::uint8_t> bytes;
  ~WipedBytes() {
    if (!bytes.empty()) sodium_memzero(bytes.data(), bytes.size());
  }
};

// Overwrites the characters in place; the string keeps its length.
void Wipe(std::string& text) {
  if (!text.empty()) sodium_memzero(text.data(), text.size());
}

// The length has to fit the single length byte, and ReadText refuses a NUL, so a text failing here
// could not be read back.
bool IsWritableText(const std::string& text) {
  return text.size() <= kMaxTextLength && text.find('\0') == std::string::npos;
}

bool IsValidCode(int code) { return code == 1 || code == 2; }

void AppendText(std::vector<std::uint8_t>& out, const std::string& text) {
  // The cast loses nothing only because EncodePayload has checked IsWritable first: 255 is stored
  // as 0xFF, but 256 would become 0.
  out.push_back(static_cast<std::uint8_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// Reads one length-prefixed text at *offset; false when it does not fit or holds a NUL.
bool ReadText(std::span<const std::uint8_t> payload, std::size_t* offset, std::string* text) {
  if (*offset >= payload.size()) return false;
  const std::size_t length = payload[(*offset)++];
  // Comparing with the bytes left cannot wrap, since *offset is at most payload.size() here. In a
  // 6-byte payload, a length byte of 3 at offset 5 leaves 0 bytes and is refused.
  if (payload.size() - *offset < length) return false;
  const auto* begin = reinterpret_cast<const char*>(payload.data() + *offset);
  if (std::memchr(begin, '\0', length) != nullptr) return false;
  text->assign(begin, length);
  *offset += length;
  return true;
}

}  // namespace

IdFileContents::~IdFileContents() {
  Wipe(firstText);
  Wipe(userName);
  Wipe(authPassword);
  Wipe(privPassword);
}

bool IsWritable(const IdFileContents& contents) {
  return IsWritableText(contents.firstText) && IsWritableText(contents.userName) &&
         IsWritableText(contents.authPassword) && IsWritableText(contents.privPassword) &&
         IsValidCode(contents.authCode) && IsValidCode(contents.privCode);
}

std::vector<std::uint8_t> EncodePayload(const IdFileContents& contents) {
  std::vector<std::uint8_t> out;
  // Empty can stand for failure because a real payload has at least 6 bytes, even with four empty
  // texts.
  if (!IsWritable(contents)) return out;
  out.push_back(static_cast<std::uint8_t>(contents.authCode));
  out.push_back(static_cast<std::uint8_t>(contents.privCode));
  AppendText(out, contents.firstText);
  AppendText(out, contents.userName);
  AppendText(out, contents.authPassword);
  AppendText(out, contents.privPassword);
  return out;
}

std::optional<IdFileContents> DecodePayload(std::span<const std::uint8_t> payload) {
  if (payload.size() < 2) return std::nullopt;
  IdFileContents contents;
  contents.authCode = payload[0];
  contents.privCode = payload[1];
  if (!IsValidCode(contents.authCode) || !IsValidCode(contents.privCode)) return std::nullopt;
  std::size_t offset = 2;
  // The order must match EncodePayload, as the payload carries no field names. Codes 1 and 2 with
  // the texts "ab", "", "", "" take 2 + 3 + 1 + 1 + 1 = 8 bytes, so offset must end at 8; more
  // bytes are refused.
  if (!ReadText(payload, &offset, &contents.firstText) ||
      !ReadText(payload, &offset, &contents.userName) ||
      !ReadText(payload, &offset, &contents.authPassword) ||
      !ReadText(payload, &offset, &contents.privPassword) || offset != payload.size()) {
    return std::nullopt;
  }
  return contents;
}

std::vector<std::uint8_t> SealIdFile(const IdFileContents& contents, const Key& key) {
  WipedBytes payload{EncodePayload(contents)};
  if (payload.bytes.empty()) return {};
  std::vector<std::uint8_t> file(kHeaderBytes + kNonceBytes + payload.bytes.size() + kTagBytes);
  std::memcpy(file.data(), kMagic, sizeof kMagic);
  file[sizeof kMagic] = kVersion;
  std::uint8_t* nonce = file.data() + kHeaderBytes;
  // Each file needs its own nonce: using one twice under the same key would break the cipher's
  // secrecy and authentication. It is stored in the clear because opening needs it.
  randombytes_buf(nonce, kNonceBytes);
  unsigned long long sealedBytes = 0;
  // Writes the ciphertext and then the tag behind the nonce. The magic and version must already be
  // in place, as they are authenticated from file.data().
  crypto_aead_xchacha20poly1305_ietf_encrypt(
      nonce + kNonceBytes, &sealedBytes, payload.bytes.data(), payload.bytes.size(), file.data(),
      kHeaderBytes, nullptr, nonce, key.bytes.data());
  file.resize(kHeaderBytes + kNonceBytes + sealedBytes);
  return file;
}

std::optional<IdFileContents> OpenIdFile(std::span<const std::uint8_t> file, const Key& key) {
  // The lower bound is 5 + 24 + 6 + 16 = 51 bytes; it also keeps the unsigned subtractions below
  // from wrapping.
  if (file.size() < kHeaderBytes + kNonceBytes + kMinPayloadBytes + kTagBytes ||
      file.size() > kMaxFileBytes) {
    return std::nullopt;
  }
  if (std::memcmp(file.data(), kMagic, sizeof kMagic) != 0 || file[sizeof kMagic] != kVersion) {
    return std::nullopt;
  }
  const std::uint8_t* nonce = file.data() + kHeaderBytes;
  const std::uint8_t* sealed = nonce + kNonceBytes;
  const std::size_t sealedBytes = file.size() - kHeaderBytes - kNonceBytes;
  WipedBytes payload{std::vector<std::uint8_t>(sealedBytes - kTagBytes)};
  unsigned long long payloadBytes = 0;
  // A wrong key, a changed header and a damaged body all fail the same tag check, so the caller
  // cannot tell them apart.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(payload.bytes.data(), &payloadBytes, nullptr,
                                                 sealed, sealedBytes, file.data(), kHeaderBytes,
                                                 nonce, key.bytes.data()) != 0) {
    return std::nullopt;
  }
  // The texts are copied into the result before payload is wiped on return.
  return DecodePayload(std::span(payload.bytes.data(), payloadBytes));
}

}  // namespace ps::idfile
