// The copier's secondary forms, laid out by their form resources.
#pragma once
#include "copier/aboutform.h"
#include "copier/creditsform.h"
#include "gui/bitbtn.h"
#include "gui/form.h"
#include "gui/gauge.h"
#include "gui/image.h"
#include "gui/label.h"

namespace copier {

// The copy progress: printing text, gauge and Cancel.
class TProgressForm : public gui::Form {
 public:
  TProgressForm() : Form("TProgressForm") {}
  // Cancels the copy job; the print loops stop at their next test.
  void ProgressCancelBitBtnClick(gui::Object* sender);
  void FormClose(gui::Object* sender);

  // Bound when the form loads.
  gui::Gauge* ProgressGauge = nullptr;
  gui::Label* ProgressLabel = nullptr;
  gui::Image* FaxImage = nullptr;
  gui::Image* PrinterImage = nullptr;

 protected:
  void BindHandlers(gui::HandlerTable& table) override;
  void Loaded() override;
};

// Asks for the next page of a multi-page copy without a sheet feeder.
class TNextPageForm : public gui::Form {
 public:
  TNextPageForm() : Form("TNextPageForm") {}
  void OKBitBtnClick(gui::Object* sender);
  void CancelBitBtnClick(gui::Object* sender);
  void FormShow(gui::Object* sender);

  // Bound when the form loads.
  gui::Label* NextPageLabel = nullptr;
  gui::BitBtn* OKBitBtn = nullptr;
  gui::BitBtn* CancelBitBtn = nullptr;

 protected:
  void BindHandlers(gui::HandlerTable& table) override;
  void Loaded() override;
};

extern TProgressForm* ProgressForm;
extern TNextPageForm* NextPageForm;

}  // namespace copier
