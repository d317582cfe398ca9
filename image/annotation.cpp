/*
 * Binds the annotation library's exports by name into an AnnotationEntries table. kEntries gives,
 * for each index, the export to look up and the name its error message shows, and Slot turns the
 * same index into the table field to fill. BindAnnotationDll walks the indices in order and shows
 * one error box for each missing export. It hands the module and the table to the caller only
 * after the whole loop.
 */
#include "image/annotation.h"

#include <cstddef>

#include "gui/handles.h"
#include "image/errorbox.h"
#include "image/imagelib.h"

namespace image {
namespace {

struct EntrySpec {
  const char* entry;
  const char* messageName;
};

// Row order must match Slot: the first eleven rows fill the named fields and the rest go to
// further. The message name differs from the export name only for LoadAnnotation.
constexpr EntrySpec kEntries[kAnnotationEntryCount] = {
    {"MouseMon", "MouseMon"},
    {"IsAnnotation", "IsAnnotation"},
    {"InitAnnotation", "InitAnnotation"},
    {"DestroyAnnotation", "DestroyAnnotation"},
    {"DrawAnnotation", "DrawAnnotation"},
    {"HardDrawAnnotation", "HardDrawAnnotation"},
    {"MenuMsg", "MenuMsg"},
    {"LoadAnnotation", "FLoadAnnotation"},
    {"SaveAnnotation", "SaveAnnotation"},
    {"ClearAnnotation", "ClearAnnotation"},
    {"RubberBandOFF", "RubberBandOFF"},
    {"StreamSaveAnnotation", "StreamSaveAnnotation"},
    {"StreamLoadAnnotation", "StreamLoadAnnotation"},
    {"CreateRectangle", "CreateRectangle"},
    {"CreateEllipse", "CreateEllipse"},
    {"CreateHilite", "CreateHilite"},
    {"CreateLine", "CreateLine"},
    {"CreatePointer", "CreatePointer"},
    {"CreatePolyline", "CreatePolyline"},
    {"CreateFreehand", "CreateFreehand"},
    {"CreatePolygon", "CreatePolygon"},
    {"CreateImage", "CreateImage"},
    {"CreateLabel", "CreateLabel"},
    {"CreateNotes", "CreateNotes"},
    {"CreateStamp", "CreateStamp"},
    {"RemoveAnnotation", "RemoveAnnotation"},
    {"StreamRemoveAnnotation", "StreamRemoveAnnotation"},
    {"InsertAnnotation", "InsertAnnotation"},
    {"StreamInsertAnnotation", "StreamInsertAnnotation"},
    {"ExchangeAnnotation", "ExchangeAnnotation"},
    {"StreamExchangeAnnotation", "StreamExchangeAnnotation"},
    {"CopyAnnotation", "CopyAnnotation"},
    {"StreamCopyAnnotation", "StreamCopyAnnotation"},
};

FARPROC* Slot(AnnotationEntries& e, int i) {
  FARPROC* named[] = {
      reinterpret_cast<FARPROC*>(&e.MouseMon),          reinterpret_cast<FARPROC*>(&e.IsAnnotation),
      reinterpret_cast<FARPROC*>(&e.InitAnnotation),    reinterpret_cast<FARPROC*>(&e.DestroyAnnotation),
      reinterpret_cast<FARPROC*>(&e.DrawAnnotation),    reinterpret_cast<FARPROC*>(&e.HardDrawAnnotation),
      reinterpret_cast<FARPROC*>(&e.MenuMsg),           reinterpret_cast<FARPROC*>(&e.LoadAnnotation),
      reinterpret_cast<FARPROC*>(&e.SaveAnnotation),    reinterpret_cast<FARPROC*>(&e.ClearAnnotation),
      reinterpret_cast<FARPROC*>(&e.RubberBandOFF),
  };
  constexpr int kNamed = int(sizeof named / sizeof named[0]);
  // Index 11 (StreamSaveAnnotation) lands in further[0] and index 32 in further[21], so the 33
  // entries fill the 22-slot array exactly.
  return i < kNamed ? named[i] : &e.further[size_t(i - kNamed)];
}

}  // namespace

// There is no bounds check: index must lie between 0 and kAnnotationEntryCount - 1.
const char* AnnotationEntryName(int index) { return kEntries[index].entry; }
const char* AnnotationMessageName(int index) { return kEntries[index].messageName; }

std::string ProcAddressErrorText(const std::string& name) {
  return "Error. Could not get a procaddress for " + name + ". This could be" +
         "related to a dll name or version missmatch of " + "ilanot32.dll";
}

bool BindAnnotationDll(HMODULE& handle, AnnotationEntries& entries) {
  // Both outputs are reset first, so a raise further down leaves the caller with a null handle and
  // empty entries.
  entries = AnnotationEntries{};
  handle = nullptr;
  const std::string& name = LibraryName(Library::Annotation);
  // Owned here until every entry is bound: whatever raises on the way
  // (a message box included) leaves the library unloaded.
  gui::ModuleHandle lib(LoadBySearchOrder(name));
  if (!lib) throw ErrorInvalid(CantLoadText(name));
  AnnotationEntries bound;
  for (int i = 0; i < kAnnotationEntryCount; ++i) {
    FARPROC p = ::GetProcAddress(lib.Get(), kEntries[i].entry);
    *Slot(bound, i) = p;
    // A missing export leaves its slot null and binding goes on. The box shows the message name,
    // not the export name.
    if (!p) ShowErrorBox(ProcAddressErrorText(kEntries[i].messageName));
  }
  entries = bound;
  handle = lib.Release();
  return true;
}

}  // namespace image
