// A virtual X display for the tests that look at real windows.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Xvfb on a display number the server picks itself, ended when this ends. It does not reset
// when its last client leaves: a window opened during a reset would find no display.
class VirtualDisplay {
  public:
    // A screen of screen ("WIDTHxHEIGHTxDEPTH") with options added to the server's.
    explicit VirtualDisplay(const std::string& screen = "640x480x24",
                            const std::vector<std::string>& options = {});
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", or empty when Xvfb is missing or did not start.
    const std::string& name() const { return name_; }
    // Makes it the display of this process and of the programs it starts from now on.
    void makeCurrent() const;

  private:
    pid_t server_ = -1;
    std::string name_;
};
