/*
 * Replaces the global operator new and delete so that each form ends in one shared pair, allocate
 * and release, which keep two atomic counters over malloc and free. The counters are independent,
 * so readings taken while other threads allocate need not match each other.
 */
#include "tests/support/counting_allocator.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

std::atomic<long> calls{0};
std::atomic<std::size_t> live{0};

// An alignment of 0 means no special demand; calls that fail are counted too.
void* allocate(std::size_t size, std::size_t alignment = 0) {
    calls.fetch_add(1, std::memory_order_relaxed);
    // aligned_alloc gets a multiple of the alignment: 100 bytes at 64 become 128. malloc(0) may
    // return null, which operator new would take for failure, hence 1.
    void* p = alignment > alignof(std::max_align_t)
                  ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                  : std::malloc(size ? size : 1);
    if (p) live.fetch_add(::malloc_usable_size(p), std::memory_order_relaxed);
    return p;
}

// Out of line: inlined into operator delete, it reads to the compiler as a free() of memory from new.
[[gnu::noinline]] void release(void* p) {
    if (!p) return;
    // Must come before free, while the block can still be measured; the same measure was added in
    // allocate, so the two cancel.
    live.fetch_sub(::malloc_usable_size(p), std::memory_order_relaxed);
    std::free(p);
}

} // namespace

namespace testsupport {

long allocationCount() {
    return calls.load();
}

std::size_t liveBytes() {
    return live.load();
}

} // namespace testsupport

void* operator new(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    // Forwarding counts the call once and keeps the throw.
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* p = allocate(size, static_cast<std::size_t>(alignment))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return operator new(size, alignment);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
// The size passed in is ignored, since live counts usable bytes.
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
