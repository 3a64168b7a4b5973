// The device: address checks, the headless record and the xdg-open opener.
#include "engine/services/device.h"

#include <cctype>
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

// Why the authority of a web address (what follows "//" up to the path) names no host it could
// reach: [user info "@"] host [":" port], the host a name of letters, digits, '-', '.' and '_', or
// an IPv6 address in brackets. Empty when it is good.
std::string authorityRefusal(std::string_view authority) {
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host = authority, port;
    if (!host.empty() && host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos) return "its host has no closing ']'";
        port = host.substr(close + 1);
        host = host.substr(1, close - 1);
        if (host.empty()) return "it names no host";
        for (const char c : host)
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.')
                return "its host is not an IPv6 address";
        if (!port.empty() && port.front() != ':')
            return "its host is followed by something other than a port";
    } else {
        if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
            port = host.substr(colon);
            host = host.substr(0, colon);
        }
        if (host.empty()) return "it names no host";
        for (const char c : host)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_')
                return "its host holds a character that no host name has";
    }
    if (!port.empty()) {
        port.remove_prefix(1); // the ':'
        if (port.empty() || port.size() > 5) return "its port is not a number from 1 to 65535";
        int number = 0;
        for (const char c : port) {
            if (c < '0' || c > '9') return "its port is not a number from 1 to 65535";
            number = number * 10 + (c - '0');
        }
        if (number < 1 || number > 65535) return "its port is not a number from 1 to 65535";
    }
    return {};
}

} // namespace

std::string Device::refusal(std::string_view url) {
    if (url.size() > 4096) return "it is longer than 4096 bytes";
    for (const char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f) return "it holds a blank or a control character";
        // Browsers read it as '/', other parsers as a plain character: which host it names depends
        // on who reads it. A real address writes it as %5C.
        if (c == '\\') return "it holds a backslash";
    }
    std::size_t hostAt = 0;
    if (startsWithNoCase(url, "https://"))
        hostAt = 8;
    else if (startsWithNoCase(url, "http://"))
        hostAt = 7;
    else
        return "only http:// and https:// addresses are opened";
    const std::string_view rest = url.substr(hostAt);
    return authorityRefusal(rest.substr(0, rest.find_first_of("/?#")));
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
