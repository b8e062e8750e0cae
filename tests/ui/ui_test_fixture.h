#pragma once
// A fresh user-interface model for each test: no windows, scripts, timers, logs or boxes.

#include <gtest/gtest.h>

#include "platform/message_box.h"
#include "support/support.h"
#include "platform/ui_headless.h"
#include "platform/ui_model.h"

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }

 private:
  static void Clear() {
    platform::ResetUiModel();
    platform::ClearMessageLog();
    platform::ClearScriptedAnswers();
  }
};
