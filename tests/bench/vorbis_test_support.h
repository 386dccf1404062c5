// Helpers of the Vorbis tests: temporary data directories, fixtures built with the
// sample's encoder or straight from libogg, and an independent decode through
// libvorbisfile.
#pragma once

#include <bench/bench.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vorbistest {

using Bytes = std::vector<unsigned char>;

// A fresh directory under the system's temporary directory, removed with its files.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void writeFile(const std::string& path, const Bytes& data);
void writeFile(const std::string& path, const std::vector<int16_t>& pcm);
Bytes readFile(const std::string& path);
std::vector<int16_t> readPcm(const std::string& path);

// A test's result and everything it wrote on the standard error stream.
struct Call {
    long rate;
    std::string err;
};
Call callCaptured(BenchDataTestFn test, const std::string& dataDir);
Call callCaptured(BenchDataTestFn test, char* dataDir);
// The same under a deadline: a test that has not returned after `seconds` ends this
// process with a message, for the call cannot be taken back.
Call callCapturedWithin(BenchDataTestFn test, const std::string& dataDir, int seconds);

// Open file descriptors of this process.
int openFileCount();

// `frames` frames of the sample's music, encoded as Ogg Vorbis (quality 0.4);
// a mono fixture takes the left channel.
Bytes musicOgg(int frames, int channels = 2, long rate = 44100, int serial = 1);
// Interleaved PCM of the sample's music.
std::vector<int16_t> musicPcm(int frames, int channels = 2);
// Encodes interleaved PCM as Ogg Vorbis (quality 0.4).
Bytes encodeOgg(const std::vector<int16_t>& pcm, int channels, long rate, int serial = 1);
// One logical Ogg stream holding the given packets: the first alone on the first
// page, the rest on following pages, the last marked as end of stream.
Bytes oggFromPackets(const std::vector<Bytes>& packets, int serial = 7);
// The identification header packet of a stereo 44,100 Hz Vorbis stream.
Bytes vorbisIdHeader();

// The result of decoding a file through libvorbisfile.
struct Decoded {
    bool opened = false;
    std::vector<int> channels;  // per logical stream
    std::vector<long> rates;
    std::vector<std::string> comments;  // of the first stream
    long long frames = 0;               // ov_pcm_total over all streams
    int serial = -1;                    // of the first stream
    long nominalBitrate = 0;            // of the first stream's identification header
    std::vector<int16_t> pcm;           // interleaved, converted as the decode test does
};
Decoded decodeWithVorbisfile(const std::string& path);

// Signal-to-noise ratio in dB of `decoded` against `reference`, sample by sample.
double snrDb(const std::vector<int16_t>& reference, const std::vector<int16_t>& decoded);

}  // namespace vorbistest
