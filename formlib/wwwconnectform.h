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
  // leaves the dialog open for another try.
  void OKButtonClick(gui::Object* sender);
  void CancelButtonClick(gui::Object* sender);

  // Where the news files come from: the maker's web host and the Windows
  // folder by default.
  std::string WebHost;
  std::string DownloadFolder = "C:\\WINDOWS\\";

 protected:
  void BindHandlers(gui::HandlerTable& table) override;
};

extern TWWWConnectForm* WWWConnectForm;

// The date and time now as a day count since 30 December 1899, the fraction
// being the local time of day.
double NowAsDayCount();

}  // namespace formlib
