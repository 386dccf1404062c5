#include "decode.h"

#include <bench/bench.h>
#include <bench/data_dir.h>
#include <ogg/ogg.h>
#include <unistd.h>
#include <vorbis/codec.h>

#include "FileSizeSignalHeld.h"
#include "input_file.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "stopwatch.h"
#include "vorbis_files.h"

static_assert(std::endian::native == std::endian::little,
              "data.qzw holds little-endian samples, written straight from memory");

namespace bench::vorbis {

int decodeFramesPerChunk = kDecodeChunkSamples;
int16_t decodePcmBuffer[kDecodeChunkSamples];

bool convertChunk(const float* const* pcm, int channels, int frames, int16_t* out)
{
    bool clipped = false;
    for (int c = 0; c < channels; ++c) {
        const float* mono = pcm[c];
        int16_t* dst = out + c;
        for (int j = 0; j < frames; ++j) {
            // The product is exact in double; the comparisons on it give the same
            // result as saturating the truncated value, without converting an
            // out-of-range (or NaN) value to an integer.
            double v = static_cast<double>(mono[j]) * 32767.0;
            int16_t s;
            if (v >= 32768.0) {
                s = 32767;
                clipped = true;
            } else if (v > -32769.0) {
                s = static_cast<int16_t>(static_cast<int>(v));
            } else {
                s = -32768;
                clipped = true;
            }
            dst[j * channels] = s;
        }
    }
    return clipped;
}

namespace {

constexpr std::size_t kReadBlock = 4096;

// The library state of one decode. Everything starts zeroed, and each clear call
// accepts a zeroed (or already cleared) state, so every way out releases all of it.
struct DecodeState {
    ogg_sync_state oy{};
    ogg_stream_state os{};
    vorbis_info vi{};
    vorbis_comment vc{};
    vorbis_dsp_state vd{};
    vorbis_block vb{};

    DecodeState() { ogg_sync_init(&oy); }
    ~DecodeState()
    {
        endStream();
        ogg_sync_clear(&oy);
    }
    DecodeState(const DecodeState&) = delete;
    DecodeState& operator=(const DecodeState&) = delete;

    void endStream()
    {
        ogg_stream_clear(&os);
        vorbis_block_clear(&vb);
        vorbis_dsp_clear(&vd);
        vorbis_comment_clear(&vc);
        vorbis_info_clear(&vi);
    }
};

// Hands up to one block of the input to the sync layer; gives the count read.
std::size_t readBlock(ogg_sync_state& oy, DataFile& in)
{
    char* buffer = ogg_sync_buffer(&oy, kReadBlock);
    std::size_t bytes = in.read(buffer, kReadBlock);
    ogg_sync_wrote(&oy, static_cast<long>(bytes));
    return bytes;
}

// Reads the three header packets of the stream whose first page is og. One more
// block of input is read after the last header packet.
bool readHeaders(DecodeState& st, ogg_page& og, DataFile& in)
{
    ogg_stream_init(&st.os, ogg_page_serialno(&og));
    vorbis_info_init(&st.vi);
    vorbis_comment_init(&st.vc);

    if (ogg_stream_pagein(&st.os, &og) < 0)
        return fail("Error reading first page of Ogg bitstream data.\n");
    ogg_packet op;
    if (ogg_stream_packetout(&st.os, &op) != 1)
        return fail("Error reading initial header packet.\n");
    if (vorbis_synthesis_headerin(&st.vi, &st.vc, &op) < 0)
        return fail("This Ogg bitstream does not contain Vorbis audio data.\n");

    int h = 0;
    while (h < 2) {
        while (h < 2) {
            int r = ogg_sync_pageout(&st.oy, &og);
            if (r == 0)
                break;
            if (r < 0)
                continue;
            ogg_stream_pagein(&st.os, &og);
            while (h < 2) {
                r = ogg_stream_packetout(&st.os, &op);
                if (r == 0)
                    break;
                // A rejected comment or codebook header leaves the info without
                // the set-up the synthesis needs.
                if (r < 0 || vorbis_synthesis_headerin(&st.vi, &st.vc, &op) < 0)
                    return fail("Corrupt secondary header.  Exiting.\n");
                ++h;
            }
        }
        if (readBlock(st.oy, in) == 0 && h < 2)
            return fail("End of file before finding all Vorbis headers!\n");
    }
    return true;
}

// Decodes the audio of the current stream until its end-of-stream page, writing the
// PCM one chunk at a time. An input that ends before that page is a cut or broken
// sample: false, for the PCM would be only part of the sample.
bool decodeAudio(DecodeState& st, DataFile& in, DataFile& out)
{
    const int channels = st.vi.channels;
    ogg_page og;
    ogg_packet op;
    for (;;) {
        int r = ogg_sync_pageout(&st.oy, &og);
        if (r == 0) {
            if (readBlock(st.oy, in) == 0)
                return fail("data.qz ended before the end of its stream\n");
            continue;
        }
        if (r < 0) {
            std::fputs("Corrupt or missing data in bitstream; continuing...\n", stderr);
            continue;
        }
        ogg_stream_pagein(&st.os, &og);
        for (;;) {
            int p = ogg_stream_packetout(&st.os, &op);
            if (p == 0)
                break;
            if (p < 0)
                continue;  // a damaged packet is passed over
            if (vorbis_synthesis(&st.vb, &op) == 0)
                vorbis_synthesis_blockin(&st.vd, &st.vb);
            float** pcm;
            int s;
            while ((s = vorbis_synthesis_pcmout(&st.vd, &pcm)) > 0) {
                int n = std::min(s, decodeFramesPerChunk);
                if (convertChunk(pcm, channels, n, decodePcmBuffer))
                    std::fprintf(stderr, "Clipping in frame %ld\n",
                                 static_cast<long>(st.vd.sequence));
                out.write(decodePcmBuffer, 2u * static_cast<std::size_t>(channels) * n);
                vorbis_synthesis_read(&st.vd, n);
            }
        }
        if (ogg_page_eos(&og))
            return true;
    }
}

// Decodes every logical stream of the input, one after another.
bool decodeStreams(DataFile& in, DataFile& out)
{
    DecodeState st;
    for (;;) {
        std::size_t bytes = readBlock(st.oy, in);
        ogg_page og;
        if (ogg_sync_pageout(&st.oy, &og) != 1) {
            if (bytes < kReadBlock)
                return true;  // the input is used up
            return fail("Input does not appear to be an Ogg bitstream.\n");
        }
        if (!readHeaders(st, og, in))
            return false;

        for (int i = 0; i < st.vc.comments; ++i)
            std::fprintf(stderr, "%s\n", st.vc.user_comments[i]);
        std::fprintf(stderr, "\nBitstream is %d channel, %ldHz\n", st.vi.channels, st.vi.rate);
        std::fprintf(stderr, "Encoded by: %s\n\n", st.vc.vendor ? st.vc.vendor : "");

        decodeFramesPerChunk = kDecodeChunkSamples / st.vi.channels;
        if (vorbis_synthesis_init(&st.vd, &st.vi) != 0 || vorbis_block_init(&st.vd, &st.vb) != 0)
            return fail("Cannot set up the Vorbis decoder for this bitstream.\n");
        if (!decodeAudio(st, in, out))
            return false;
        st.endStream();
    }
}

long decode(char* dataDir, ClockFn clock)
{
    // A write past the file size limit fails as on a full disk instead of ending
    // the process; the mask comes back before the test returns.
    const FileSizeSignalHeld sizeLimitHeld;
    Stopwatch sw(clock);
    char inPath[kPathBufferSize];
    char outPath[kPathBufferSize];
    if (!buildDataPath(inPath, dataDir, kBenchSample) ||
        !buildDataPath(outPath, dataDir, kBenchScratchPcm))
        return 0;
    // Both files are opened before either is checked, as a decode always starts a
    // new data.qzw; every failure then removes it, so the tests that read it report
    // the missing file instead of timing a partial or stale one.
    DataFile in;
    DataFile out;
    bool opened = in.openInput(inPath);
    opened = out.openOutput(outPath) && opened;
    if (!opened) {
        if (out) {
            out.close();
            ::unlink(outPath);
        }
        return 0;
    }

    sw.start();
    bool decoded = decodeStreams(in, out);
    sw.stop();

    long long length = out.flushedLength();
    bool readOk = in.close();
    bool written = closeOutput(out, outPath);
    if (!readOk)
        std::fprintf(stderr, "Error reading %s: %s\n", inPath, in.reason());
    if (!decoded || !written || !readOk) {
        ::unlink(outPath);
        return 0;
    }
    std::fputs("Done.\n", stderr);
    return kibPerSecond(length, sw.elapsedMs());
}

}  // namespace
}  // namespace bench::vorbis

long bench::vorbis::decodeSample(char* dataDir, ClockFn clock)
{
    const long rate = decode(dataDir, clock);
    // So that the tests that read data.qzw can say, when it is missing, that this
    // decode gave no rate.
    noteDecodeRate(dataDir, rate);
    return rate;
}

long vorbisDecode(char* dataDir)
{
    return bench::vorbis::decodeSample(dataDir, bench::monotonicMs);
}
