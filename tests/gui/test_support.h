// Shared by the GUI library's Windows tests: a fresh application for each
// case and a modal hook that fails the case on any dialog it did not expect.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "gui/gui.h"

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::App().Initialize();
    gui::SetModalHook([](gui::ModalDialog& d) {
      ADD_FAILURE() << "unexpected dialog '" << d.Caption() << "': " << d.TextOf("Text");
      d.Close(gui::mrCancel);
    });
  }
  void TearDown() override {
    gui::SetModalHook(nullptr);
    gui::App().Reset();
    gui::Printer().UseSystemPrinters();
  }
};
