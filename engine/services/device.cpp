// The device: address checks, the headless record and the xdg-open opener.
#include "engine/services/device.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/log.h"

namespace engine {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

} // namespace

std::string Device::refusal(std::string_view url) {
    if (url.size() > 4096) return "it is longer than 4096 bytes";
    for (const char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f) return "it holds a blank or a control character";
    }
    std::size_t hostAt = 0;
    if (startsWithNoCase(url, "https://"))
        hostAt = 8;
    else if (startsWithNoCase(url, "http://"))
        hostAt = 7;
    else
        return "only http:// and https:// addresses are opened";
    if (hostAt >= url.size() || url[hostAt] == '/' || url[hostAt] == '?' || url[hostAt] == '#')
        return "it names no host";
    return {};
}

bool Device::openAddress(std::string_view url) {
    if (const std::string why = refusal(url); !why.empty()) {
        log().warning("Address '" + std::string(url) + "' not opened: " + why);
        return false;
    }
    lastOpened_ = std::string(url);
    opened_.push_back(lastOpened_);
    log().info("Opening address " + lastOpened_);
    if (opener_) opener_(lastOpened_);
    return true;
}

void xdgOpen(const std::string& url) {
    if (!Device::refusal(url).empty()) return; // the opener is reachable without Device's check
    // Fork twice so that the browser's life is not ours to wait for and leaves no zombie.
    const pid_t child = ::fork();
    if (child < 0) {
        log().warning(std::string("Address not opened: fork failed: ") + std::strerror(errno));
        return;
    }
    if (child == 0) {
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
        if (const int null = ::open("/dev/null", O_RDWR); null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            if (null > STDERR_FILENO) ::close(null);
        }
        char program[] = "xdg-open";
        char* argv[] = {program, const_cast<char*>(url.c_str()), nullptr};
        ::execvp(program, argv);
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace engine
