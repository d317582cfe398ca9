/*
 * Implements Form: loading a form description from text or from an RCDATA resource named after the
 * form's class, building the window and component tree, placing and showing the form, and running
 * it modally. Build registers the standard classes, binds handlers and applies the root's
 * properties. It then creates the form window and creates children depth-first, so each control's
 * parent window exists before the control. Only after that do Loaded and onCreate run and the form
 * appear, if Visible was set. The form owns every component in one flat list in creation order.
 * ShowModal disables the other forms, consults the modal hook and pumps messages until a result,
 * termination or loss of the window.
 */
#include "gui/form.h"

#include <commctrl.h>

#include <algorithm>

#include "gui/application.h"
#include "gui/bitbtn.h"
#include "gui/checkbox.h"
#include "gui/dialogs.h"
#include "gui/edit.h"
#include "gui/gauge.h"
#include "gui/groupbox.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/memo.h"
#include "gui/panel.h"
#include "gui/progressbar.h"
#include "gui/radiogroup.h"
#include "gui/screen.h"
#include "gui/scrollbar.h"
#include "gui/speedbutton.h"
#include "gui/spinedit.h"
#include "gui/text.h"
#include "gui/timer.h"
#include "win/text.h"

namespace gui {

// Runs its registrations only once per process; TButton and TBitBtn both create a BitBtn.
void RegisterStandardClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterComponentClass<Panel>("TPanel");
  RegisterComponentClass<BitBtn>("TBitBtn");
  RegisterComponentClass<BitBtn>("TButton");
  RegisterComponentClass<SpeedButton>("TSpeedButton");
  RegisterComponentClass<CheckBox>("TCheckBox");
  RegisterComponentClass<RadioGroup>("TRadioGroup");
  RegisterComponentClass<SpinEdit>("TSpinEdit");
  RegisterComponentClass<ScrollBar>("TScrollBar");
  RegisterComponentClass<Gauge>("TGauge");
  RegisterComponentClass<GroupBox>("TGroupBox");
  RegisterComponentClass<Label>("TLabel");
  RegisterComponentClass<Image>("TImage");
  RegisterComponentClass<Memo>("TMemo");
  RegisterComponentClass<Edit>("TEdit");
  RegisterComponentClass<ProgressBar>("TProgressBar");
  RegisterComponentClass<Timer>("TTimer");
  RegisterComponentClass<PrinterSetupDialog>("TPrinterSetupDialog");
}

// A new form is hidden and 320 by 240. Build shows it only if the form file sets Visible.
Form::Form(std::string className) : className_(std::move(className)) {
  visible_ = false;
  width_ = 320;
  height_ = 240;
}

Form::~Form() {
  // A form destroyed while modal gets mrCancel as its modal result.
  if (modal_) modalResult_ = mrCancel;
  while (!components_.empty()) components_.pop_back();  // children before parents
}

Object* Form::AddComponent(std::unique_ptr<Object> component) {
  // The owner form is set before the component is stored. The returned pointer stays valid while
  // the form lives, because the vector holds unique_ptrs.
  component->SetOwnerForm(this);
  components_.push_back(std::move(component));
  return components_.back().get();
}

Object* Form::FindComponent(std::string_view name) const {
  // Names match case-insensitively and the first match wins. The form itself is not in the list.
  for (const auto& c : components_)
    if (win::EqualsNoCase(c->Name(), name)) return c.get();
  return nullptr;
}

Control* Form::ActiveControl() const {
  // Gives null when nothing has focus, when the focused window is not a library control, or when
  // it belongs to another form.
  Control* c = FromHandle(::GetFocus());
  return c && c->OwnerForm() == this ? c : nullptr;
}

// --- loading --------------------------------------------------------------------

void Form::LoadFromResource(HMODULE module) {
  // A null module means the program's own executable.
  if (!module) module = ::GetModuleHandleW(nullptr);
  std::wstring name = Widen(className_);
  // The resource is looked up by the form's class name with resource type 10.
  HRSRC res = ::FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  HGLOBAL data = res ? ::LoadResource(module, res) : nullptr;
  const char* text = data ? static_cast<const char*>(::LockResource(data)) : nullptr;
  if (!text) throw EFormError("the form resource " + className_ + " is missing from the program");
  // The resource is not null-terminated by itself, so its length comes from SizeofResource.
  std::string_view view(text, ::SizeofResource(module, res));
  while (!view.empty() && view.back() == '\0') view.remove_suffix(1);  // alignment padding
  LoadFromText(view);
}

void Form::LoadFromText(std::string_view text) {
  // A form can be loaded only once.
  if (loaded_) throw EFormError("form " + className_ + " is already loaded");
  formfile::Node root = formfile::Parse(text);
  // The root class must match the form's class name case-insensitively: "tmainform" matches
  // "TMainForm".
  if (!win::EqualsNoCase(root.className, className_))
    throw EFormError("the form file describes " + root.className + ", not " + className_, root.line);
  Build(root);
}

void Form::Build(const formfile::Node& root) {
  RegisterStandardClasses();
  HandlerTable table;
  // Handlers are bound into the table before any node is applied, because ApplyNode resolves event
  // names through it.
  BindHandlers(table);
  SetName(root.name);
  ApplyNode(*this, root, table);
  // The form window is created after the root's properties are applied, so GetCreateParams sees
  // the border style, form style and client size.
  CreateHandle(nullptr);
  BuildChildren(root, this, table, 1);
  loaded_ = true;
  // The result is discarded; the lookup only checks the ActiveControl name at load time.
  if (!activeControlName_.empty()) Find<Control>(activeControlName_);
  for (auto& c : components_) c->Loaded();
  Loaded();
  if (onCreate) onCreate(this);
  // visible_ is cleared first so SetVisible sees a change and runs placement, showing and onShow.
  if (visible_) {
    visible_ = false;
    SetVisible(true);
  }
}

void Form::ApplyNode(Object& target, const formfile::Node& node, const HandlerTable& table) {
  for (const auto& p : node.properties) {
    // A property that starts with "On", is longer than two characters and has an identifier value
    // is an event binding; "OnClick = Button1Click" binds a handler. Anything else is treated as a
    // property.
    if (p.name.size() > 2 && p.name.compare(0, 2, "On") == 0 && p.value.kind == formfile::ValueKind::Identifier) {
      if (!target.BindEvent(p.name, p.value.text, table, p.value.line))
        throw EFormError("unknown event " + p.name + " of " + target.ClassName(), p.value.line);
      continue;
    }
    bool known;
    try {
      known = target.SetProperty(p.name, p.value);
    } catch (const EFormError&) {
      throw;
    } catch (const std::exception& e) {  // e.g. a missing bitmap resource
      throw EFormError(p.name + ": " + e.what(), p.value.line);
    }
    if (!known) throw EFormError("unknown property " + p.name + " of " + target.ClassName(), p.value.line);
  }
}

void Form::BuildChildren(const formfile::Node& node, Control* parent, const HandlerTable& table, int depth) {
  for (const auto& childNode : node.children) {
    std::unique_ptr<Object> obj = CreateComponent(childNode.className);
    if (!obj) throw EFormError("unknown class " + childNode.className, childNode.line);
    // Names clash case-insensitively with earlier components and with the form's own name.
    if (FindComponent(childNode.name) || win::EqualsNoCase(childNode.name, Name()))
      throw EFormError("a second component named " + childNode.name, childNode.line);
    obj->SetName(childNode.name);
    // Added before its properties are applied, so the component already has its owner form.
    Object* raw = AddComponent(std::move(obj));
    ApplyNode(*raw, childNode, table);
    if (auto* control = dynamic_cast<Control*>(raw)) {
      if (dynamic_cast<Form*>(control)) throw EFormError("a form inside a form", childNode.line);
      // The window is created after the properties are applied, so its create parameters reflect
      // them, and before the children, which need it as their parent window.
      control->CreateHandle(parent);
      BuildChildren(childNode, control, table, depth + 1);
    } else if (!childNode.children.empty()) {
      throw EFormError(childNode.name + " cannot hold other components", childNode.line);
    }
  }
}

// --- window -----------------------------------------------------------------------

void Form::GetCreateParams(CreateParams& p) {
  p.className = kFormWindowClass;
  switch (borderStyle_) {
    case BorderStyle::None: p.style = WS_POPUP; break;
    case BorderStyle::Single: p.style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_BORDER; break;
    case BorderStyle::Sizeable: p.style = WS_OVERLAPPEDWINDOW; break;
    case BorderStyle::Dialog:
      p.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
      p.exStyle = WS_EX_DLGMODALFRAME;
      break;
    case BorderStyle::ToolWindow:
      p.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
      p.exStyle = WS_EX_TOOLWINDOW;
      break;
    case BorderStyle::SizeToolWin:
      p.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
      p.exStyle = WS_EX_TOOLWINDOW;
      break;
  }
  // WS_CLIPCHILDREN keeps the form's background paint off its child controls. WS_EX_CONTROLPARENT
  // lets dialog navigation such as Tab reach into nested containers.
  p.style |= WS_CLIPCHILDREN;
  p.exStyle |= WS_EX_CONTROLPARENT;
  if (formStyle_ == FormStyle::StayOnTop) p.exStyle |= WS_EX_TOPMOST;
  Form* main = App().MainForm();
  // Every form except the main one is owned by the main form's window once that window exists.
  if (main && main != this) p.owner = main->Handle();
  // A negative client size means it is unset. A set one is turned into an outer size for this
  // style: if the frame adds 16 pixels, ClientWidth 300 gives width_ 316.
  if (clientWidth_ >= 0 || clientHeight_ >= 0) {
    RECT r{0, 0, clientWidth_ >= 0 ? clientWidth_ : 0, clientHeight_ >= 0 ? clientHeight_ : 0};
    ::AdjustWindowRectEx(&r, p.style, FALSE, p.exStyle);
    if (clientWidth_ >= 0) width_ = r.right - r.left;
    if (clientHeight_ >= 0) height_ = r.bottom - r.top;
  }
}

void Form::HandleCreated() {
  // The tooltip window is owned by the form window. A maximum width of 400 makes long tips wrap
  // onto several lines.
  tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                               WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, Handle(), nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
  if (tooltip_) ::SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, 400);
}

// Only stored; takes effect the next time the window is created.
void Form::SetBorderStyle(BorderStyle b) { borderStyle_ = b; }

void Form::SetFormStyle(FormStyle s) {
  formStyle_ = s;
  if (Handle())
    ::SetWindowPos(Handle(), s == FormStyle::StayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Form::SetClientWidth(int w) {
  clientWidth_ = w;
  // Before the window exists the value is only stored, and GetCreateParams converts it later.
  if (!Handle()) return;
  // Uses the current client height and the window's live styles, so the frame is measured as the
  // window really has it.
  RECT r{0, 0, w, ClientHeight()};
  ::AdjustWindowRectEx(&r, DWORD(::GetWindowLongW(Handle(), GWL_STYLE)), FALSE,
                       DWORD(::GetWindowLongW(Handle(), GWL_EXSTYLE)));
  SetWidth(r.right - r.left);
}

void Form::SetClientHeight(int h) {
  clientHeight_ = h;
  if (!Handle()) return;
  RECT r{0, 0, ClientWidth(), h};
  ::AdjustWindowRectEx(&r, DWORD(::GetWindowLongW(Handle(), GWL_STYLE)), FALSE,
                       DWORD(::GetWindowLongW(Handle(), GWL_EXSTYLE)));
  SetHeight(r.bottom - r.top);
}

void Form::PlaceOnScreen() {
  // A form is placed only once, on its first showing.
  if (placed_) return;
  placed_ = true;
  RECT area{0, 0, Screen().Width(), Screen().Height()};
  switch (position_) {
    case Position::ScreenCenter:
      ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
      break;
    case Position::MainFormCenter:
    case Position::OwnerFormCenter: {
      Form* main = App().MainForm();
      if (main && main != this && main->Handle()) ::GetWindowRect(main->Handle(), &area);
      else ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
      break;
    }
    default:
      return;
  }
  // Centres in the area: an area 1920 wide and a form 320 wide give left = (1920 - 320) / 2 = 800.
  SetBounds(area.left + (area.right - area.left - width_) / 2, area.top + (area.bottom - area.top - height_) / 2,
            width_, height_);
}

void Form::SetVisible(bool v) {
  // Records whether the form was really on screen, so onShow fires only on hidden-to-visible
  // changes and onHide only on visible-to-hidden ones.
  const bool was = visible_ && Handle() && ::IsWindowVisible(Handle());
  visible_ = v;
  if (!Handle()) return;
  if (v) {
    const bool first = !shown_;
    shown_ = true;
    PlaceOnScreen();
    ::ShowWindow(Handle(), SW_SHOW);
    ::UpdateWindow(Handle());
    // Focus moves to ActiveControl only the first time the form is shown.
    if (first && !activeControlName_.empty()) Find<Control>(activeControlName_)->SetFocus();
    if (!was && onShow) onShow(this);
  } else {
    ::ShowWindow(Handle(), SW_HIDE);
    if (was && onHide) onHide(this);
  }
}

void Form::BringToFront() {
  if (!Handle()) return;
  ::SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::SetForegroundWindow(Handle());
  ::SetActiveWindow(Handle());
}

void Form::Close() {
  // onClose runs on every Close, including modal ones. A modal form is not hidden here; the
  // cleanup in ShowModal hides it.
  if (onClose) onClose(this);
  if (modal_) {
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    return;
  }
  Hide();
  // Closing the main form ends the application.
  if (App().MainForm() == this) App().Terminate();
}

ModalResult Form::ShowModal() {
  if (modal_) throw Exception("the form " + className_ + " is already shown modally");
  if (!Handle()) throw Exception("the form " + className_ + " has no window");
  modal_ = true;
  modalResult_ = mrNone;
  std::vector<HWND> disabled;
  // Only forms that are visible and enabled are disabled, and only those are re-enabled, so a form
  // the program disabled itself stays disabled.
  for (const auto& f : App().Forms()) {
    HWND h = f->Handle();
    if (f.get() != this && h && ::IsWindowVisible(h) && ::IsWindowEnabled(h)) {
      ::EnableWindow(h, FALSE);
      disabled.push_back(h);
    }
  }
  // Runs on every exit, including exceptions from the hook or from handlers. It re-enables the
  // windows that still exist, clears modal_ and hides the form.
  struct Restore {
    Form* form;
    std::vector<HWND>& windows;
    ~Restore() {
      for (HWND h : windows)
        if (::IsWindow(h)) ::EnableWindow(h, TRUE);
      form->modal_ = false;
      if (form->Handle()) form->Hide();
    }
  } restore{this, disabled};

  Show();
  BringToFront();
  if (const ModalHook& hook = CurrentModalHook()) {
    ModalDialog::Texts texts;
    for (const auto& c : components_)
      if (auto* control = dynamic_cast<Control*>(c.get()))
        if (!control->Caption().empty()) texts.emplace_back(control->Name(), control->Caption());
    ModalDialog dialog(ModalKind::Form, Caption(), std::move(texts), this, 0);
    ModalHook copy = hook;  // the hook may replace itself
    copy(dialog);
    // A hook that closed the dialog with result 0 gives mrCancel.
    if (dialog.Closed() && modalResult_ == mrNone) modalResult_ = dialog.Result() ? dialog.Result() : mrCancel;
    // A hook that neither closed the form nor kept it open leaves mrCancel, so the message loop
    // below never starts and a test cannot block.
    if (!dialog.KeptOpen() && modalResult_ == mrNone) modalResult_ = mrCancel;
  }
  // The loop also ends if the application terminates or the form loses its window.
  while (modalResult_ == mrNone && !App().Terminated() && Handle()) {
    MSG msg;
    // GetMessageW returns 0 for WM_QUIT and -1 on error; either one terminates the application.
    if (::GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      App().Terminate();
      break;
    }
    App().DispatchOne(msg);
  }
  // A loop that ended without a result reports mrCancel.
  return modalResult_ == mrNone ? mrCancel : modalResult_;
}

bool Form::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_CLOSE:
      Close();
      result = 0;
      return true;
    // Tells the dialog manager which button is the default. A hidden or disabled default button
    // reports none.
    case DM_GETDEFID:
      if (defaultButton_ && defaultButton_->Enabled() && defaultButton_->Visible()) {
        result = MAKELRESULT(defaultButton_->ControlId(), DC_HASDEFID);
        return true;
      }
      result = 0;
      return true;
    case WM_COMMAND:
      // Commands with no control window, or from a window that is not a library control, come from
      // dialog keys such as Enter and Escape.
      if (lp == 0 || !FromHandle(reinterpret_cast<HWND>(lp))) {
        // Enter and Escape from the dialog keys
        if (LOWORD(wp) == IDCANCEL) {
          if (cancelButton_ && cancelButton_->Enabled()) cancelButton_->Click();
          // Escape is consumed even when there is no enabled cancel button.
          return true;
        }
        if (defaultButton_ && LOWORD(wp) == defaultButton_->ControlId()) {
          defaultButton_->Click();
          return true;
        }
      }
      return false;
    case WM_ACTIVATE:
      // Fires on every activation except deactivation. It returns false so default processing
      // still runs.
      if (LOWORD(wp) != WA_INACTIVE && onActivate) onActivate(this);
      return false;
  }
  return false;
}

void Form::OnPaint(Canvas& canvas, const RECT& dirty) {
  // The background is filled before onPaint runs, so the handler draws on a cleared client area.
  canvas.FillRect(ClientRect(), GetColor());
  if (onPaint) onPaint(this);
}

// --- form file ----------------------------------------------------------------------

bool Form::SetProperty(const std::string& name, const formfile::Value& v) {
  if (name == "BorderStyle") {
    static constexpr formfile::Named<BorderStyle> kNames[] = {
        {"bsNone", BorderStyle::None},         {"bsSingle", BorderStyle::Single},
        {"bsSizeable", BorderStyle::Sizeable}, {"bsDialog", BorderStyle::Dialog},
        {"bsToolWindow", BorderStyle::ToolWindow}, {"bsSizeToolWin", BorderStyle::SizeToolWin}};
    // A name outside the table fails through AsEnum.
    borderStyle_ = v.AsEnum(kNames, "border style");
  } else if (name == "Position") {
    // poDefault, poDefaultPosOnly and poDefaultSizeOnly all map to Default, and poDesktopCenter to
    // ScreenCenter.
    static constexpr formfile::Named<Position> kNames[] = {
        {"poDesigned", Position::Designed},         {"poDefault", Position::Default},
        {"poDefaultPosOnly", Position::Default},    {"poDefaultSizeOnly", Position::Default},
        {"poScreenCenter", Position::ScreenCenter}, {"poDesktopCenter", Position::ScreenCenter},
        {"poMainFormCenter", Position::MainFormCenter}, {"poOwnerFormCenter", Position::OwnerFormCenter}};
    position_ = v.AsEnum(kNames, "position");
  } else if (name == "FormStyle") {
    static constexpr formfile::Named<FormStyle> kNames[] = {{"fsNormal", FormStyle::Normal},
                                                            {"fsStayOnTop", FormStyle::StayOnTop}};
    formStyle_ = v.AsEnum(kNames, "form style");
  } else if (name == "ClientWidth") {
    clientWidth_ = v.AsInt();
  } else if (name == "ClientHeight") {
    clientHeight_ = v.AsInt();
  } else if (name == "ActiveControl") {
    activeControlName_ = v.AsIdent();
  } else if (name == "BorderIcons") {
    // BorderIcons, PixelsPerInch, TextHeight, Scaled, OldCreateOrder and KeyPreview are read only
    // to check their value type, then ignored.
    v.AsSet();
  } else if (name == "PixelsPerInch" || name == "TextHeight") {
    v.AsInt();
  } else if (name == "Scaled" || name == "OldCreateOrder" || name == "KeyPreview") {
    v.AsBool();
  } else {
    return Control::SetProperty(name, v);
  }
  return true;
}

bool Form::BindEvent(const std::string& event, const std::string& handler, const HandlerTable& table,
                     int line) {
  // Six form events are bound here; any other event goes to Control.
  NotifyEvent* target = event == "OnCreate"     ? &onCreate
                        : event == "OnShow"     ? &onShow
                        : event == "OnHide"     ? &onHide
                        : event == "OnClose"    ? &onClose
                        : event == "OnActivate" ? &onActivate
                        : event == "OnPaint"    ? &onPaint
                                                : nullptr;
  if (!target) return Control::BindEvent(event, handler, table, line);
  *target = table.Get<void(Object*)>(handler, event, line);
  return true;
}

}  // namespace gui
