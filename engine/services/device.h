#pragma once
// The device: open a web address, the screen-sleep setting, the development-build flag.
namespace engine {

class Device {
public:
};

} // namespace engine
