// Fuzzes the progress file's reader: any bytes either decode or fail with a reason, and whatever
// decodes survives being written and read again.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "state/progress_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const game::ProgressDecoding decoded = game::decodeProgress(std::span<const std::uint8_t>(data, size));
    if (!decoded.values) {
        if (decoded.reason.empty()) std::abort();
        return 0;
    }
    const game::ProgressDecoding again = game::decodeProgress(game::encodeProgress(*decoded.values));
    if (!again.values || *again.values != *decoded.values) std::abort();
    return 0;
}
