// The device: only http and https addresses with a host are opened; the xdg-open opener hands the
// address over as one argument, never through a shell.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/core/log.h"
#include "engine/services/device.h"

namespace {

namespace fs = std::filesystem;

TEST(DeviceAddress, OnlyWebAddressesWithAHostAreOpened) {
    struct Case {
        std::string url;
        bool opened;
    };
    // Shell characters such as $(id) are accepted in the query, which is why the next test checks
    // how the address is handed over. A space or line break is refused anywhere. The host must not
    // be empty, even with user info or a port beside it, and a port, when its colon is present,
    // must be a number from 1 to 65535: 0 and 65536 are both refused.
    const Case cases[] = {
        {"https://example.com/privacy", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/?id=com.studentday&x=$(id)", true},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:dev@example.com", false},
        {"ftp://example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--help", false},
        {"-https://example.com", false},
        // The authority: user info, host and port.
        {"https://user@example.com:8443/x", true},
        {"https://[2001:db8::1]:8080/", true},
        {"https://@", false},
        {"https://user@/", false},
        {"https://:80/", false},
        {"https://\\\\evil.example/", false},
        {"https://example.com\\@evil.example/", false},
        {"https://exa%6dple.com/", false},
        {"https://example.com:/", false},
        {"https://example.com:0/", false},
        {"https://example.com:65536/", false},
        {"https://example.com:80x/", false},
        {"https://[2001:db8::1/", false},
        {"https://[]/", false},
        {"https://[::1]x/", false},
    };
    for (const Case& c : cases) {
        // A new device for each case, so lastOpened() cannot still hold an address from an earlier
        // one.
        engine::Device device;
        std::vector<std::string> handed;
        // Records the address instead of opening it, so the test starts no browser and can see
        // that a refused address never reaches the opener.
        device.setOpener([&](const std::string& url) { handed.push_back(url); });
        engine::MemoryLog log;
        EXPECT_EQ(device.openAddress(c.url), c.opened) << c.url;
        EXPECT_EQ(handed, c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{}) << c.url;
        EXPECT_EQ(device.lastOpened(), c.opened ? c.url : "") << c.url;
        // Fatal, because the next check reads the first line. Every attempt must log exactly one
        // line, whether it is opened or refused.
        ASSERT_EQ(log.lines().size(), 1u) << c.url;
        EXPECT_EQ(log.lines()[0].level, c.opened ? engine::LogLevel::Info : engine::LogLevel::Warning)
            << c.url;
    }
}

TEST(DeviceAddress, XdgOpenGetsTheAddressAsOneArgumentWithoutAShell) {
    const fs::path bin = fs::temp_directory_path() / ("studentday-xdg-" + std::to_string(::getpid()));
    fs::remove_all(bin);
    fs::create_directories(bin);
    const fs::path record = bin / "argv";
    {
        std::ofstream script(bin / "xdg-open");
        // Writes the number of arguments and then each argument, all followed by '|'. The output
        // goes to a .part file that is then renamed, so the record appears only when complete and
        // the wait below cannot read half of it. Streaming a path puts it in double quotes, which
        // the shell script relies on.
        script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > " << record << ".part\nmv " << record << ".part "
               << record << "\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // Copied into a string, because setenv may invalidate the pointer from getenv. The test's
    // folder then goes first in PATH so that its xdg-open is the one found.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);

    // If a shell interpreted this text, it would run touch and create a file named pwned. ${IFS}
    // takes the place of the space that a command would need.
    const std::string url = "https://example.com/?q=$(touch${IFS}pwned);`touch${IFS}pwned`&x='\"|";
    engine::xdgOpen(url);
    // The opener runs on its own; a busy machine may take long to start it.
    for (int i = 0; i < 6000 && !fs::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::setenv("PATH", oldPath.c_str(), 1);

    // If the record never appeared within the 60 seconds of waiting, nothing is read and the
    // comparison fails.
    std::ifstream in(record);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "1|" + url + "|");
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(bin / "pwned"));
    fs::remove_all(bin);
}

} // namespace
