#pragma once

#include <QString>

#include <sys/types.h>

namespace Testing {

// An X server (Xvfb) on a display number it picks itself, with the openbox window manager on
// it; both end with this object, by their process ids, or with the process that made it.
class DisplayServer {
public:
    DisplayServer(int width, int height);
    ~DisplayServer();
    DisplayServer(const DisplayServer&) = delete;
    DisplayServer& operator=(const DisplayServer&) = delete;

    // ":N", or empty when the server or the window manager did not come up.
    QString Name() const { return name_; }

private:
    void Stop(pid_t& pid);

    pid_t server_ = -1;
    pid_t manager_ = -1;
    QString name_;
};

} // namespace Testing
