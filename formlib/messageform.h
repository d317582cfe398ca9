// Numbered messages: a message number becomes a text of the user's language
// from "Orvanell.Msg" beside the program, shown in a small modal dialog.
#pragma once
#include <string>

#include "gui/bitbtn.h"
#include "gui/form.h"
#include "gui/label.h"
#include "gui/panel.h"

namespace formlib {

class TMessageForm : public gui::Form {
 public:
  TMessageForm() : Form("TMessageForm") {}
  void OKButtonClick(gui::Object* sender);

  // Bound when the form loads.
  gui::Panel* MessagePanel = nullptr;
  gui::Label* MessageLabel = nullptr;
  gui::BitBtn* OKButton = nullptr;

 protected:
  void BindHandlers(gui::HandlerTable& table) override;
  void Loaded() override;
};

// The newest message dialog (each message makes a new one).
extern TMessageForm* MessageForm;

// Shows message Number in the language of the product named by ProductKey
// (product name and one version character, "Trevalex3"; "" stands for
// "Calvora2"). Message 63 ends the program after the dialog.
void ShowNumberedMessage(int number, const std::string& productKey);

// The text ShowNumberedMessage shows for Number in Language, read from the
// message file MessageFile: "Error message missing" when the language has no
// "Caption.MessageForm", else the number's text, by default the language, a
// hyphen and the number.
std::string NumberedMessageText(const std::string& messageFile, const std::string& language, int number);

// Full path of "Orvanell.Msg" beside the program.
std::string MessageFilePath();

}  // namespace formlib
