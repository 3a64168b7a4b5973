#pragma once
// Replacing a file of the data folder so that a crash at any moment leaves its old contents or the
// new ones, and nothing planted beside it is ever written through: the bytes go to a fresh
// temporary file (a unique name, created exclusively, so an existing file or link of that name is
// never opened), are flushed, renamed over the file, and the folder is flushed. Once a replacement
// has succeeded, the temporaries that killed ones left beside the file are removed. A file that
// could not be read is moved aside first, so that its replacement does not destroy it.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Empty when the file now holds `bytes`; otherwise what failed, naming the file ("cannot write
// /data/prefs.txt.tmp-a1B2c3: No space left on device"), and the file is as it was.
std::string replaceFile(const std::filesystem::path& file, std::string_view bytes);

// Moves a file that could not be read out of its replacement's way, to the first free name of
// "NAME.damaged", "NAME.damaged-2", … "NAME.damaged-20", and logs where it went. Earlier copies are
// kept, up to kKeptDamagedCopies files: past that the oldest is removed. Nothing else at those names
// (a folder, say) is touched. Empty when done or when there is no file any more; otherwise what failed.
inline constexpr std::size_t kKeptDamagedCopies = 5;
inline constexpr int kDamagedNames = 20;
std::string setAsideDamaged(const std::filesystem::path& file);

} // namespace engine
