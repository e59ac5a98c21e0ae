#pragma once
// The C library's allocator, set once when the program starts.

namespace pv::print {

// Keeps memory freed by one printed page for the next instead of handing it
// back to the system: every PDF page allocates and frees the same large
// buffers, and returning them costs page faults and system calls on every
// page. Call once, first thing in main, before the first allocation that
// matters. Returns false where the settings could not be made.
bool tuneAllocator();

} // namespace pv::print
