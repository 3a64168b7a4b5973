#pragma once
// The device: opening a web address in the browser, the screen-sleep setting and the
// development-build flag. Only http:// and https:// addresses are opened. Headless, an address is
// logged and recorded; the desktop player installs `xdgOpen`, which hands it to xdg-open as one
// argument of an argument vector (never through a shell). Quitting is World::quit.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Runs `xdg-open URL` in a detached process (fork and execvp, no shell) and returns at once.
void xdgOpen(const std::string& url);

class Device {
public:
    using Opener = std::function<void(const std::string& url)>;

    // True when the address was accepted and handed on; a refused one is logged as a warning.
    bool openAddress(std::string_view url);
    // The last accepted address ("" before any); every accepted one, in order.
    const std::string& lastOpened() const { return lastOpened_; }
    const std::vector<std::string>& opened() const { return opened_; }
    // None (the default): accepted addresses are only logged and recorded.
    void setOpener(Opener opener) { opener_ = std::move(opener); }

    // Empty when the address may be opened; otherwise why not.
    static std::string refusal(std::string_view url);

    void setScreenSleepNever() { screenSleepNever_ = true; }
    bool screenSleepNever() const { return screenSleepNever_; }

    bool developmentBuild() const { return developmentBuild_; }
    void setDevelopmentBuild(bool on) { developmentBuild_ = on; }

private:
    Opener opener_;
    std::string lastOpened_;
    std::vector<std::string> opened_;
    bool screenSleepNever_ = false;
    bool developmentBuild_ = false;
};

} // namespace engine
