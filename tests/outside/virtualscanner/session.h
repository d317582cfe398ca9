// Test fixture: a profile written, the source manager and the virtual
// scanner open (state 4).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/outside/virtualscanner/twain_app.h"

namespace vstest {

class OpenScanner : public ::testing::Test {
 protected:
  void Open(const std::string& profile, const char* productName = nullptr) {
    WriteProfile(profile);
    app_ = std::make_unique<TwainApp>();
    ASSERT_TRUE(app_->Loaded());
    ASSERT_EQ(TWRC_SUCCESS, app_->OpenManager());
    ASSERT_EQ(TWRC_SUCCESS, app_->OpenSource(productName));
  }
  void TearDown() override {
    app_.reset();
    WriteProfile("");
  }
  // Enables without user interface and waits for the page to be ready.
  void ReadyToTransfer() {
    ASSERT_EQ(TWRC_SUCCESS, app_->Enable(false));
    ASSERT_EQ(MSG_XFERREADY, app_->WaitEvent());
  }

  std::unique_ptr<TwainApp> app_;
};

}  // namespace vstest
