// gui::Control: a component that owns a window. The window procedure
// forwards to virtual handlers named after the message; notifications a
// parent receives (WM_COMMAND, WM_NOTIFY, WM_HSCROLL/WM_VSCROLL,
// WM_CTLCOLOR*, WM_DRAWITEM) are reflected to the child that sent them.
//
// Life of a control built from a form file: the loader creates the object,
// applies its properties (stored in fields), then CreateHandle(parent)
// makes the window, then its children follow. Every setter stores the value
// and, once the window exists, applies it at once.
#pragma once
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui/cursors.h"
#include "gui/graphics.h"
#include "gui/handles.h"
#include "gui/object.h"

namespace gui {

enum class Align { None, Top, Bottom, Left, Right, Client };
enum class MouseButton { Left, Right, Middle };
enum class Alignment { LeftJustify, RightJustify, Center };

// Modifier keys and mouse buttons held during an input event.
using ShiftState = unsigned;
constexpr ShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32,
                     ssDouble = 64;
// Shift, Alt and Ctrl as the keyboard state of this thread has them now.
ShiftState KeyboardShiftState();
// A mouse message's key flags (MK_*), with Alt from the keyboard state.
ShiftState MouseShiftState(WPARAM keys);

// Input events, fired before the control's own handling. A key handler
// may change the key; 0 swallows it.
using KeyEvent = std::function<void(Object* sender, WORD& key, ShiftState shift)>;
using KeyPressEvent = std::function<void(Object* sender, wchar_t& key)>;
using MouseEvent = std::function<void(Object* sender, MouseButton button, ShiftState shift, int x, int y)>;
using MouseMoveEvent = std::function<void(Object* sender, ShiftState shift, int x, int y)>;

// What CreateWindowEx gets. className empty: the library's own window class
// (double clicks, no background brush; the control paints in OnPaint).
// A system class ("BUTTON", "EDIT", ...) is subclassed after creation.
struct CreateParams {
  std::wstring className;
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  DWORD exStyle = 0;
  HWND owner = nullptr;  // top-level windows: the owner window
};

class Control : public Object {
 public:
  Control();
  ~Control() override;

  // --- window -------------------------------------------------------------
  HWND Handle() const { return hwnd_; }
  bool HandleAllocated() const { return hwnd_ != nullptr; }
  // Creates the window: a child of `parent`, or a top-level window when
  // parent is nullptr (forms). Raises gui::Exception when Windows refuses.
  void CreateHandle(Control* parent);
  Control* Parent() const { return parent_; }
  const std::vector<Control*>& Children() const { return children_; }
  // The control that owns hwnd, or nullptr.
  static Control* FromHandle(HWND hwnd);

  // --- position and size (relative to the parent's client area) ----------
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int left, int top, int width, int height);
  int ClientWidth() const;
  int ClientHeight() const;
  RECT ClientRect() const;
  Align GetAlign() const { return align_; }
  void SetAlign(Align a);

  // --- state ----------------------------------------------------------------
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool v);
  // Caption and Text are one value (as in the class library).
  std::string Caption() const;
  virtual void SetCaption(const std::string& text);
  std::string Text() const { return Caption(); }
  void SetText(const std::string& text) { SetCaption(text); }
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint);
  // ShowHint of its own, or inherited from the parent while never set.
  bool ShowHint() const;
  void SetShowHint(bool v);
  // Colour of its own, or the parent's while ParentColor.
  Color GetColor() const;
  virtual void SetColor(Color c);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool v);
  // The parent's font with what this control set of its own (all of it
  // after SetFont; the single Font.* properties of a form file).
  gui::Font GetFont() const;
  void SetFont(const gui::Font& f);
  bool ParentFont() const { return fontMask_ == 0; }
  void SetParentFont(bool v);
  HFONT FontHandle() const;
  CursorId Cursor() const { return cursor_; }
  void SetCursor(CursorId c) { cursor_ = c; }
  // Whether Tab stops at the control. Until set, the control's class
  // decides (its creation parameters); once the window exists the style
  // follows every write.
  bool TabStop() const;
  void SetTabStop(bool v);

  void Invalidate();
  void Repaint();  // invalidates and paints at once
  void Update();
  void SetFocus();
  bool Focused() const;
  bool CanFocus() const;

  // Fires onClick (and what the control does on a click).
  virtual void Click();

  // --- events -----------------------------------------------------------------
  NotifyEvent onClick;
  NotifyEvent onDblClick;
  KeyEvent onKeyDown, onKeyUp;
  KeyPressEvent onKeyPress;
  MouseEvent onMouseDown, onMouseUp;
  MouseMoveEvent onMouseMove;

  // --- form file ----------------------------------------------------------------
  bool SetProperty(const std::string& name, const formfile::Value& value) override;
  bool BindEvent(const std::string& event, const std::string& handler,
                 const HandlerTable& table, int line) override;

 protected:
  // Window class, styles; derived classes add theirs to the base's.
  virtual void GetCreateParams(CreateParams& params);
  // The window exists: apply what only the window can hold.
  virtual void HandleCreated() {}

  // The window procedure: OnMessage first, then the built-in handling.
  virtual LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp);
  // What the window would do without us (original or default procedure).
  LRESULT DefaultProc(UINT msg, WPARAM wp, LPARAM lp);

  // Handlers named after messages. OnMessage sees every message first
  // (e.g. a user message 1038): return true and set result when handled.
  virtual bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) { return false; }
  // Painting of controls of the library's own window class (between
  // BeginPaint and EndPaint). The default fills the client area with the colour.
  virtual void OnPaint(Canvas& canvas, const RECT& dirty);
  virtual void OnSize(int width, int height) {}
  virtual void OnTimer(UINT_PTR id) {}
  virtual void OnMouseDown(MouseButton button, WPARAM keys, int x, int y) {}
  virtual void OnMouseUp(MouseButton button, WPARAM keys, int x, int y) {}
  virtual void OnMouseMove(WPARAM keys, int x, int y) {}
  virtual void OnDblClick();
  virtual bool OnKeyDown(WPARAM vk, LPARAM lp) { return false; }
  // A character (WM_CHAR) after onKeyPress; return true when handled.
  virtual bool OnKeyPress(wchar_t key) { return false; }
  // Reflected from the parent. Return true when handled.
  virtual bool OnCommand(WORD code, LRESULT& result) { return false; }
  virtual bool OnNotify(NMHDR* hdr, LRESULT& result) { return false; }
  virtual bool OnScroll(int code, int pos) { return false; }
  virtual bool OnDrawItem(DRAWITEMSTRUCT* item) { return false; }
  // WM_CTLCOLOR*: by default text in the font colour on the control colour.
  virtual HBRUSH OnCtlColor(HDC dc, UINT msg);
  // Controls that fire onClick on a left click themselves (own class):
  // mouse down, then up inside. Buttons say false and use BN_CLICKED.
  virtual bool ClicksOnMouseUp() const { return true; }

  // Colour or font changed (own, or the parent's while inherited).
  virtual void ColorChanged();
  virtual void FontChanged();

  // Window class of forms (registered with the control class).
  static constexpr const wchar_t* kFormWindowClass = L"TrevalexForm";
  HBRUSH ColorBrush();
  // The part of the client area children are aligned in (group boxes
  // leave out their frame and caption).
  virtual void AdjustClientRect(RECT& r) {}
  int ControlId() const { return id_; }
  void AlignChildren();
  // Registers the control's hint with its form's tooltip.
  void UpdateTool();

 private:
  static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Dispatch(UINT msg, WPARAM wp, LPARAM lp);
  void Attach(HWND hwnd);
  bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

  HWND hwnd_ = nullptr;
  WNDPROC original_ = nullptr;
  Control* parent_ = nullptr;
  std::vector<Control*> children_;
  int id_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  Align align_ = Align::None;
  bool visible_ = true, enabled_ = true;
  std::string caption_;
  std::string hint_;
  std::optional<bool> showHint_;
  Color color_ = clBtnFace;
  bool parentColor_ = false;
  gui::Font font_;
  unsigned fontMask_ = 0;
  CursorId cursor_ = crDefault;
  std::optional<bool> tabStop_;
  mutable gui::FontHandle hfont_;
  BrushHandle brush_;
  Color brushColor_ = clNone;
  bool mouseDown_ = false;

  friend class Form;
};

}  // namespace gui
