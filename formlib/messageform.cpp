/*
 * Builds and shows numbered messages. ShowNumberedMessage creates a new dialog and looks up the
 * product's language in its product record, using eng when it finds none. It fills the caption,
 * hint, button and text from that language's section of the message file. It remembers the screen
 * cursor and shows the dialog modally; OK puts that cursor back.
 */
#include "formlib/messageform.h"

#include "gui/application.h"
#include "gui/bitbtn.h"
#include "gui/inifile.h"
#include "gui/label.h"
#include "gui/panel.h"
#include "gui/paths.h"
#include "gui/screen.h"
#include "formlib/panelsize.h"
#include "formlib/product.h"

namespace formlib {

TMessageForm* MessageForm = nullptr;

namespace {

// The screen cursor in force when the last message dialog was opened.
gui::CursorId savedCursor = gui::crDefault;

constexpr int kMessageTerminates = 63;

}  // namespace

void TMessageForm::BindHandlers(gui::HandlerTable& table) {
  table.Add("OKButtonClick", this, &TMessageForm::OKButtonClick);
}

void TMessageForm::Loaded() {
  Form::Loaded();
  Bind(MessagePanel, "MessagePanel");
  Bind(MessageLabel, "MessageLabel");
  Bind(OKButton, "OKButton");
}

void TMessageForm::OKButtonClick(gui::Object*) {
  gui::Screen().SetCursor(savedCursor);
  Close();
}

std::string MessageFilePath() { return gui::ProgramFolder() + "Orvanell.Msg"; }

std::string NumberedMessageText(const std::string& messageFile, const std::string& language, int number) {
  gui::IniFile file(messageFile);
  // A language without the form caption counts as missing from the file, so one fixed text is
  // shown instead of a number key.
  if (file.ReadString(language, "Caption.MessageForm", "").empty()) return "Error message missing";
  std::string key = std::to_string(number);
  return file.ReadString(language, key, language + "-" + key);
}

void ShowNumberedMessage(int number, const std::string& productKey) {
  TMessageForm* form = gui::App().CreateForm<TMessageForm>(&MessageForm);
  SizeToPanel(*form, *form->MessagePanel, kDialogFrame);

  // The key's last character is the version and the rest is the product: "Trevalex3" reads product
  // "Trevalex", version "3".
  std::string key = productKey.empty() ? "Calvora2" : productKey;
  std::string language = ReadProductRecordValue(key.substr(0, key.size() - 1), key.substr(key.size() - 1),
                                                "Language")
                             .value_or("");
  if (language.empty()) language = "eng";

  gui::IniFile file(MessageFilePath());
  form->SetCaption(file.ReadString(language, "Caption.MessageForm", ""));
  form->SetHint(file.ReadString(language, "Hint.MessageForm", ""));
  form->OKButton->SetCaption(file.ReadString(language, "Caption.MessageOKButton", ""));
  form->MessageLabel->SetCaption(NumberedMessageText(file.FileName(), language, number));

  // The cursor is saved before the default is forced, for OKButtonClick to restore. A dialog
  // closed any other way leaves the default cursor.
  savedCursor = gui::Screen().Cursor();
  gui::Screen().SetCursor(gui::crDefault);
  form->ShowModal();
  if (number == kMessageTerminates) gui::App().Terminate();
}

}  // namespace formlib
