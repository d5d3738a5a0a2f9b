#pragma once

// Called first, before any thread starts. Keeps the C library's allocator to
// one arena. Reopens any closed standard stream on /dev/null, so that later opens cannot
// land on descriptors 0 to 2, and ignores SIGPIPE, so that a write to a closed
// connection reports an error instead of ending the process.
void prepare_process();
