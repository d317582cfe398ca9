// The start-up news check and the news banner: a strip along the top of the
// screen that types out the message of the news file "tqn<language>.ini" in
// the Windows folder, then blinks it, over and over, until it is closed.
#pragma once
#include <string>

#include "formlib/newsrules.h"
#include "gui/bitbtn.h"
#include "gui/form.h"
#include "gui/label.h"
#include "gui/panel.h"
#include "gui/timer.h"

namespace formlib {

class TInternetMessageForm : public gui::Form {
 public:
  TInternetMessageForm() : Form("TInternetMessageForm") {}
  void FormShow(gui::Object* sender);
  void CharTimerTimer(gui::Object* sender);
  void FormDblClick(gui::Object* sender);
  void LinkButtonClick(gui::Object* sender);
  void ExitButtonClick(gui::Object* sender);

  const std::string& Link() const { return link_; }

  // Bound when the form loads.
  gui::Panel* MessagePanel = nullptr;
  gui::Panel* TextPanel = nullptr;
  gui::Label* Mesg = nullptr;
  gui::BitBtn* ExitButton = nullptr;
  gui::BitBtn* LinkButton = nullptr;
  gui::Timer* CharTimer = nullptr;

 protected:
  void BindHandlers(gui::HandlerTable& table) override;
  void Loaded() override;

 private:
  std::string message_;
  std::string link_;
  NewsTicker ticker_;
};

extern TInternetMessageForm* InternetMessageForm;

// Called by the welcome splash. When news is "On" = "Yes" under
// HKLM\Software\Orvanell\Messages\<language> (the key is created when
// missing) and the news file holds a message for Product + Version + "F"
// that has been shown fewer than its "MaxCount" times, counts the showing
// and opens the banner.
void CheckInternetMessage(const std::string& language, const std::string& product, const std::string& version);

}  // namespace formlib
