// Benchmark of the per-user store (registry.h) under large and odd contents, in a scratch
// configuration folder: listing a key's values by index (10,000, 20,000 and 150,000 values,
// name, type and data of each), creating a key of the full 512 levels, refusing level 513,
// walking a tree with looping rows, and the discovery history of a 4,232-row search written
// both ways: one store read per stored name for every address (as before) and worked out in
// memory and written in one transaction (as now). Prints wall times, counts and peak memory.
// Usage: registry_bench [VALUES...]   (default 10000 20000 150000)
// The history part needs the language library: $PRINTSCOUT_MODULE_PATH, else ../lib beside
// the program.
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "discovery/discovery_state.h"
#include "modules/language_library.h"
#include "modules/string_ids.h"
#include "platform/registry.h"
#include "platform/registry_access.h"

namespace pf = ps::platform;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs the statements on a connection of its own to the store's file, beside the registry calls'
// access. sqlite3_exec takes several statements separated by semicolons and stops at the first
// that fails. The error text belongs to the connection, so it is printed before the close.
bool Sql(const char* sql) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(pf::RegistryStoreFile().c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) std::fprintf(stderr, "registry_bench: %s\n", sqlite3_errmsg(db));
  sqlite3_close(db);
  return ok;
}

// Lays out count values in the key directly in the file (one transaction: the calls would
// commit each), then lists them with RegEnumValueA.
void ListValues(int count) {
  const std::string key_path = "Software\\Bench" + std::to_string(count);
  pf::HKEY raw = nullptr;
  // The key's row has to exist before the fill: the INSERT finds its key_id by folded_path, and
  // with no match it would add nothing and still succeed.
  if (pf::RegCreateKeyExA(HKEY_CURRENT_USER, key_path.c_str(), pf::KEY_ALL_ACCESS, &raw, nullptr) !=
      pf::ERROR_SUCCESS) {
    std::fprintf(stderr, "registry_bench: cannot create %s\n", key_path.c_str());
    return;
  }
  pf::UniqueHKEY key(raw);
  std::string folded = key_path;
  // The fill matches the lower-case path, such as software\bench10000. The cast is there because
  // tolower is undefined for negative char values.
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // n counts from 1 to count and is joined with the single matching key row, giving one value per
  // number. The seed row comes before the limit is tested, so a count of 0 still makes one value.
  const std::string fill =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
      std::to_string(count) +
      ") INSERT INTO reg_values (key_id, name, folded_name, type, data) SELECT k.id, "
      "'Value' || i, 'value' || i, 1, CAST('Text of value ' || i AS BLOB) FROM n, keys k WHERE "
      "k.folded_path = '" +
      folded + "'";
  if (!Sql(fill.c_str())) return;
  const auto start = Clock::now();
  int listed = 0;
  std::vector<char> name(16384);
  std::vector<pf::BYTE> data(256);
  for (pf::DWORD index = 0;; ++index) {
    // Both sizes are passed by address, so each step sets them back to the full buffers.
    auto name_length = static_cast<pf::DWORD>(name.size());
    pf::DWORD type = 0;
    auto size = static_cast<pf::DWORD>(data.size());
    pf::LONG result =
        pf::RegEnumValueA(key.get(), index, name.data(), &name_length, &type, data.data(), &size);
    // Any result but success ends the listing, so the printed listed figure beside count shows
    // whether it stopped early.
    if (result != pf::ERROR_SUCCESS) break;
    ++listed;
  }
  const double seconds = SecondsSince(start);
  std::printf("list values   %7d values: %8.3f s  (%.2f us a step), %d listed\n", count, seconds,
              seconds * 1e6 / (listed ? listed : 1), listed);
}

// "Deep" is level 1 and the loop adds 511 more, giving 512 levels in 1,026 characters. Results are
// printed, not judged.
void DeepKeys() {
  std::string path = "Deep";
  for (int level = 2; level <= 512; ++level) path += "\\D";
  pf::HKEY key = nullptr;
  auto start = Clock::now();
  pf::LONG made =
      pf::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), pf::KEY_ALL_ACCESS, &key, nullptr);
  std::printf("create 512 levels: %8.3f s  (result %ld)\n", SecondsSince(start),
              static_cast<long>(made));
  pf::RegCloseKey(key);
  start = Clock::now();
  pf::LONG refused = pf::RegCreateKeyExA(HKEY_CURRENT_USER, (path + "\\D").c_str(),
                                         pf::KEY_ALL_ACCESS, &key, nullptr);
  std::printf("refuse level 513:  %8.6f s  (result %ld)\n", SecondsSince(start),
              static_cast<long>(refused));
  // The time printed for 30,000 levels also covers the 29,488 appends that build the path.
  start = Clock::now();
  std::string deeper = path;
  for (int level = 513; level <= 30000; ++level) deeper += "\\D";
  refused =
      pf::RegCreateKeyExA(HKEY_CURRENT_USER, deeper.c_str(), pf::KEY_ALL_ACCESS, &key, nullptr);
  std::printf("refuse 30000 levels: %8.6f s  (result %ld)\n", SecondsSince(start),
              static_cast<long>(refused));
}

// Walks the whole tree without recursion (as `reg export` does), after rows that loop.
void WalkTree() {
  // Needs the keys ListValues and DeepKeys made. It adds an empty-named child whose path ends in a
  // backslash, then hangs software under deep\d\d while its stored path stays as it was.
  Sql("INSERT INTO keys (parent_id, name, path, folded_path) SELECT id, '', path || '\\', "
      "folded_path || '\\' FROM keys WHERE folded_path = 'deep\\d';"
      "UPDATE keys SET parent_id = (SELECT id FROM keys WHERE folded_path = 'deep\\d\\d') "
      "WHERE folded_path = 'software'");
  const auto start = Clock::now();
  std::vector<pf::UniqueHKEY> pending;
  pf::HKEY root = nullptr;
  pf::RegOpenKeyExA(HKEY_CURRENT_USER, nullptr, 0, pf::KEY_READ, &root);
  pending.emplace_back(root);
  int visited = 0;
  // Depth first, on a stack of open handles. No set of seen keys is kept: the walk ends when the
  // calls yield no more children, and a key reached twice counts twice.
  while (!pending.empty()) {
    // The handle stays open until its children have been opened relative to it, then closes at the
    // end of the pass.
    pf::UniqueHKEY key = std::move(pending.back());
    pending.pop_back();
    ++visited;
    char name[256];
    for (pf::DWORD index = 0;; ++index) {
      pf::DWORD length = sizeof name;
      if (pf::RegEnumKeyExA(key.get(), index, name, &length) != pf::ERROR_SUCCESS) break;
      pf::HKEY child = nullptr;
      if (pf::RegOpenKeyExA(key.get(), name, 0, pf::KEY_READ, &child) == pf::ERROR_SUCCESS) {
        pending.emplace_back(child);
      }
    }
  }
  std::printf("walk tree with looping rows: %8.3f s, %d keys visited\n", SecondsSince(start),
              visited);
}

// The history as it was written before: every value removed one by one, then each address
// stored under the first free name after one store read per taken name.
void ScanHistory(pf::HKEY key, const std::vector<ps::HistoryRecord>& records) {
  for (;;) {
    char name[pf::kMaxValueNameLength + 1] = {};
    pf::DWORD length = sizeof name;
    if (pf::RegEnumValueA(key, 0, name, &length, nullptr, nullptr, nullptr) != 0) break;
    if (pf::RegDeleteValueA(key, name) != 0) break;
  }
  for (const ps::HistoryRecord& record : records) {
    ps::DiscoveryState::StoreHistoryAddress(key, record.address);
  }
}

int CountValues(pf::HKEY key) {
  int count = 0;
  for (;; ++count) {
    char name[64];
    pf::DWORD length = sizeof name;
    if (pf::RegEnumValueA(key, count, name, &length, nullptr, nullptr, nullptr) != 0) break;
  }
  return count;
}

// The history after a search that listed `rows` printers (distinct addresses), into a key
// that holds a full history of the search before.
void HistoryWrite(int rows, const char* program) {
  if (getenv("PRINTSCOUT_MODULE_PATH") == nullptr) {
    const std::filesystem::path lib =
        std::filesystem::absolute(program).parent_path().parent_path() / "lib";
    setenv("PRINTSCOUT_MODULE_PATH", lib.c_str(), 1);
  }
  const std::string base = ps::LanguageLibrary().Load(ps::ids::kHistoryBaseKey);
  if (base.empty()) {
    std::printf("history write: skipped (no language library; set PRINTSCOUT_MODULE_PATH)\n");
    return;
  }
  const pf::UniqueHKEY key = pf::CreateRegistryKey(HKEY_CURRENT_USER, base + "\\LastDiscovered",
                                                   pf::KEY_ALL_ACCESS);
  std::vector<ps::HistoryRecord> records;
  for (int i = 0; i < rows; ++i) {
    records.push_back(ps::HistoryRecord{
        -1, "10." + std::to_string(i / 65536) + "." + std::to_string(i / 256 % 256) + "." +
                std::to_string(i % 256)});
  }
  ps::DiscoveryState state(19);  // a caller that keeps the history under string 142
  state.SetDiscoveredAddresses(records);
  state.WriteDiscoveryHistory();  // the earlier search's full history

  Clock::time_point start = Clock::now();
  ScanHistory(key.get(), records);
  std::printf("history write %d rows, a store read per name (before): %8.3f s, %d values\n", rows,
              SecondsSince(start), CountValues(key.get()));
  state.SetDiscoveredAddresses(records);
  start = Clock::now();
  state.WriteDiscoveryHistory();
  std::printf("history write %d rows, in memory, one transaction (now): %8.3f s, %d values\n",
              rows, SecondsSince(start), CountValues(key.get()));
}

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/registry-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  setenv("PRINTSCOUT_HOME", folder, 1);
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {10000, 20000, 150000};
  for (int count : counts) ListValues(count);
  DeepKeys();
  WalkTree();
  HistoryWrite(4232, argv[0]);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory: %.1f MiB\n", usage.ru_maxrss / 1024.0);
  std::filesystem::remove_all(folder);
  return 0;
}
