#pragma once
// Gives the memory the program freed back to the system. The C library keeps freed memory for
// later allocations, so after a large piece of work (a long script compiled, the prompter closed)
// the program's resident size would stay at its peak. Safe from any thread; takes a few
// milliseconds, so it runs after such work, not on every free.
void releaseFreedMemory();
