// The allocator setting the program starts with: memory a printed page
// frees stays with the program for the next page.
#include "platform/print/allocator.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PV_OWN_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PV_OWN_ALLOCATOR 1
#endif

namespace allocator_test {

TEST(Allocator, LargeBufferComesFromTheHeapAndStaysThereWhenFreed)
{
#ifdef PV_OWN_ALLOCATOR
    GTEST_SKIP() << "the address sanitizer replaces the C library's allocator";
#endif
    ASSERT_TRUE(pv::print::tuneAllocator());
    // About what Qt's page compression takes and frees on every page.
    constexpr std::size_t Size = 8 * 1024 * 1024;
    const struct mallinfo2 start = mallinfo2();
    void *buffer = std::malloc(Size);
    ASSERT_NE(buffer, nullptr);
    std::memset(buffer, 1, Size);
    const struct mallinfo2 held = mallinfo2();
    // Not mapped apart (and unmapped again on free).
    EXPECT_EQ(held.hblkhd, start.hblkhd);
    EXPECT_GE(held.arena, start.arena + Size);
    std::free(buffer);
    const struct mallinfo2 freed = mallinfo2();
    // Not trimmed back to the system: the heap keeps its size.
    EXPECT_EQ(freed.arena, held.arena);
    EXPECT_GE(freed.fordblks, Size);
}

} // namespace allocator_test
