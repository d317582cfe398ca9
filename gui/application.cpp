/*
 * Keeps the program's forms, its message loop and its error handling in one object reached through
 * App(). Adopt takes ownership of each new form and makes the first one that loads the main form.
 * Run shows that form, draws it, does the work queued by AfterMainFormShown and then pumps
 * messages until terminated_ is set, marking the startup steps and the first paint with trace
 * spans. DispatchOne is the single dispatch path for Run, ProcessMessages and modal loops, and
 * Reset undoes every piece of state so the next test case starts fresh.
 */
#include "gui/application.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "gui/dialogs.h"
#include "gui/screen.h"
#include "win/trace.h"

namespace gui {

void Application::Initialize() {
  // A guard flag, since Adopt calls this for every form.
  if (initialized_) return;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS |
                                           ICC_UPDOWN_CLASS | ICC_TAB_CLASSES};
  ::InitCommonControlsEx(&icc);
  RegisterStandardClasses();
  initialized_ = true;
}

HINSTANCE Application::Instance() const { return ::GetModuleHandleW(nullptr); }

Form* Application::Adopt(std::unique_ptr<Form> form, const Setter& setRef, const std::string_view* text) {
  Initialize();
  Form* f = form.get();
  forms_.push_back(std::move(form));
  // The form is stored and the reference is set before loading, so code that runs during the load
  // can already reach it; on failure all three effects are undone: the reference, the ownership
  // and the main-form slot.
  setRef(f);
  try {
    if (text) f->LoadFromText(*text);
    else f->LoadFromResource();
  } catch (...) {
    setRef(nullptr);
    auto it = std::find_if(forms_.begin(), forms_.end(), [f](const auto& p) { return p.get() == f; });
    if (it != forms_.end()) forms_.erase(it);
    if (mainForm_ == f) mainForm_ = nullptr;
    throw;
  }
  // The main form is chosen only after a load succeeds, so a form whose load failed never becomes
  // it.
  if (!mainForm_) mainForm_ = f;
  return f;
}

void Application::DispatchOne(MSG& msg) {
  if (msg.hwnd) {
    HWND root = ::GetAncestor(msg.hwnd, GA_ROOT);
    // Only windows whose root is a Form get dialog keys such as Tab, Enter and Escape; a message
    // IsDialogMessageW handles is neither translated nor dispatched.
    if (dynamic_cast<Form*>(Control::FromHandle(root)) && ::IsDialogMessageW(root, &msg)) return;
  }
  ::TranslateMessage(&msg);
  ::DispatchMessageW(&msg);
}

void Application::Run() {
  if (!mainForm_ || terminated_) return;
  try {
    trace::Span span("startup.mainform.show");
    if (!mainForm_->Visible()) mainForm_->Show();
  } catch (const std::exception& e) {  // from the form's OnShow
    HandleException(e);
  }
  // Forces a synchronous redraw so the main form is drawn before the queued work runs.
  if (!shownWork_.empty()) {
    trace::Span span("startup.mainform.drawn");
    if (mainForm_ && mainForm_->Handle())
      ::RedrawWindow(mainForm_->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
  if (!shownWork_.empty()) {
    DoShownWork();  // a failure here ends the program, as it did before the form showed
  }
  // With tracing off, painted starts true and no span is made; with it on, only the first WM_PAINT
  // for the main form is wrapped in the first_paint span.
  bool painted = !trace::On();
  while (!terminated_) {
    MSG msg;
    // GetMessageW returns 0 for WM_QUIT and -1 on error; both end the loop.
    if (::GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      terminated_ = true;
      break;
    }
    if (painted || msg.message != WM_PAINT || msg.hwnd != mainForm_->Handle()) {
      DispatchOne(msg);
      continue;
    }
    trace::Span span("startup.mainform.first_paint");
    DispatchOne(msg);
    painted = true;
  }
}

void Application::AfterMainFormShown(std::function<void()> work) { shownWork_.push_back(std::move(work)); }

void Application::DoShownWork() {
  trace::Span span("startup.after_shown");
  // Taken out first: work that fails leaves nothing to be done twice.
  std::vector<std::function<void()>> work;
  work.swap(shownWork_);
  for (auto& step : work) {
    // A step that calls Terminate stops the steps after it.
    if (terminated_) break;
    step();
  }
}

void Application::ProcessMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // WM_QUIT ends the loop; any messages still queued stay for later.
    if (msg.message == WM_QUIT) {
      terminated_ = true;
      break;
    }
    DispatchOne(msg);
  }
}

void Application::Terminate() {
  // A second call posts no second quit message.
  if (terminated_) return;
  terminated_ = true;
  ::PostQuitMessage(0);
}

void Application::HandleException(const std::exception& e) {
  // The flag is shared by every call, and any exception from the handler or the box is swallowed
  // so none escapes from here.
  static bool busy = false;
  if (busy) return;  // an error while showing an error: do not recurse
  busy = true;
  try {
    if (onException) onException(e);
    else MessageBox(e.what(), title_.empty() ? "Error" : title_, MB_OK | MB_ICONERROR);
  } catch (...) {
  }
  busy = false;
}

void Application::Reset() {
  for (auto& f : forms_)
    if (f->Handle()) ::ShowWindow(f->Handle(), SW_HIDE);
  mainForm_ = nullptr;
  shownWork_.clear();
  while (!forms_.empty()) forms_.pop_back();
  terminated_ = false;
  title_.clear();
  helpFile_.clear();
  onException = nullptr;
  MSG msg;
  // Drops any WM_QUIT still queued so the next Run does not end at once.
  while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  Screen().SetCursor(crDefault);
}

Application& App() {
  static Application app;
  return app;
}

}  // namespace gui
