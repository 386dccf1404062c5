// The rate of the PPMd compression test, apart from the files so that it can be
// checked with made-up sizes and times.
#pragma once

namespace bench::ppmd {

// KiB of input per second: bytes / (elapsedMs * 0.001) * (1 / 1024), truncated.
long ppmdRate(long long bytes, double elapsedMs);

}  // namespace bench::ppmd
