// `printscout reg`: reads and changes the per-user store (HKEY_CURRENT_USER) from the shell.
//   reg query KEY [VALUE]     a value's data, or a key's values and sub-keys
//   reg set KEY VALUE (--sz TEXT | --dword N)
//   reg delete KEY [VALUE]    a value, or a key with everything under it
//   reg export [KEY]          the key (default: the whole store) and its tree as JSON
// KEY is a backslash path below HKEY_CURRENT_USER ("HKEY_CURRENT_USER\" or "HKCU\" in front
// is accepted); VALUE "" names the unnamed default value. Texts are stored with their
// terminating NUL, as the settings store writes them.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_registry.h"
#include "platform/ascii_case.h"
#include "platform/hex_text.h"
#include "platform/registry.h"
#include "platform/registry_access.h"
#include "store_refusal.h"
#include "terminal_text.h"

namespace ps::cli {
namespace {

namespace pf = ps::platform;

struct StoredValue {
  std::string name;  // "" for the default value
  pf::DWORD type = 0;
  std::string data;  // raw bytes
};

struct RegArguments {
  std::string key;
  std::string value;
  bool has_value = false;
  std::optional<std::string> text;
  std::optional<std::string> number;
};

[[noreturn]] void Fail(const std::string& message, int status = 1) {
  std::cerr << "printscout: " << message << "\n";
  throw ExitStatus{status};
}

// The key path below HKEY_CURRENT_USER.
std::string RelativeKey(std::string_view key) {
  for (std::string_view root : {"HKEY_CURRENT_USER", "HKCU"}) {
    if (pf::EqualsIgnoreAsciiCase(key, root)) return "";
    if (key.size() > root.size() && key[root.size()] == '\\' &&
        pf::EqualsIgnoreAsciiCase(key.substr(0, root.size()), root)) {
      return std::string(key.substr(root.size() + 1));
    }
  }
  return std::string(key);
}

std::string ShownValueName(std::string_view name) {
  return name.empty() ? "(Default)" : std::string(name);
}

// A long name as a message shows it: its start, in its display form.
std::string Shortened(std::string_view text) {
  constexpr std::size_t kShown = 60;
  if (text.size() <= kShown) return EscapeForTerminal(text);
  return EscapeForTerminal(text.substr(0, kShown)) + "... (" + std::to_string(text.size()) +
         " characters)";
}

// Fails with the message for a store error; ERROR_FILE_NOT_FOUND is left to the caller.
void FailOnStoreError(pf::LONG result, const std::string& key) {
  const std::string file = pf::RegistryStoreFile().string();
  switch (result) {
    case pf::ERROR_SUCCESS:
    case pf::ERROR_FILE_NOT_FOUND:
      return;
    case pf::ERROR_BADDB:
      Fail("the store file is not a printscout store: " + file);
    case pf::ERROR_ACCESS_DENIED:
      // A folder or file that is not the user's own is refused, with the fix (as ssh does).
      if (std::string refusal = StoreRefusal(); !refusal.empty()) Fail(refusal);
      Fail("cannot write the store file: " + file);
    case pf::ERROR_CANTWRITE:
      Fail("cannot write the store file: " + file);
    case pf::ERROR_DISK_FULL:
      Fail("cannot use the store file: the disk holding " + file + " is full");
    case pf::ERROR_BAD_PATHNAME:
    case pf::ERROR_INVALID_PARAMETER:
      Fail("bad key path: " + Shortened(key), kUsageErrorStatus);
    default:
      Fail("cannot use the store file: " + file + " (error " + std::to_string(result) + ")");
  }
}

// The store's limits, checked before it is asked, so that each gets its own message (the
// store refuses all three with ERROR_INVALID_PARAMETER).
void CheckLimits(const RegArguments& args) {
  const std::string relative = RelativeKey(args.key);
  std::string_view key = relative;
  if (key.ends_with('\\')) key.remove_suffix(1);
  std::size_t levels = 0;
  for (std::string_view rest = key; !rest.empty();) {
    const std::size_t cut = std::min(rest.find('\\'), rest.size());
    if (cut > pf::kMaxKeyNameLength) {
      Fail("key name longer than " + std::to_string(pf::kMaxKeyNameLength) +
               " characters: " + Shortened(rest.substr(0, cut)),
           kUsageErrorStatus);
    }
    ++levels;
    rest.remove_prefix(std::min(cut + 1, rest.size()));
  }
  if (levels > pf::kMaxKeyDepth) {
    Fail("key path deeper than " + std::to_string(pf::kMaxKeyDepth) + " levels (" +
             std::to_string(levels) + "): " + Shortened(key),
         kUsageErrorStatus);
  }
  if (args.value.size() > pf::kMaxValueNameLength) {
    Fail("value name longer than " + std::to_string(pf::kMaxValueNameLength) +
             " characters: " + Shortened(args.value),
         kUsageErrorStatus);
  }
}

pf::UniqueHKEY OpenKey(const std::string& key, pf::REGSAM access) {
  pf::LONG result = pf::ERROR_SUCCESS;
  pf::UniqueHKEY handle = pf::OpenRegistryKey(HKEY_CURRENT_USER, RelativeKey(key), access, &result);
  FailOnStoreError(result, key);
  if (result == pf::ERROR_FILE_NOT_FOUND) Fail("key not found: " + key);
  return handle;
}

// The value with its data; nullopt when it is not there (any more).
std::optional<StoredValue> ReadValue(pf::HKEY key, const char* name) {
  pf::LONG result = pf::ERROR_SUCCESS;
  std::optional<pf::RegistryValue> value = pf::ReadRegistryValue(key, name, &result);
  if (!value) {
    FailOnStoreError(result, "");
    return std::nullopt;
  }
  return StoredValue{name, value->type, std::move(value->data)};
}

// Every value with its data, in one enumeration step each (a step asked again with a larger
// buffer costs the same as the first).
std::vector<StoredValue> Values(pf::HKEY key) {
  std::vector<StoredValue> values;
  std::vector<char> name(pf::kMaxValueNameLength + 1);
  std::string data(4096, '\0');
  for (pf::DWORD index = 0;;) {
    auto length = static_cast<pf::DWORD>(name.size());
    auto size = static_cast<pf::DWORD>(data.size());
    pf::DWORD type = 0;
    pf::LONG result = pf::RegEnumValueA(key, index, name.data(), &length, &type,
                                        reinterpret_cast<pf::BYTE*>(data.data()), &size);
    if (result == pf::ERROR_NO_MORE_ITEMS) return values;
    if (result == pf::ERROR_MORE_DATA && size > data.size()) {
      data.resize(size);  // the same index again, with room for its data
      continue;
    }
    FailOnStoreError(result, "");
    values.push_back(StoredValue{std::string(name.data(), length), type, data.substr(0, size)});
    ++index;
  }
}

std::vector<std::string> SubKeys(pf::HKEY key) {
  std::vector<std::string> names;
  for (pf::DWORD index = 0;; ++index) {
    char name[256];
    pf::DWORD length = sizeof name;
    pf::LONG result = pf::RegEnumKeyExA(key, index, name, &length);
    if (result == pf::ERROR_NO_MORE_ITEMS) return names;
    FailOnStoreError(result, "");
    names.emplace_back(name, length);
  }
}

bool IsText(pf::DWORD type) { return type == pf::REG_SZ || type == pf::REG_EXPAND_SZ; }

// A text value's characters: without the terminating NUL when it was stored with one.
std::string_view TextOf(const StoredValue& value) {
  std::string_view text(value.data);
  if (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  return text;
}

std::optional<std::uint32_t> DwordOf(const StoredValue& value) {
  if (value.type != pf::REG_DWORD || value.data.size() != 4) return std::nullopt;
  const auto* b = reinterpret_cast<const unsigned char*>(value.data.data());
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
         std::uint32_t(b[3]) << 24;
}

std::string TypeName(pf::DWORD type) {
  switch (type) {
    case pf::REG_NONE:
      return "REG_NONE";
    case pf::REG_SZ:
      return "REG_SZ";
    case pf::REG_EXPAND_SZ:
      return "REG_EXPAND_SZ";
    case pf::REG_BINARY:
      return "REG_BINARY";
    case pf::REG_DWORD:
      return "REG_DWORD";
    default:
      return "REG_" + std::to_string(type);
  }
}

// Stored texts come from devices on the network: shown in their display form, so that
// they cannot drive the terminal (the JSON export gives the exact text).
std::string Printable(std::string_view text) { return EscapeForTerminal(text); }

std::string ShownData(const StoredValue& value) {
  if (IsText(value.type)) return Printable(TextOf(value));
  if (auto number = DwordOf(value)) return std::to_string(*number);
  return pf::HexText(value.data);
}

nlohmann::ordered_json ValueJson(const StoredValue& value) {
  nlohmann::ordered_json entry;
  entry["name"] = value.name;
  entry["type"] = TypeName(value.type);
  std::string_view text = TextOf(value);
  if (IsText(value.type) && IsStrictUtf8(text) && text.find('\0') == std::string_view::npos) {
    entry["data"] = std::string(text);
    entry["terminated"] = text.size() != value.data.size();
  } else if (auto number = DwordOf(value)) {
    entry["data"] = *number;
  } else {
    entry["hex"] = pf::HexText(value.data);
  }
  return entry;
}

// The key and its tree, walked without recursion: every key of the tree is visited once, in
// breadth-first order, and the nodes are put together from the deepest up, so neither a deep
// tree nor a store of odd rows can exhaust the stack.
nlohmann::ordered_json KeyJson(pf::UniqueHKEY top, const std::string& topPath) {
  struct Node {
    pf::UniqueHKEY key;
    nlohmann::ordered_json json;
    std::vector<std::size_t> children;  // indexes into the node list, in name order
  };
  std::vector<Node> nodes;
  nodes.push_back(Node{std::move(top), nlohmann::ordered_json::object(), {}});
  nodes[0].json["path"] = topPath;
  for (std::size_t at = 0; at < nodes.size(); ++at) {
    pf::UniqueHKEY key = std::move(nodes[at].key);  // closed when this key is done
    const std::string path = nodes[at].json["path"];
    nodes[at].json["values"] = nlohmann::ordered_json::array();
    for (const auto& value : Values(key.get()))
      nodes[at].json["values"].push_back(ValueJson(value));
    for (const auto& name : SubKeys(key.get())) {
      pf::LONG result = pf::ERROR_SUCCESS;
      pf::UniqueHKEY child = pf::OpenRegistryKey(key.get(), name, pf::KEY_READ, &result);
      if (result == pf::ERROR_FILE_NOT_FOUND) continue;  // deleted meanwhile by another process
      std::string childPath = path;
      if (!childPath.empty()) childPath += '\\';
      childPath += name;
      FailOnStoreError(result, childPath);
      Node node{std::move(child), nlohmann::ordered_json::object(), {}};
      node.json["path"] = childPath;
      nodes[at].children.push_back(nodes.size());
      nodes.push_back(std::move(node));
    }
  }
  // A child comes after its parent in the list: building from the end finds it complete.
  for (std::size_t at = nodes.size(); at-- > 0;) {
    nodes[at].json["keys"] = nlohmann::ordered_json::array();
    for (std::size_t child : nodes[at].children) {
      nodes[at].json["keys"].push_back(std::move(nodes[child].json));
    }
  }
  return std::move(nodes[0].json);
}

// N: decimal or 0x hexadecimal, 0 to 4294967295; -2147483648 to -1 are stored as their
// 32-bit two's complement, as the settings store writes signed numbers.
std::optional<std::uint32_t> ParseDword(std::string_view text) {
  bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  }
  std::uint64_t number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (negative) {
    if (number > 0x80000000ULL) return std::nullopt;
    return static_cast<std::uint32_t>(0x100000000ULL - number);
  }
  if (number > 0xFFFFFFFFULL) return std::nullopt;
  return static_cast<std::uint32_t>(number);
}

void Query(const RegArguments& args) {
  CheckLimits(args);
  pf::UniqueHKEY key = OpenKey(args.key, pf::KEY_READ);
  if (args.has_value) {
    auto value = ReadValue(key.get(), args.value.c_str());
    if (!value) Fail("value not found: " + args.key + " " + ShownValueName(args.value));
    std::cout << ShownData(*value) << "\n";
    return;
  }
  const std::string shown = RelativeKey(args.key);
  std::cout << "HKEY_CURRENT_USER" << (shown.empty() ? "" : "\\" + Printable(shown)) << "\n";
  for (const auto& value : Values(key.get())) {
    std::cout << "    " << Printable(ShownValueName(value.name)) << "    " << TypeName(value.type)
              << "    " << ShownData(value) << "\n";
  }
  for (const auto& name : SubKeys(key.get())) {
    std::cout << "HKEY_CURRENT_USER\\" << (shown.empty() ? "" : Printable(shown) + "\\")
              << Printable(name) << "\n";
  }
}

void Set(const RegArguments& args) {
  CheckLimits(args);
  if (args.text.has_value() == args.number.has_value()) {
    Fail("reg set needs exactly one of --sz TEXT and --dword N", kUsageErrorStatus);
  }
  std::string data;
  pf::DWORD type = pf::REG_SZ;
  if (args.text) {
    data = *args.text;
    data.push_back('\0');
  } else {
    auto number = ParseDword(*args.number);
    if (!number) Fail("not a 32-bit number: " + *args.number, kUsageErrorStatus);
    type = pf::REG_DWORD;
    for (int shift = 0; shift < 32; shift += 8) data.push_back(static_cast<char>(*number >> shift));
  }
  pf::LONG result = pf::ERROR_SUCCESS;
  const pf::UniqueHKEY key =
      pf::CreateRegistryKey(HKEY_CURRENT_USER, RelativeKey(args.key), pf::KEY_ALL_ACCESS, &result);
  FailOnStoreError(result, args.key);
  if (result != pf::ERROR_SUCCESS) Fail("cannot create key: " + args.key);
  result = pf::RegSetValueExA(key.get(), args.value.c_str(), type,
                              reinterpret_cast<const pf::BYTE*>(data.data()),
                              static_cast<pf::DWORD>(data.size()));
  FailOnStoreError(result, args.key);
  if (result != pf::ERROR_SUCCESS) Fail("cannot set value: " + args.key);
}

void Delete(const RegArguments& args) {
  CheckLimits(args);
  if (args.has_value) {
    pf::UniqueHKEY key = OpenKey(args.key, pf::KEY_ALL_ACCESS);
    pf::LONG result = pf::RegDeleteValueA(key.get(), args.value.c_str());
    FailOnStoreError(result, args.key);
    if (result == pf::ERROR_FILE_NOT_FOUND) {
      Fail("value not found: " + args.key + " " + ShownValueName(args.value));
    }
    return;
  }
  const std::string relative = RelativeKey(args.key);
  if (relative.empty()) Fail("refusing to delete the whole store; name a key");
  pf::LONG result = pf::RegDeleteTreeA(HKEY_CURRENT_USER, relative.c_str());
  FailOnStoreError(result, args.key);
  if (result == pf::ERROR_FILE_NOT_FOUND) Fail("key not found: " + args.key);
}

void Export(const RegArguments& args) {
  CheckLimits(args);
  pf::UniqueHKEY key = OpenKey(args.key, pf::KEY_READ);
  // Data that is not UTF-8 is exported as hex already; only names could still hold such
  // bytes, and those are shown with replacement characters rather than refused.
  std::cout << KeyJson(std::move(key), RelativeKey(args.key))
                   .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
            << "\n";
}

void AddRegCommand(CLI::App& app) {
  auto args = std::make_shared<RegArguments>();
  CLI::App* reg =
      app.add_subcommand("reg", "Read and change the per-user store (HKEY_CURRENT_USER)");
  reg->require_subcommand(1);

  CLI::App* query =
      reg->add_subcommand("query", "Show a value's data, or a key's values and sub-keys");
  query->add_option("KEY", args->key, "Key path, e.g. Software\\printscout")->required();
  query->add_option("VALUE", args->value, "Value name (\"\" for the default value)");
  query->callback([args, query] {
    args->has_value = query->count("VALUE") > 0;
    Query(*args);
  });

  CLI::App* set = reg->add_subcommand("set", "Set a value, creating its key as needed");
  set->add_option("KEY", args->key, "Key path")->required();
  set->add_option("VALUE", args->value, "Value name (\"\" for the default value)")->required();
  auto* sz = set->add_option("--sz", args->text, "Store TEXT as REG_SZ (with its terminating NUL)");
  set->add_option("--dword", args->number, "Store N as REG_DWORD (decimal, 0x hex or negative)")
      ->excludes(sz);
  set->callback([args] { Set(*args); });

  CLI::App* remove =
      reg->add_subcommand("delete", "Delete a value, or a key and everything under it");
  remove->add_option("KEY", args->key, "Key path")->required();
  remove->add_option("VALUE", args->value, "Value name (\"\" for the default value)");
  remove->callback([args, remove] {
    args->has_value = remove->count("VALUE") > 0;
    Delete(*args);
  });

  CLI::App* exporter =
      reg->add_subcommand("export", "Print a key (default: the whole store) and its tree as JSON");
  exporter->add_option("KEY", args->key, "Key path");
  exporter->callback([args] { Export(*args); });
}

const CommandRegistration kRegCommand(AddRegCommand);

}  // namespace
}  // namespace ps::cli
