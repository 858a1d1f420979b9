// Heap allocations of the program that links alloc_count.cpp, which replaces the global
// allocation functions: a running count, and on request the call stacks of the allocations
// made on the main thread, grouped into sites for a report of where they come from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

/// Allocations through operator new so far (every thread).
std::int64_t allocationCount();

/// One place that allocated while recording: the first frames outside the allocator and the
/// standard library, innermost first, and how often it allocated.
struct AllocationSite {
    std::vector<std::string> frames;
    long count = 0;
};

/// Starts recording the call stacks of the main thread's allocations (up to a fixed number).
void startRecordingSites();
/// How many stacks are recorded so far (a mark for forgetRecordedSince).
int recordedSites();
/// Forgets the stacks recorded after the mark (a frame that does not count).
void forgetRecordedSince(int mark);
/// Stops recording and returns the sites, most frequent first, each with up to `depth` frames.
std::vector<AllocationSite> stopRecordingSites(int depth = 4);

}  // namespace bench
