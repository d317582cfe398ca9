// Binding of the annotation library ilanot32.dll: loaded once per image
// control when the control is created, all 33 entries bound at once. A
// missing entry shows one message and leaves that entry unbound; callers
// skip unbound entries.
#pragma once
#include <windows.h>

#include <array>
#include <string>

#include "outside/imagecodecs/imagelib_api.h"

namespace image {

struct AnnotationEntries {
  imagelib::MouseMonProc MouseMon = nullptr;
  imagelib::AnnoCtlProc IsAnnotation = nullptr;
  imagelib::InitAnnotationProc InitAnnotation = nullptr;
  imagelib::AnnoCtlProc DestroyAnnotation = nullptr;
  imagelib::DrawAnnotationProc DrawAnnotation = nullptr;
  imagelib::HardDrawAnnotationProc HardDrawAnnotation = nullptr;
  imagelib::MenuMsgProc MenuMsg = nullptr;
  imagelib::AnnoFileProc LoadAnnotation = nullptr;
  imagelib::AnnoFileProc SaveAnnotation = nullptr;
  imagelib::AnnoCtlProc ClearAnnotation = nullptr;
  imagelib::AnnoCtlProc RubberBandOFF = nullptr;
  // StreamSaveAnnotation .. StreamCopyAnnotation, in binding order: kept,
  // never called by the control.
  std::array<FARPROC, 22> further{};
};

// Number of entries bound, and the name of entry i as its message shows it.
constexpr int kAnnotationEntryCount = 33;
const char* AnnotationEntryName(int index);
const char* AnnotationMessageName(int index);

// "Error. Could not get a procaddress for <name>. This could be..."
std::string ProcAddressErrorText(const std::string& name);

// Loads the library (search order of the codec libraries) into handle and
// binds every entry. Raises ErrorInvalid when the library cannot be found;
// otherwise true, whatever entries were missing.
bool BindAnnotationDll(HMODULE& handle, AnnotationEntries& entries);

}  // namespace image
