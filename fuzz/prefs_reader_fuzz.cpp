// The preference file's reader: any bytes are either refused with a reason or read into values that
// write back to a text which reads the same again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/services/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto values = engine::readPrefsText(text, &why);
    if (!values) {
        if (why.empty()) std::abort();
        return 0;
    }
    const auto again = engine::readPrefsText(engine::writePrefsText(*values));
    if (!again || *again != *values) std::abort();
    return 0;
}
