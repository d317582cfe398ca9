// String tables stored as "STR0" RCDATA resources of the program, and the
// suite's two tables: the reader's own failure texts and the error texts.
#pragma once
#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "comms/str0.h"

namespace comms {

class EWoxStringResourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TAdStringResource {
 public:
  // Opens the resource `name` of `instance` (or of the program); an empty
  // name leaves the object closed. Raises EWoxStringResourceError when the
  // resource is missing or damaged.
  TAdStringResource(HINSTANCE instance, const std::string& name);
  ~TAdStringResource();
  TAdStringResource(const TAdStringResource&) = delete;
  TAdStringResource& operator=(const TAdStringResource&) = delete;

  void OpenResource(HINSTANCE instance, const std::string& name);
  void CloseResource();
  // The text of `id` in the ANSI code page; empty when the table lacks it
  // (or an error when RaiseOnMissing is set).
  std::string GetString(int32_t id);
  bool IsOpen() const { return resource_ != nullptr; }

  bool RaiseOnMissing = false;

 private:
  void LoadFromModule(HINSTANCE instance, const std::string& name);
  void LockData();
  void UnlockData();
  const Str0Entry* FindEntry(int32_t id, Str0Entry& entry);

  HGLOBAL resource_ = nullptr;
  const uint8_t* data_ = nullptr;
  DWORD size_ = 0;
  Str0Table table_;
};

// The reader's failure texts ("ADSRMGR_STRINGS") and the error texts
// ("KELD_ERROR_STRINGS_ENGLISH"); null outside the units' lifetime or when
// the program lacks the resource.
extern TAdStringResource* ManagerStrings;
extern TAdStringResource* ErrorStrings;

// Failure text `id` of the reader, from ManagerStrings or, while that is not
// open, from the same texts built in.
std::string ManagerText(int32_t id);

void StartStringResourceUnit();
void StopStringResourceUnit();

}  // namespace comms
