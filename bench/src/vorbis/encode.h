// The Ogg Vorbis encode test: the PCM of "data.qzw" (read as 2 channels of signed
// 16-bit little-endian samples at 44,100 Hz) becomes the Ogg Vorbis file "data.qzo".
#pragma once

#include <cstddef>
#include <ctime>

namespace bench::vorbis {

// One block of input: 1024 stereo frames.
constexpr std::size_t kEncodeReadBytes = 4096;
extern unsigned char encodeReadBuffer[kEncodeReadBytes];

// The Ogg serial number of the encoded stream: the first draw (0 to 32767) of the
// classic C run-time generator seeded with the calendar time in whole seconds.
// The generator is local to the call, so no other user of rand() is disturbed.
int streamSerial(std::time_t seconds);

}  // namespace bench::vorbis
