// gui::Form: a top-level window built from its form resource.
//
//   class TAboutForm : public gui::Form {
//    public:
//     TAboutForm() : Form("TAboutForm") {}
//     void OKButtonClick(gui::Object* sender) { Close(); }
//    protected:
//     void BindHandlers(gui::HandlerTable& t) override {
//       t.Add("OKButtonClick", this, &TAboutForm::OKButtonClick);
//     }
//   };
//
// Application::CreateForm<TAboutForm>() creates it and loads the RCDATA
// resource named "TAboutForm" (case does not matter), e.g. in an .rc file:
//   TABOUTFORM RCDATA "forms/AboutForm.form"
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/control.h"

namespace gui {

// Registers the library's own component classes with the loader (done by
// Application::Initialize and before any form is built; safe to repeat).
void RegisterStandardClasses();

enum class BorderStyle { None, Single, Sizeable, Dialog, ToolWindow, SizeToolWin };
enum class Position { Designed, Default, ScreenCenter, MainFormCenter, OwnerFormCenter };
enum class FormStyle { Normal, StayOnTop };

// Results of ShowModal (the same numbers as IDOK, IDCANCEL, ...).
using ModalResult = int;
constexpr ModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4,
                      mrIgnore = 5, mrYes = 6, mrNo = 7, mrAll = 8;

class Form : public Control {
 public:
  // className: the form class name, which is also its resource name.
  explicit Form(std::string className);
  ~Form() override;
  const char* ClassName() const override { return className_.c_str(); }

  // --- loading ---------------------------------------------------------------
  // Reads the RCDATA resource named after the class from the program (or
  // `module`) and builds the form. Raises EFormError.
  void LoadFromResource(HMODULE module = nullptr);
  // Builds the form from form file text (tests, and forms kept as text).
  void LoadFromText(std::string_view text);

  // --- components ----------------------------------------------------------------
  // nullptr when the form has no component of that name.
  Object* FindComponent(std::string_view name) const;
  // Typed lookup; raises EFormError when missing or of another class.
  template <class T>
  T* Find(std::string_view name) const {
    Object* o = FindComponent(name);
    T* t = dynamic_cast<T*>(o);
    if (!t)
      throw EFormError(std::string(o ? "component '" : "no component '") + std::string(name) +
                       (o ? "' has another class" : "'") + " on form " + className_);
    return t;
  }
  // Binds a member pointer: Bind(copyPanel_, "CopyPanel").
  template <class T>
  void Bind(T*& member, std::string_view name) const { member = Find<T>(name); }
  const std::vector<std::unique_ptr<Object>>& Components() const { return components_; }
  // Adds a component made in code; the form owns it.
  Object* AddComponent(std::unique_ptr<Object> component);

  // --- properties ------------------------------------------------------------------
  BorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(BorderStyle b);
  Position GetPosition() const { return position_; }
  void SetPosition(Position p) { position_ = p; }
  FormStyle GetFormStyle() const { return formStyle_; }
  void SetFormStyle(FormStyle s);
  void SetClientWidth(int w);
  void SetClientHeight(int h);
  // The button that Enter clicks (set by the button's Default property).
  Control* DefaultButton() const { return defaultButton_; }
  void SetDefaultButton(Control* c) { defaultButton_ = c; }
  Control* CancelButton() const { return cancelButton_; }
  void SetCancelButton(Control* c) { cancelButton_ = c; }
  Control* ActiveControl() const;

  // --- showing --------------------------------------------------------------------
  void SetVisible(bool v) override;
  // Shows the form modally: pumps messages until it closes (ModalResult set,
  // Close, the close box) or the application is asked to terminate, then
  // hides it. The modal hook sees it first (see gui/dialogs.h).
  ModalResult ShowModal();
  bool Modal() const { return modal_; }
  ModalResult GetModalResult() const { return modalResult_; }
  // Setting a result other than mrNone ends a modal loop.
  void SetModalResult(ModalResult r) { modalResult_ = r; }
  // Fires onClose and hides the form; a modal form ends with mrCancel when
  // it has no result yet; closing the main form ends the application.
  void Close();
  // Brings it to the front and activates it.
  void BringToFront();

  NotifyEvent onCreate, onShow, onHide, onClose, onActivate, onPaint;

  bool SetProperty(const std::string& name, const formfile::Value& value) override;
  bool BindEvent(const std::string& event, const std::string& handler,
                 const HandlerTable& table, int line) override;

  // The tooltip window that shows the hints of this form's controls.
  HWND ToolTip() const { return tooltip_; }

 protected:
  // Fill the handler table of this form class.
  virtual void BindHandlers(HandlerTable& table) {}

  void GetCreateParams(CreateParams& params) override;
  void HandleCreated() override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
  void OnPaint(Canvas& canvas, const RECT& dirty) override;

 private:
  void Build(const formfile::Node& root);
  void BuildChildren(const formfile::Node& node, Control* parent, const HandlerTable& table, int depth);
  void ApplyNode(Object& target, const formfile::Node& node, const HandlerTable& table);
  void PlaceOnScreen();

  std::string className_;
  std::vector<std::unique_ptr<Object>> components_;
  BorderStyle borderStyle_ = BorderStyle::Sizeable;
  Position position_ = Position::Designed;
  FormStyle formStyle_ = FormStyle::Normal;
  int clientWidth_ = -1, clientHeight_ = -1;
  bool placed_ = false;
  bool modal_ = false;
  ModalResult modalResult_ = mrNone;
  Control* defaultButton_ = nullptr;
  Control* cancelButton_ = nullptr;
  HWND tooltip_ = nullptr;
  bool loaded_ = false;
  bool shown_ = false;
  std::string activeControlName_;

  friend class Control;
};

}  // namespace gui
