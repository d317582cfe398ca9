/*
 * Decides at start-up whether to show the maker's news banner, and shows it. CheckInternetMessage
 * stores the language, product and version in lastCheck, which the form reads later. It goes on
 * only when the registry has the language's key with On set to "Yes", a news message exists, and
 * NextNewsCount gives a count. It then stores the new count and message before showing the form.
 * FormShow lays out the banner, reads the message, link, colours and effect from the news file,
 * and starts the timer that feeds the ticker.
 */
#include "formlib/news.h"

#include <windows.h>

#include <vector>

#include "formlib/browser.h"
#include "formlib/maker.h"
#include "formlib/messageform.h"
#include "formlib/unscramble.h"
#include "gui/gui.h"
#include "gui/text.h"

namespace formlib {

TInternetMessageForm* InternetMessageForm = nullptr;

namespace {

// Language, product and version of the last news check.
struct NewsSubject {
  std::string language, product, version;
  // Key of the product's entries in each news section: "Trevalex" with version "3" gives
  // "Trevalex3F".
  std::string NewsKey() const { return product + version + "F"; }
  std::string FileName() const { return NewsFileName(language); }
};
NewsSubject lastCheck;

// The news file holds bytes of the maker's code page, scrambled: they are
// read as they stand, and only the plain text becomes ours.
std::string ReadNewsBytes(const std::string& fileName, const std::string& section, const std::string& key) {
  std::vector<char> buffer(1024);
  for (;;) {
    const DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer.data(),
                                                  static_cast<DWORD>(buffer.size()), fileName.c_str());
    // A result of buffer size minus one may be truncated (1023 in a 1024-byte buffer), so the
    // buffer grows fourfold and the read repeats. Once the buffer reaches 1 MiB, what fits is
    // returned.
    if (length + 1 < buffer.size() || buffer.size() >= (1u << 20)) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 4);
  }
}

std::string AnsiToUtf8(const std::string& text) {
  // Empty input returns early, because MultiByteToWideChar fails on a zero length.
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return gui::Narrow(wide);
}

std::string NewsValue(const std::string& fileName, const std::string& section, const std::string& newsKey) {
  return AnsiToUtf8(UnscrambleText(ReadNewsBytes(fileName, section, newsKey)));
}

std::string NewsValueOr(const std::string& file, const std::string& section, const std::string& newsKey,
                        const std::string& fallback) {
  std::string value = NewsValue(file, section, newsKey);
  // An empty value takes the fallback, whether the key is absent or its text unscrambles to
  // nothing.
  return value.empty() ? fallback : value;
}

// A value written by someone else may have another type: it then counts as
// missing rather than stopping the start-up.
template <class T, class Read>
std::optional<T> ReadIfValid(const gui::Registry& registry, const std::string& name, Read read) {
  // Checked first, so a missing value gives nothing without raising an exception.
  if (!registry.ValueExists(name)) return std::nullopt;
  try {
    return read(name);
  } catch (const gui::ERegistryException&) {
    return std::nullopt;
  }
}

}  // namespace

void TInternetMessageForm::BindHandlers(gui::HandlerTable& table) {
  table.Add("FormShow", this, &TInternetMessageForm::FormShow);
  table.Add("CharTimerTimer", this, &TInternetMessageForm::CharTimerTimer);
  table.Add("FormDblClick", this, &TInternetMessageForm::FormDblClick);
  table.Add("LinkButtonClick", this, &TInternetMessageForm::LinkButtonClick);
  table.Add("ExitButtonClick", this, &TInternetMessageForm::ExitButtonClick);
}

void TInternetMessageForm::FormShow(gui::Object*) {
  auto* messagePanel = Find<gui::Panel>("MessagePanel");
  auto* textPanel = Find<gui::Panel>("TextPanel");
  auto* mesg = Find<gui::Label>("Mesg");
  // The banner sits at the top, 30 pixels in from each side. The exit button, text panel and label
  // are then placed from the message panel's width.
  SetBounds(30, 0, gui::Screen().Width() - 60, Height());
  Find<gui::BitBtn>("ExitButton")->SetLeft(messagePanel->Width() - 26);
  textPanel->SetWidth(messagePanel->Width() - 149);
  mesg->SetLeft(textPanel->Width() - 20);

  SetHint(gui::IniFile(MessageFilePath()).ReadString(lastCheck.language, "Hint.Message", ""));

  const std::string file = lastCheck.FileName();
  const std::string key = lastCheck.NewsKey();
  message_ = NewsValue(file, "Messages", key);
  link_ = NewsValueOr(file, "Links", key, kMakerWebAddress);
  Find<gui::BitBtn>("LinkButton")->SetHint(link_);
  gui::Font font = mesg->GetFont();
  font.color = NewsColour(NewsValueOr(file, "Colours", key, "Black"));
  const std::string effect = NewsValueOr(file, "Effect", key, "Normal");
  font.style.bold = effect == "Bold";
  font.style.underline = effect == "Underline";
  mesg->SetFont(font);
  textPanel->SetColor(NewsColour(NewsValueOr(file, "Backgrounds", key, "White")));

  ticker_.Restart();
  mesg->SetCaption("");
  auto* timer = Find<gui::Timer>("CharTimer");
  timer->SetInterval(ticker_.Interval());
  timer->SetEnabled(true);
}

void TInternetMessageForm::CharTimerTimer(gui::Object*) {
  auto* mesg = Find<gui::Label>("Mesg");
  std::string text = mesg->Caption();
  // Each tick hands message_ and the current caption to ticker_. The caption is set back only when
  // it changed, and the interval ticker_ asks for becomes the next one.
  ticker_.Tick(message_, text);
  if (text != mesg->Caption()) mesg->SetCaption(text);
  Find<gui::Timer>("CharTimer")->SetInterval(ticker_.Interval());
}

void TInternetMessageForm::FormDblClick(gui::Object*) { OpenUrlInBrowser(link_); }

void TInternetMessageForm::LinkButtonClick(gui::Object*) { OpenUrlInBrowser(link_); }

void TInternetMessageForm::ExitButtonClick(gui::Object*) {
  Find<gui::Timer>("CharTimer")->SetEnabled(false);
  Close();
}

void CheckInternetMessage(const std::string& language, const std::string& product, const std::string& version) {
  lastCheck = {language, product, version};
  gui::Registry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  // Without the language's key, no news is checked.
  if (!registry.OpenKey("Software\\Orvanell\\Messages\\" + language, true)) return;
  const auto on = ReadIfValid<std::string>(registry, "On", [&](const std::string& n) { return registry.ReadString(n); });
  if (on.value_or("") != "Yes") return;

  const std::string key = lastCheck.NewsKey();
  const std::string file = lastCheck.FileName();
  const int maxCount = NewsMaxCount(NewsValue(file, "MaxCount", key));
  const std::string message = NewsValue(file, "Messages", key);
  if (message.empty()) return;

  NewsShownState state;
  // A missing or mistyped count or last message arrives as an empty optional for NextNewsCount to
  // judge. When it gives nothing, the news is not shown.
  state.count = ReadIfValid<int>(registry, "Count " + key, [&](const std::string& n) { return registry.ReadInteger(n); });
  state.lastMessage =
      ReadIfValid<std::string>(registry, "Last Message " + key, [&](const std::string& n) { return registry.ReadString(n); });
  const std::optional<int> count = NextNewsCount(state, message, maxCount);
  if (!count) return;
  // Without its count a message would show at every start-up: news that
  // cannot be counted is not shown.
  try {
    // Both values are written before the form is created, so a registry failure stops the banner.
    // A failure on the second write leaves the new count stored without its message.
    registry.WriteInteger("Count " + key, *count);
    registry.WriteString("Last Message " + key, message);
  } catch (const gui::ERegistryException&) {
    return;
  }
  registry.CloseKey();
  // FormShow reads lastCheck, which is set at the start of this function, before the form is
  // shown.
  gui::App().CreateForm(&InternetMessageForm);
  InternetMessageForm->Show();
}

}  // namespace formlib
