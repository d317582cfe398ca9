// The GUI library's names for the handle owners of win/handles.h.
#pragma once
#include "win/handles.h"

namespace gui {

namespace handle_traits = win::handle_traits;
using win::UniqueHandle;
using win::KernelHandle;
using win::FileHandle;
using win::WindowHandle;
using win::DcHandle;
using win::GlobalHandle;
using win::ModuleHandle;
using win::KeyHandle;
using win::IconHandle;
using win::EnhMetafileHandle;
using win::GdiHandle;
using win::BitmapHandle;
using win::FontHandle;
using win::BrushHandle;
using win::PenHandle;
using win::RegionHandle;
using win::PaletteHandle;
using win::WindowDc;
using win::PaintDc;
using win::SelectGuard;
using win::BitmapDc;
using win::GlobalLockGuard;

}  // namespace gui
