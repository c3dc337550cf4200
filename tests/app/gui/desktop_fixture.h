// The dialog on the desktop tests' own X session (desktop_session.h), over
// emulated devices on the in-process bus: for the screen reader tests, here
// and in tests/app/orca.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "tests/app/gui/desktop_session.h"
#include "tests/app/gui/gui_support.h"

class DesktopTest : public BusTest {
protected:
    void SetUp() override {
        BusTest::SetUp();
        if (!desktopSession()) GTEST_SKIP() << desktopSkipReason();
    }
    void TearDown() override {
        if (dialog) dialog->OnClose();
        dialog.reset();
        devices.clear();
        BusTest::TearDown();
    }
    void start(CZorvikUpdaterDlg::WorkerFactory factory = {}) {
        dialog = std::make_unique<CZorvikUpdaterDlg>(std::move(factory));
        closer.dialog = dialog.get();
        dialog->Create();
    }
    emu::EmulatedDevice& attach(UpdateTarget target, uint8_t row, uint16_t firmware,
                                emu::Scenario scenario = {}) {
        devices.push_back(
            std::make_unique<emu::EmulatedDevice>(bus, target, row, firmware, std::move(scenario)));
        devices.back()->connect();
        return *devices.back();
    }

    BoxCloser closer;
    std::unique_ptr<CZorvikUpdaterDlg> dialog;
    std::vector<std::unique_ptr<emu::EmulatedDevice>> devices;
};
