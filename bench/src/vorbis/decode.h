// The Ogg Vorbis decode test: "data.qz" in the data directory becomes raw PCM in
// "data.qzw" (signed 16-bit little-endian samples, channels interleaved, no header),
// the input of the encode and PPMd tests.
#pragma once

#include <cstdint>

#include "stopwatch.h"

namespace bench::vorbis {

// The most samples (frames times channels) converted and written in one step.
constexpr int kDecodeChunkSamples = 4096;

// Frames per chunk for the stream being decoded: kDecodeChunkSamples / channels.
extern int decodeFramesPerChunk;
// One chunk of interleaved 16-bit PCM.
extern int16_t decodePcmBuffer[kDecodeChunkSamples];

// Converts frames of the synthesis output (one float array per channel) into
// interleaved 16-bit samples: each sample times 32767, truncated toward zero and
// saturated to the 16-bit range. Returns true when any sample was saturated.
bool convertChunk(const float* const* pcm, int channels, int frames, int16_t* out);

// The decode test (vorbisDecode) timed by the given clock.
long decodeSample(char* dataDir, ClockFn clock);

}  // namespace bench::vorbis
