#pragma once

#include <gtest/gtest.h>

#include "main_form.h"
#include "ui_driver.h"

namespace codbar::testing {

// A freshly opened window, in the foreground, as the program shows it at start.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(form_.Create(GetModuleHandleW(nullptr), SW_SHOWNORMAL));
        ui_ = UiDriver(form_.hwnd(), form_.accelerators());
        SetForegroundWindow(form_.hwnd());
        ui_.Pump();
    }
    void TearDown() override {
        if (form_.hwnd()) {
            DestroyWindow(form_.hwnd());
        }
        ui_.Pump();
    }

    HWND Get(ControlId id) const { return ui_.Get(id); }

    MainForm form_;
    UiDriver ui_{nullptr};
};

}  // namespace codbar::testing
