#pragma once

#include "platform/ui/MessageBoxSeam.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace Tavrel {
class frmPubMain;
}

namespace Testing {

// A fresh data folder with one complete account, the program's own language files, every
// message box recorded and answered No, and the main window with the real rich editor.
class WindowsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The main window, loaded and shown at its designed size.
    Tavrel::frmPubMain& Main();
    void WriteOption(const QString& section, const QString& key, const QString& value) const;
    // Every message box is recorded into boxes and answered No, not shown.
    void RecordBoxes();

    QTemporaryDir folder;
    QStringList boxes;

private:
    std::unique_ptr<Tavrel::frmPubMain> main_;
};

} // namespace Testing
