// Drops every form the application made and the copier's state, so the
// next case starts the program from nothing.
#pragma once

#include "copier/capsform.h"
#include "copier/forms.h"
#include "copier/state.h"
#include "copier/trform.h"
#include "formlib/libraryform.h"
#include "formlib/messageform.h"
#include "formlib/welcomeform.h"
#include "formlib/wwwconnectform.h"
#include "gui/application.h"

namespace copier::testing {

inline void ForgetCopierForms() {
  gui::App().Reset();
  TRForm = nullptr;
  AboutForm = nullptr;
  ProgressForm = nullptr;
  NextPageForm = nullptr;
  CreditsForm = nullptr;
  CapsForm = nullptr;
  formlib::MessageForm = nullptr;
  formlib::WelcomeForm = nullptr;
  formlib::WWWConnectForm = nullptr;
  formlib::LibraryForm = nullptr;
  State() = CopierState{};
}

}  // namespace copier::testing
