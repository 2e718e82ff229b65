// The sweep's chunks, some hundreds of kilobytes each, are made and freed hundreds of times
// a second. Left to its defaults the C library hands such blocks back to the system and maps
// them again, so that every page of every chunk is a fresh page fault (some 20,000 of them
// for a 1.8 M-row CSV, about a tenth of the run's CPU time).
#pragma once

namespace gudgeon {

// Keeps freed blocks for reuse (where the C library lets this be set; elsewhere nothing).
// Called once, before the first thread starts.
void keep_freed_blocks();

}  // namespace gudgeon
