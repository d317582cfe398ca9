// The hidden host form of the shared library's Internet client components:
// the HTTP client the download uses and an FTP client whose events move the
// progress window.
#pragma once
#include "gui/form.h"
#include "gui/panel.h"

namespace inet {
class TmsHTTPClient;
}

namespace formlib {

class TLibraryForm : public gui::Form {
 public:
  // Makes the Internet client components known to the form loader.
  TLibraryForm();
  // Sizes the form to its card and places it centred, 35 pixels above the
  // bottom of the screen.
  void FormShow(gui::Object* sender);
  void FormCreate(gui::Object* sender);

  // FTP client events: each sets the progress bar to a fixed position
  // (connecting 10, connected 20, transfer start 30, transfer end 70,
  // disconnected 100).
  void FTPClientConnecting(gui::Object* sender);
  void FTPClientConnected(gui::Object* sender);
  void FTPClientDataTransferStart(gui::Object* sender);
  void FTPClientDataTransferTerminate(gui::Object* sender);
  void FTPClientDisconnected(gui::Object* sender);

  // HTTP client handlers, bound to no event by the form: progress sets the
  // bar to ByteCount; all of them keep the message queue moving.
  void HTTPClientTransferProgress(gui::Object* sender, int Perc, int ByteCount, int LineCount);
  void HTTPClientConnected(gui::Object* sender);
  void HTTPClientConnecting(gui::Object* sender);
  void HTTPClientDisconnected(gui::Object* sender);
  void HTTPClientRequestSent(gui::Object* sender);
  void HTTPClientSendingRequest(gui::Object* sender);

  // Bound when the form loads.
  gui::Panel* CardPanel = nullptr;
  inet::TmsHTTPClient* HTTPClient = nullptr;

 protected:
  void BindHandlers(gui::HandlerTable& table) override;
  void Loaded() override;
};

extern TLibraryForm* LibraryForm;

}  // namespace formlib
