// The hidden host form of the shared library's Internet client components.
#pragma once
#include "gui/form.h"

namespace formlib {

class TLibraryForm : public gui::Form {
 public:
  TLibraryForm() : Form("TLibraryForm") {}
  // Sizes the form to its card and places it centred, 35 pixels above the
  // bottom of the screen.
  void FormShow(gui::Object* sender);

 protected:
  void BindHandlers(gui::HandlerTable& table) override;
};

extern TLibraryForm* LibraryForm;

}  // namespace formlib
