#pragma once

#include "app/shell/TrayIcon.h"
#include "platform/ui/MessageBoxSeam.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace Testing {

// A notification area the test controls: present or absent, and clicked on cue.
class FakeTray : public Tavrel::TrayIcon {
public:
    bool available = true;
    bool present = false;

    bool Add(const QIcon&) override {
        if (!available || present)
            return false;
        present = true;
        return true;
    }
    bool Remove() override {
        const bool was = present;
        present = false;
        return was;
    }
    bool Present() const override { return present; }
    void LeftClick() { Q_EMIT LeftButtonDown(); }
};

// A fresh data folder with its options loaded, tips.dll texts that are their keys, and every
// message box recorded and answered with `answer`.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The options file's [Position] values, Left to Height.
    std::array<QString, 4> SavedPosition() const;
    void WriteOption(const QString& section, const QString& key, const QString& value) const;
    // Writes the keys and loads the options again, as a start would.
    void Reload() const;

    QTemporaryDir folder;
    QStringList boxes; // the texts of the boxes shown, in order
    Platform::MessageBoxSeam::Answer answer = Platform::MessageBoxSeam::Answer::No;
};

} // namespace Testing
