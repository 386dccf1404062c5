// The synthetic music of the sample data.qz: stereo, 44,100 Hz, 16-bit. Integer
// arithmetic throughout, so the PCM is the same on every machine and compiler.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sample {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
// Fifteen bars of two seconds.
constexpr int kSampleFrames = 15 * 2 * kRate;

// The first `frames` frames of the piece, interleaved left/right. The piece is
// defined for any length; past fifteen bars its chord cycle simply goes on.
std::vector<int16_t> synthesize(int frames = kSampleFrames);

// Encodes interleaved 16-bit PCM into an Ogg Vorbis file in memory (variable bit
// rate at the given quality, one logical stream with the given serial number and
// "TAG=value" comments). False, with the reason in *error, when the encoder refuses.
bool encodeOggVorbis(const std::vector<int16_t>& pcm, int channels, long rate, float quality,
                     int serial, const std::vector<std::string>& comments,
                     std::vector<unsigned char>& out, std::string* error = nullptr);

}  // namespace sample
