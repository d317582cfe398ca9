/*
 * Reads string tables from RCDATA resources and holds the suite's ManagerStrings table. A
 * TAdStringResource loads its resource, locks it only long enough to validate it into table_, and
 * locks it again around each GetString lookup. Failures are raised as EWoxStringResourceError with
 * texts that ManagerText takes from ManagerStrings or from built-in copies, so the reader can
 * report its own failures before its table exists.
 */
#include "comms/string_resource.h"

#include <memory>
#include <string>

namespace comms {

TAdStringResource* ManagerStrings = nullptr;
TAdStringResource* ErrorStrings = nullptr;

namespace {

enum : int32_t {
  kStringNotFound = 1,
  kCannotLock = 2,
  kResourceNotFound = 3,
  kCannotOpen = 4,
  kInvalidResource = 5,
};

// Replaces the first occurrence of the two-character field ("%s" or "%d") with value; a format
// without the field comes back unchanged.
std::string Fill(std::string format, const char* field, const std::string& value) {
  const auto at = format.find(field);
  if (at != std::string::npos) format.replace(at, 2, value);
  return format;
}

[[noreturn]] void Raise(int32_t id, const char* field = nullptr, const std::string& value = {}) {
  std::string text = ManagerText(id);
  if (field != nullptr) text = Fill(text, field, value);
  throw EWoxStringResourceError(text);
}

}  // namespace

std::string ManagerText(int32_t id) {
  if (ManagerStrings != nullptr && ManagerStrings->IsOpen()) {
    try {
      // An error raised by the lookup, or an empty result, falls through to the built-in texts
      // below.
      const std::string text = ManagerStrings->GetString(id);
      if (!text.empty()) return text;
    } catch (const EWoxStringResourceError&) {
    }
  }
  // The same texts as the resource, for the time before it is open.
  switch (id) {
    case kStringNotFound: return "String not found: %d";
    case kCannotLock: return "Cannot lock resource";
    case kResourceNotFound: return "String resource not found: %s";
    case kCannotOpen: return "Unable to open string resource: %s";
    default: return "Invalid WOString resource";
  }
}

TAdStringResource::TAdStringResource(HINSTANCE instance, const std::string& name) {
  CloseResource();
  if (name.empty()) return;
  try {
    // A throwing constructor gets no destructor call, so this handler frees whatever OpenResource
    // had loaded before passing the error on.
    OpenResource(instance, name);
  } catch (...) {
    CloseResource();
    throw;
  }
}

TAdStringResource::~TAdStringResource() { CloseResource(); }

void TAdStringResource::LoadFromModule(HINSTANCE instance, const std::string& name) {
  const std::string cut = name.substr(0, 255);
  HMODULE module = instance;
  // Resource type 10 is RT_RCDATA. A null instance, or one without the resource, falls back to the
  // program's own module.
  HRSRC found = module ? FindResourceA(module, cut.c_str(), MAKEINTRESOURCEA(10)) : nullptr;
  if (found == nullptr) {
    module = GetModuleHandleA(nullptr);
    found = FindResourceA(module, cut.c_str(), MAKEINTRESOURCEA(10));
  }
  if (found == nullptr) Raise(kResourceNotFound, "%s", cut);
  resource_ = LoadResource(module, found);
  if (resource_ == nullptr) Raise(kCannotOpen, "%s", cut);
  size_ = SizeofResource(module, found);
}

void TAdStringResource::LockData() {
  data_ = static_cast<const uint8_t*>(LockResource(resource_));
  if (data_ == nullptr) Raise(kCannotLock);
}

// Resources need no unlocking on 32-bit Windows: the lock ends here.
void TAdStringResource::UnlockData() { data_ = nullptr; }

void TAdStringResource::OpenResource(HINSTANCE instance, const std::string& name) {
  LoadFromModule(instance, name);
  try {
    LockData();
    // table_ keeps pointing at the locked bytes after UnlockData clears data_; a failed check
    // leaves table_ empty because Str0Table::Open resets its output first.
    if (Str0Table::Open(data_, size_, table_) != Str0Status::Ok) Raise(kInvalidResource);
  } catch (...) {
    UnlockData();
    throw;
  }
  UnlockData();
}

void TAdStringResource::CloseResource() {
  if (data_ != nullptr) UnlockData();
  if (resource_ != nullptr) {
    FreeResource(resource_);
    resource_ = nullptr;
  }
  size_ = 0;
  table_ = Str0Table();
}

const Str0Entry* TAdStringResource::FindEntry(int32_t id, Str0Entry& entry) {
  if (table_.Find(id, entry)) return &entry;
  if (RaiseOnMissing) Raise(kStringNotFound, "%d", std::to_string(id));
  return nullptr;
}

std::string TAdStringResource::GetString(int32_t id) {
  if (resource_ == nullptr) {
    if (RaiseOnMissing) Raise(kStringNotFound, "%d", std::to_string(id));
    return {};
  }
  LockData();
  std::string result;
  try {
    Str0Entry entry{};
    // A missing id gives null here unless RaiseOnMissing made FindEntry throw; an entry of length
    // zero also leaves the result empty.
    if (FindEntry(id, entry) != nullptr && entry.length != 0) {
      const std::u16string wide = table_.Text(entry);
      const auto* w = reinterpret_cast<const wchar_t*>(wide.data());
      const int n = static_cast<int>(wide.size());
      // Two passes: the first measures the ANSI byte count and the second converts into a buffer
      // of exactly that size. The cast relies on wchar_t holding UTF-16 units on Windows.
      const int bytes = WideCharToMultiByte(CP_ACP, 0, w, n, nullptr, 0, nullptr, nullptr);
      if (bytes > 0) {
        result.resize(static_cast<size_t>(bytes));
        WideCharToMultiByte(CP_ACP, 0, w, n, &result[0], bytes, nullptr, nullptr);
      }
    }
  } catch (...) {
    // Releases the lock before the error leaves, as the normal path does after the lookup.
    UnlockData();
    throw;
  }
  UnlockData();
  return result;
}

void StartStringResourceUnit() {
  // Both tables are part of the program; without them the built-in failure
  // texts and the system's message texts still serve.
  try {
    ManagerStrings = new TAdStringResource(GetModuleHandleA(nullptr), "ADSRMGR_STRINGS");
  } catch (const EWoxStringResourceError&) {
    ManagerStrings = nullptr;
  }
}

void StopStringResourceUnit() {
  delete ManagerStrings;
  ManagerStrings = nullptr;
}

}  // namespace comms
