// The connect dialog that fetches the news file for the user's language.
#pragma once
#include <string>

#include "gui/form.h"

namespace formlib {

class TWWWConnectForm : public gui::Form {
 public:
  TWWWConnectForm();
  // Downloads the news file of the maker's product family language and
  // records the outcome under "Software\Orvanell\Messages\<language>":
  // 200 switches news on, 404 off; any other result shows message 92 and
  // leaves the dialog open for another try. Afterwards OK is enabled and
  // "Connecting" hidden again, also when something raises.
  void OKButtonClick(gui::Object* sender);
  // Closes the dialog; a download under way stops at once, and no message
  // follows for the closed dialog.
  void CancelButtonClick(gui::Object* sender);

  // Where the news files come from and go: the maker's web host, and the
  // Windows folder (where the news check reads them), by default.
  std::string WebHost;
  std::string DownloadFolder;

 protected:
  void BindHandlers(gui::HandlerTable& table) override;

 private:
  // The outcome could be kept: "On" (and for 200 "Last Download") written.
  static bool RecordOutcome(const std::string& language, int status);

  bool downloading_ = false;
  bool canceled_ = false;
};

extern TWWWConnectForm* WWWConnectForm;

// The date and time now as a day count since 30 December 1899, the fraction
// being the local time of day.
double NowAsDayCount();

}  // namespace formlib
