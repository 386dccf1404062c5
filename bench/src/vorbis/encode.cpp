#include "encode.h"

#include <bench/bench.h>
#include <bench/data_dir.h>
#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include "FileSizeSignalHeld.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "input_file.h"
#include "stopwatch.h"
#include "vorbis_files.h"

namespace bench::vorbis {

unsigned char encodeReadBuffer[kEncodeReadBytes];

int streamSerial(std::time_t seconds)
{
    // Multiplier 214013, increment 2531011, bits 16..30 of the state.
    uint32_t state = static_cast<uint32_t>(seconds);
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7fffu);
}

namespace {

constexpr int kFramesPerBlock = 1024;

// The library state of one encode, zeroed at the start; the clear calls accept a
// zeroed state, so every way out releases what was set up, in the library's order.
struct EncodeState {
    vorbis_info vi{};
    vorbis_comment vc{};
    vorbis_dsp_state vd{};
    vorbis_block vb{};
    ogg_stream_state os{};

    EncodeState() = default;
    ~EncodeState()
    {
        ogg_stream_clear(&os);
        vorbis_block_clear(&vb);
        vorbis_dsp_clear(&vd);
        vorbis_comment_clear(&vc);
        vorbis_info_clear(&vi);
    }
    EncodeState(const EncodeState&) = delete;
    EncodeState& operator=(const EncodeState&) = delete;
};

void writePage(DataFile& out, const ogg_page& og)
{
    out.write(og.header, static_cast<std::size_t>(og.header_len));
    out.write(og.body, static_cast<std::size_t>(og.body_len));
}

float sampleAt(const unsigned char* p)
{
    auto v = static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
    return static_cast<float>(v) / 32768.0f;
}

// Hands one block of input to the analysis; 0 frames mark the end of the input.
void submitBlock(vorbis_dsp_state& vd, std::size_t bytes)
{
    if (bytes == 0) {
        vorbis_analysis_wrote(&vd, 0);
        return;
    }
    float** buffer = vorbis_analysis_buffer(&vd, kFramesPerBlock);
    // The bytes of an incomplete frame at the end of a read are dropped.
    int frames = static_cast<int>(bytes / 4);
    for (int i = 0; i < frames; ++i) {
        buffer[0][i] = sampleAt(encodeReadBuffer + 4 * i);
        buffer[1][i] = sampleAt(encodeReadBuffer + 4 * i + 2);
    }
    vorbis_analysis_wrote(&vd, frames);
}

bool encodeStream(DataFile& in, DataFile& out)
{
    EncodeState st;
    vorbis_info_init(&st.vi);
    if (vorbis_encode_init_vbr(&st.vi, 2, 44100, 0.4f) != 0)
        return fail("Cannot set up the Vorbis encoder (2 channels, 44100Hz, quality 0.4).\n");
    vorbis_comment_init(&st.vc);
    vorbis_comment_add_tag(&st.vc, "ENCODER", "Korvane");
    if (vorbis_analysis_init(&st.vd, &st.vi) != 0 || vorbis_block_init(&st.vd, &st.vb) != 0)
        return fail("Cannot set up the Vorbis encoder's analysis state.\n");
    if (ogg_stream_init(&st.os, streamSerial(std::time(nullptr))) != 0)
        return fail("Cannot set up the Ogg stream.\n");

    ogg_packet header, comment, codebooks;
    if (vorbis_analysis_headerout(&st.vd, &st.vc, &header, &comment, &codebooks) != 0)
        return fail("Cannot build the Vorbis header packets.\n");
    ogg_stream_packetin(&st.os, &header);
    ogg_stream_packetin(&st.os, &comment);
    ogg_stream_packetin(&st.os, &codebooks);

    // The headers go out on pages of their own; the audio starts on a fresh page.
    ogg_page og;
    while (ogg_stream_flush(&st.os, &og) != 0)
        writePage(out, og);

    bool eos = false;
    while (!eos) {
        submitBlock(st.vd, in.read(encodeReadBuffer, kEncodeReadBytes));
        while (vorbis_analysis_blockout(&st.vd, &st.vb) == 1) {
            vorbis_analysis(&st.vb, nullptr);
            vorbis_bitrate_addblock(&st.vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&st.vd, &op)) {
                ogg_stream_packetin(&st.os, &op);
                while (!eos && ogg_stream_pageout(&st.os, &og) != 0) {
                    writePage(out, og);
                    eos = ogg_page_eos(&og) != 0;
                }
            }
        }
    }
    return true;
}

}  // namespace
}  // namespace bench::vorbis

long vorbisEncode(char* dataDir)
{
    using namespace bench::vorbis;
    // A write past the file size limit fails as on a full disk instead of ending
    // the process; the mask comes back before the test returns.
    const FileSizeSignalHeld sizeLimitHeld;
    bench::Stopwatch sw;
    char inPath[kPathBufferSize];
    char outPath[kPathBufferSize];
    if (!buildDataPath(inPath, dataDir, kBenchScratchPcm) ||
        !buildDataPath(outPath, dataDir, kBenchScratchOgg))
        return 0;
    DataFile in;
    if (!in.openInput(inPath)) {
        bench::explainMissingDecodedSample(in.error(), dataDir);
        return 0;
    }
    DataFile out;
    if (!out.openOutput(outPath))
        return 0;
    // The bytes the reads are bounded by.
    long long inputLength = in.size();

    sw.start();
    bool encoded = encodeStream(in, out);
    sw.stop();

    bool readOk = in.close();
    bool written = closeOutput(out, outPath);
    if (!encoded || !written)
        return 0;
    if (!readOk) {
        std::fprintf(stderr, "Error reading %s: %s\n", inPath, in.reason());
        return 0;
    }
    std::fputs("Done.\n", stderr);
    return kibPerSecond(inputLength, sw.elapsedMs());
}
