#pragma once
// The heap as a program that links the counting allocator sees it: counting_allocator.cpp replaces
// the global operator new and delete (every form) with ones that count, for the benches' "allocs"
// figures and the soak test's bytes held between runs. Link it as the object library
// `counting_allocator`, so that the replacements are in the program whatever else it links.
#include <cstddef>

namespace testsupport {

// Calls of operator new (any form) so far.
long allocationCount();
// Bytes allocated through operator new and not yet deleted, as malloc_usable_size measures them
// (the allocator's own caches of freed blocks do not count).
std::size_t liveBytes();

} // namespace testsupport
