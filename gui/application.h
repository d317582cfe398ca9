// The application object: owns every form, runs the message loop, shows
// exceptions that escape event handlers.
#pragma once
#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/form.h"

namespace gui {

class Application {
 public:
  // Common controls, window classes. Safe to call more than once.
  void Initialize();

  // Creates a form of class F (default-constructible), stores it in *ref
  // (when given) before loading, loads its form resource and fires its
  // onCreate. The first form created becomes the main form. The application
  // owns the form until Reset or the end of the program. On a load error
  // the form is dropped, *ref is set to nullptr and the EFormError goes on.
  template <class F>
  F* CreateForm(F** ref = nullptr) {
    return static_cast<F*>(Adopt(std::make_unique<F>(), RefSetter(ref), nullptr));
  }
  // The same, built from form file text instead of the resource.
  template <class F>
  F* CreateFormFromText(std::string_view text, F** ref = nullptr) {
    return static_cast<F*>(Adopt(std::make_unique<F>(), RefSetter(ref), &text));
  }
  Form* MainForm() const { return mainForm_; }
  const std::vector<std::unique_ptr<Form>>& Forms() const { return forms_; }

  // Shows the main form and pumps messages until the main form closes or
  // Terminate is asked for.
  void Run();
  // Work nobody sees before the main form shows (forms that stay hidden
  // until a button asks for them): Run does it, in the order given, once
  // the main form is shown and drawn and before it handles any message.
  void AfterMainFormShown(std::function<void()> work);
  // Does the work put off so far; Run calls it, and so may a caller that
  // starts the program's parts without Run.
  void DoShownWork();
  // Handles every message waiting, then returns.
  void ProcessMessages();
  // Asks the application to end: Run returns, and every modal loop (now or
  // later) ends at once.
  void Terminate();
  bool Terminated() const { return terminated_; }

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& t) { title_ = t; }
  const std::string& HelpFile() const { return helpFile_; }
  void SetHelpFile(const std::string& f) { helpFile_ = f; }
  HINSTANCE Instance() const;

  // An exception that escaped an event handler: onException when set,
  // otherwise an error box (through the modal hook) with its message.
  void HandleException(const std::exception& e);
  std::function<void(const std::exception&)> onException;

  // Destroys every form and clears the main form, the termination request,
  // title and help file: a fresh start for the next test case.
  void Reset();

  // Dispatches one message of a loop (dialog keys, tooltips); used by the
  // library's modal loops.
  void DispatchOne(MSG& msg);

 private:
  using Setter = std::function<void(Form*)>;
  template <class F>
  static Setter RefSetter(F** ref) {
    return [ref](Form* f) { if (ref) *ref = static_cast<F*>(f); };
  }
  Form* Adopt(std::unique_ptr<Form> form, const Setter& setRef, const std::string_view* text);

  std::vector<std::unique_ptr<Form>> forms_;
  std::vector<std::function<void()>> shownWork_;
  Form* mainForm_ = nullptr;
  bool terminated_ = false;
  bool initialized_ = false;
  std::string title_;
  std::string helpFile_;
};

// The one application object.
Application& App();

}  // namespace gui
