/*
 * Hosts the shared HTTP and FTP clients on a form built from its layout. The constructor registers
 * both client classes with the loader, and Loaded binds the card panel and the HTTP client. FTP
 * events move the progress window's bar to fixed steps. The HTTP handlers set the bar to byte
 * counts and let queued messages run.
 */
#include "formlib/libraryform.h"

#include "formlib/httpprogressform.h"
#include "formlib/panelsize.h"
#include "gui/application.h"
#include "gui/panel.h"
#include "gui/progressbar.h"
#include "gui/screen.h"
#include "inet/ftpclient.h"
#include "inet/httpclient.h"

namespace formlib {

TLibraryForm* LibraryForm = nullptr;

namespace {

// Moves the progress window's bar, when there is one.
void SetProgress(int position) {
  // The progress window may not exist yet; the bar is then left alone and the event still returns
  // normally.
  if (!HttpProgressForm) return;
  HttpProgressForm->ProgressBar->SetPosition(position);
}

}  // namespace

TLibraryForm::TLibraryForm() : Form("TLibraryForm") {
  gui::RegisterComponentClass<inet::TmsHTTPClient>("TmsHTTPClient");
  gui::RegisterComponentClass<inet::TmsFTPClient>("TmsFTPClient");
}

void TLibraryForm::BindHandlers(gui::HandlerTable& table) {
  table.Add("FormShow", this, &TLibraryForm::FormShow);
  table.Add("FormCreate", this, &TLibraryForm::FormCreate);
  table.Add("FTPClientConnecting", this, &TLibraryForm::FTPClientConnecting);
  table.Add("FTPClientConnected", this, &TLibraryForm::FTPClientConnected);
  table.Add("FTPClientDataTransferStart", this, &TLibraryForm::FTPClientDataTransferStart);
  table.Add("FTPClientDataTransferTerminate", this, &TLibraryForm::FTPClientDataTransferTerminate);
  table.Add("FTPClientDisconnected", this, &TLibraryForm::FTPClientDisconnected);
}

void TLibraryForm::Loaded() {
  Form::Loaded();
  Bind(CardPanel, "CardPanel");
  Bind(HTTPClient, "HTTPClient");
}

void TLibraryForm::FormShow(gui::Object*) {
  const FormSize size = SizeAroundPanel(*CardPanel, kCardFrame);
  int free = gui::Screen().Width() - size.width;
  // Half of the free width, halves to the even neighbour.
  int left = free / 2;
  // When the free width is odd and its half is odd, left moves one step away from zero. Free 100
  // gives 50. Free 103 gives 51, then 52. Free -3 gives -1, then -2.
  if (free % 2 != 0 && left % 2 != 0) left += free > 0 ? 1 : -1;
  SetBounds(left, gui::Screen().Height() - size.height - 35, size.width, size.height);
}

void TLibraryForm::FormCreate(gui::Object*) {}

void TLibraryForm::FTPClientConnecting(gui::Object*) { SetProgress(10); }
void TLibraryForm::FTPClientConnected(gui::Object*) { SetProgress(20); }
void TLibraryForm::FTPClientDataTransferStart(gui::Object*) { SetProgress(30); }
void TLibraryForm::FTPClientDataTransferTerminate(gui::Object*) { SetProgress(70); }
void TLibraryForm::FTPClientDisconnected(gui::Object*) { SetProgress(100); }

void TLibraryForm::HTTPClientTransferProgress(gui::Object*, int, int ByteCount, int) {
  // ByteCount goes straight into the position, so the bar's range decides how far it moves.
  // ProcessMessages lets a handler such as CancelHttpDownload run during the transfer.
  SetProgress(ByteCount);
  gui::App().ProcessMessages();
}
void TLibraryForm::HTTPClientConnected(gui::Object*) { gui::App().ProcessMessages(); }
void TLibraryForm::HTTPClientConnecting(gui::Object*) { gui::App().ProcessMessages(); }
void TLibraryForm::HTTPClientDisconnected(gui::Object*) { gui::App().ProcessMessages(); }
void TLibraryForm::HTTPClientRequestSent(gui::Object*) { gui::App().ProcessMessages(); }
void TLibraryForm::HTTPClientSendingRequest(gui::Object*) { gui::App().ProcessMessages(); }

}  // namespace formlib
