// The C functions of include/printscout/store.h: the per-user store's registry calls
// (platform/registry.h) for a calling program. A PrintscoutStoreKey is the registry's own key
// handle, so the handle checks, the store file and its locking are the library's; nothing
// thrown inside crosses into the calling program (it gives PRINTSCOUT_STORE_IO_FAILED).
#define PRINTSCOUT_BUILDING_LIBRARY
#include "printscout/store.h"

#include "platform/registry.h"

namespace {

namespace pf = ps::platform;

static_assert(PRINTSCOUT_STORE_OK == pf::ERROR_SUCCESS);
static_assert(PRINTSCOUT_STORE_NOT_FOUND == pf::ERROR_FILE_NOT_FOUND);
static_assert(PRINTSCOUT_STORE_ACCESS_DENIED == pf::ERROR_ACCESS_DENIED);
static_assert(PRINTSCOUT_STORE_INVALID_HANDLE == pf::ERROR_INVALID_HANDLE);
static_assert(PRINTSCOUT_STORE_INVALID_PARAMETER == pf::ERROR_INVALID_PARAMETER);
static_assert(PRINTSCOUT_STORE_BAD_PATH == pf::ERROR_BAD_PATHNAME);
static_assert(PRINTSCOUT_STORE_MORE_DATA == pf::ERROR_MORE_DATA);
static_assert(PRINTSCOUT_STORE_NO_MORE_ITEMS == pf::ERROR_NO_MORE_ITEMS);
static_assert(PRINTSCOUT_STORE_NOT_A_STORE == pf::ERROR_BADDB);
static_assert(PRINTSCOUT_STORE_IO_FAILED == pf::ERROR_REGISTRY_IO_FAILED);
static_assert(PRINTSCOUT_STORE_KEY_DELETED == pf::ERROR_KEY_DELETED);
static_assert(PRINTSCOUT_STORE_TEXT == pf::REG_SZ);
static_assert(PRINTSCOUT_STORE_NUMBER == pf::REG_DWORD);

pf::HKEY Handle(PrintscoutStoreKey* key) {
  return key == nullptr ? HKEY_CURRENT_USER : reinterpret_cast<pf::HKEY>(key);
}

template <typename Work>
int32_t Guarded(Work work) noexcept {
  try {
    return work();
  } catch (...) {
    return PRINTSCOUT_STORE_IO_FAILED;
  }
}

}  // namespace

extern "C" {

int32_t printscout_store_open_key(PrintscoutStoreKey* parent, const char* path,
                                  PrintscoutStoreKey** key) {
  if (key == nullptr) return PRINTSCOUT_STORE_INVALID_PARAMETER;
  *key = nullptr;
  return Guarded([&] {
    pf::HKEY opened = nullptr;
    const pf::LONG result = pf::RegOpenKeyExA(Handle(parent), path, 0, pf::KEY_READ, &opened);
    *key = reinterpret_cast<PrintscoutStoreKey*>(opened);
    return result;
  });
}

int32_t printscout_store_create_key(PrintscoutStoreKey* parent, const char* path,
                                    PrintscoutStoreKey** key) {
  if (key == nullptr) return PRINTSCOUT_STORE_INVALID_PARAMETER;
  *key = nullptr;
  return Guarded([&] {
    pf::HKEY opened = nullptr;
    const pf::LONG result =
        pf::RegCreateKeyExA(Handle(parent), path, pf::KEY_READ, &opened, nullptr);
    *key = reinterpret_cast<PrintscoutStoreKey*>(opened);
    return result;
  });
}

int32_t printscout_store_read_value(PrintscoutStoreKey* key, const char* name, uint32_t* type,
                                    void* data, uint32_t* size) {
  if (key == nullptr) return PRINTSCOUT_STORE_INVALID_HANDLE;
  return Guarded([&] {
    return pf::RegQueryValueExA(Handle(key), name, type, static_cast<pf::BYTE*>(data), size);
  });
}

int32_t printscout_store_enum_value(PrintscoutStoreKey* key, uint32_t index, char* name,
                                    uint32_t* nameSize, uint32_t* type, void* data,
                                    uint32_t* size) {
  if (key == nullptr) return PRINTSCOUT_STORE_INVALID_HANDLE;
  return Guarded([&] {
    return pf::RegEnumValueA(Handle(key), index, name, nameSize, type,
                             static_cast<pf::BYTE*>(data), size);
  });
}

int32_t printscout_store_enum_key(PrintscoutStoreKey* key, uint32_t index, char* name,
                                  uint32_t* nameSize) {
  if (key == nullptr) return PRINTSCOUT_STORE_INVALID_HANDLE;
  return Guarded([&] { return pf::RegEnumKeyExA(Handle(key), index, name, nameSize); });
}

int32_t printscout_store_close_key(PrintscoutStoreKey* key) {
  if (key == nullptr) return PRINTSCOUT_STORE_INVALID_HANDLE;
  return Guarded([&] { return pf::RegCloseKey(Handle(key)); });
}

}  // extern "C"
