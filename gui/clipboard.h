// The clipboard, opened for a scope.
//
//   gui::Clipboard clip(hwnd);
//   if (clip.Opened()) clip.SetData(CF_DIB, std::move(packedDib));
#pragma once
#include <windows.h>

#include <utility>

#include "gui/handles.h"

namespace gui {

class Clipboard {
 public:
  // Opens the clipboard for `owner`; Opened() says whether that worked
  // (another program may hold it).
  explicit Clipboard(HWND owner) : opened_(::OpenClipboard(owner) != FALSE) {}
  ~Clipboard() {
    if (opened_) ::CloseClipboard();
  }
  Clipboard(const Clipboard&) = delete;
  Clipboard& operator=(const Clipboard&) = delete;

  bool Opened() const { return opened_; }
  static bool HasFormat(UINT format) { return ::IsClipboardFormatAvailable(format) != FALSE; }
  // Empties the clipboard and hands it the data (the clipboard then owns
  // it). False when not opened or Windows refuses; the data is freed then.
  bool SetData(UINT format, GlobalHandle data) { return Clear() && Add(format, std::move(data)); }
  // Empties the clipboard and makes the owner window its owner.
  bool Clear() { return opened_ && ::EmptyClipboard(); }
  // Adds one more format after Clear (several formats of one content).
  bool Add(UINT format, GlobalHandle data) {
    if (!opened_ || !::SetClipboardData(format, data.Get())) return false;
    data.Release();
    return true;
  }
  // The same for formats held in GDI handles (CF_PALETTE, CF_ENHMETAFILE).
  template <class Owner>
  bool AddObject(UINT format, Owner object) {
    if (!opened_ || !::SetClipboardData(format, object.Get())) return false;
    object.Release();
    return true;
  }
  // The clipboard's own handle (not ours to free); nullptr when absent.
  HANDLE GetData(UINT format) const { return opened_ ? ::GetClipboardData(format) : nullptr; }

 private:
  bool opened_;
};

}  // namespace gui
