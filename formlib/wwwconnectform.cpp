/*
 * Runs the connect dialog. OK finds the language of the product family's registry record,
 * downloads that language's news file over HTTP into DownloadFolder, and records the outcome under
 * the language's Messages key, where the news check reads it. OK and Cancel share canceled_ and
 * downloading_: OK pumps messages, so Cancel can run in the middle of a click, and Cancel stops a
 * download only while downloading_ is set.
 */
#include "formlib/wwwconnectform.h"

#include <windows.h>

#include "formlib/download.h"
#include "formlib/maker.h"
#include "formlib/messageform.h"
#include "formlib/newsrules.h"
#include "gui/application.h"
#include "gui/bitbtn.h"
#include "gui/label.h"
#include "gui/paths.h"
#include "gui/registry.h"

namespace formlib {

TWWWConnectForm* WWWConnectForm = nullptr;

// The trailing backslash lets the download join the file name directly onto the folder.
TWWWConnectForm::TWWWConnectForm()
    : Form("TWWWConnectForm"), WebHost(kMakerWebHost), DownloadFolder(gui::WindowsFolder() + "\\") {}

void TWWWConnectForm::BindHandlers(gui::HandlerTable& table) {
  table.Add("OKButtonClick", this, &TWWWConnectForm::OKButtonClick);
  table.Add("CancelButtonClick", this, &TWWWConnectForm::CancelButtonClick);
}

void TWWWConnectForm::CancelButtonClick(gui::Object*) {
  canceled_ = true;
  // Without the downloading_ check, Cancel outside a download would try to stop one that is not
  // running; canceled_ then keeps OK from showing message 92.
  if (downloading_) CancelHttpDownload();
  Close();
}

double NowAsDayCount() {
  FILETIME utc, local;
  GetSystemTimeAsFileTime(&utc);
  FileTimeToLocalFileTime(&utc, &local);
  ULARGE_INTEGER ticks;
  ticks.LowPart = local.dwLowDateTime;
  ticks.HighPart = local.dwHighDateTime;
  // 100-ns ticks since 1 January 1601, which is 109205 days before
  // 30 December 1899.
  return static_cast<double>(ticks.QuadPart) / 864000000000.0 - 109205.0;
}

namespace {

// Language of the maker's product family and its version, "" and "" when
// no family record is present.
void FamilyLanguage(std::string& language, std::string& version) {
  language.clear();
  version.clear();
  // "2" is tried before "3". The first record that opens wins, even when its Language cannot be
  // read. If neither opens, both stay "", and the file asked for is "tqn.ini".
  for (const char* v : {"2", "3"}) {
    gui::Registry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKeyReadOnly(std::string("Software\\Orvanell\\Calvora\\") + v)) continue;
    version = v;
    try {
      language = registry.ReadString("Language");
    } catch (const gui::Exception&) {
      language.clear();  // a value of another type names no language
    }
    return;
  }
}

}  // namespace

bool TWWWConnectForm::RecordOutcome(const std::string& language, int status) {
  gui::Registry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  // Passing true creates the key when it is missing; an empty language opens the Messages key
  // itself.
  if (!registry.OpenKey("Software\\Orvanell\\Messages\\" + language, true)) return false;
  try {
    if (status == 200) {
      double now = NowAsDayCount();
      // The day count is stored as the raw bytes of the double. If this write throws, "On" is
      // never written and the result is false.
      registry.WriteBinaryData("Last Download", &now, sizeof now);
    }
    registry.WriteString("On", status == 200 ? "Yes" : "No");
  } catch (const gui::Exception&) {
    return false;
  }
  registry.CloseKey();
  return true;
}

void TWWWConnectForm::OKButtonClick(gui::Object*) {
  auto* ok = Find<gui::BitBtn>("OKButton");
  auto* label = Find<gui::Label>("ConnectLabel");
  ok->SetEnabled(false);
  canceled_ = false;
  try {
    std::string language, version;
    FamilyLanguage(language, version);
    label->SetVisible(true);
    // Without this pump the label would not paint until the download ended, and a Cancel click
    // could not be seen until then either.
    gui::App().ProcessMessages();  // paints "Connecting"; Cancel may come now too
    int status = 0;
    if (!canceled_) {
      downloading_ = true;
      status = HttpDownloadToFile("http://" + WebHost + "/download/text/" + NewsFileName(language), DownloadFolder);
      downloading_ = false;
    }
    // RecordOutcome runs only for 200 or 404. Status 0 after a cancel falls through to the else
    // branch, where canceled_ suppresses the message.
    if ((status == 200 || status == 404) && RecordOutcome(language, status)) {
      Close();
    } else if (!canceled_) {
      // Not reached, or the outcome could not be kept: tell the user and
      // let them try again.
      ShowNumberedMessage(92, "Calvora" + version);
    }
  } catch (...) {
    // The state is reset before rethrowing, so the caller still sees the exception and the dialog
    // stays usable.
    downloading_ = false;
    label->SetVisible(false);
    ok->SetEnabled(true);
    throw;
  }
  label->SetVisible(false);
  ok->SetEnabled(true);
}

}  // namespace formlib
