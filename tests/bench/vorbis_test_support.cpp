#include "vorbis_test_support.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <stdlib.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "sample_synth.h"

namespace vorbistest {

TempDir::TempDir()
{
    std::string templ = (std::filesystem::temp_directory_path() / "korvane-vorbis-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void writeFile(const std::string& path, const Bytes& data)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!f)
        throw std::runtime_error("cannot write " + path);
}

void writeFile(const std::string& path, const std::vector<int16_t>& pcm)
{
    const auto* p = reinterpret_cast<const unsigned char*>(pcm.data());
    writeFile(path, Bytes(p, p + pcm.size() * 2));
}

Bytes readFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::vector<int16_t> readPcm(const std::string& path)
{
    Bytes b = readFile(path);
    std::vector<int16_t> pcm(b.size() / 2);
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(b[2 * i] | (b[2 * i + 1] << 8));
    return pcm;
}

Call callCaptured(BenchDataTestFn test, char* dataDir)
{
    testing::internal::CaptureStderr();
    long rate = test(dataDir);
    return {rate, testing::internal::GetCapturedStderr()};
}

Call callCaptured(BenchDataTestFn test, const std::string& dataDir)
{
    std::vector<char> dir(dataDir.begin(), dataDir.end());
    dir.push_back('\0');
    return callCaptured(test, dir.data());
}

Call callCapturedWithin(BenchDataTestFn test, const std::string& dataDir, int seconds)
{
    std::vector<char> dir(dataDir.begin(), dataDir.end());
    dir.push_back('\0');
    testing::internal::CaptureStderr();
    std::promise<long> done;
    std::future<long> rate = done.get_future();
    std::thread worker([&] { done.set_value(test(dir.data())); });
    if (rate.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
        const std::string err = testing::internal::GetCapturedStderr();
        std::fprintf(stderr, "The test on %s did not return within %d s. Its messages:\n%s",
                     dataDir.c_str(), seconds, err.c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    worker.join();
    const long result = rate.get();
    return {result, testing::internal::GetCapturedStderr()};
}

int openFileCount()
{
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

std::vector<int16_t> musicPcm(int frames, int channels)
{
    std::vector<int16_t> stereo = sample::synthesize(frames);
    if (channels == 2)
        return stereo;
    std::vector<int16_t> out(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[static_cast<std::size_t>(i) * channels + c] =
                stereo[2 * static_cast<std::size_t>(i) + (c % 2)];
    return out;
}

Bytes encodeOgg(const std::vector<int16_t>& pcm, int channels, long rate, int serial)
{
    Bytes out;
    std::string error;
    if (!sample::encodeOggVorbis(pcm, channels, rate, 0.4f, serial, {"TITLE=fixture"}, out, &error))
        throw std::runtime_error(error);
    return out;
}

Bytes musicOgg(int frames, int channels, long rate, int serial)
{
    return encodeOgg(musicPcm(frames, channels), channels, rate, serial);
}

Bytes oggFromPackets(const std::vector<Bytes>& packets, int serial)
{
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    Bytes out;
    auto emit = [&out](const ogg_page& og) {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };
    for (std::size_t i = 0; i < packets.size(); ++i) {
        Bytes data = packets[i];
        ogg_packet op{};
        op.packet = data.data();
        op.bytes = static_cast<long>(data.size());
        op.b_o_s = i == 0;
        op.e_o_s = i + 1 == packets.size();
        op.granulepos = 0;
        op.packetno = static_cast<ogg_int64_t>(i);
        ogg_stream_packetin(&os, &op);
        ogg_page og;
        while (ogg_stream_flush(&os, &og) != 0)
            emit(og);
    }
    ogg_stream_clear(&os);
    return out;
}

Bytes vorbisIdHeader()
{
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, 2, 44100, 0.4f);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    ogg_packet id, comment, books;
    vorbis_analysis_headerout(&vd, &vc, &id, &comment, &books);
    Bytes out(id.packet, id.packet + id.bytes);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

namespace {

// The decode test's conversion, written out independently.
int16_t toPcm(float f)
{
    double v = std::trunc(static_cast<double>(f) * 32767.0);
    if (v > 32767.0)
        return 32767;
    if (v < -32768.0)
        return -32768;
    return static_cast<int16_t>(v);
}

}  // namespace

Decoded decodeWithVorbisfile(const std::string& path)
{
    Decoded d;
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0)
        return d;
    d.opened = true;
    for (int link = 0; link < ov_streams(&vf); ++link) {
        vorbis_info* vi = ov_info(&vf, link);
        d.channels.push_back(vi->channels);
        d.rates.push_back(vi->rate);
    }
    if (vorbis_comment* vc = ov_comment(&vf, 0))
        for (int i = 0; i < vc->comments; ++i)
            d.comments.emplace_back(vc->user_comments[i]);
    d.frames = ov_pcm_total(&vf, -1);
    d.serial = static_cast<int>(ov_serialnumber(&vf, 0));
    d.nominalBitrate = ov_info(&vf, 0)->bitrate_nominal;

    for (;;) {
        float** pcm;
        int link;
        long n = ov_read_float(&vf, &pcm, 4096, &link);
        if (n == OV_HOLE)
            continue;
        if (n <= 0)
            break;
        int channels = ov_info(&vf, link)->channels;
        for (long j = 0; j < n; ++j)
            for (int c = 0; c < channels; ++c)
                d.pcm.push_back(toPcm(pcm[c][j]));
    }
    ov_clear(&vf);
    return d;
}

double snrDb(const std::vector<int16_t>& reference, const std::vector<int16_t>& decoded)
{
    double signal = 0;
    double noise = 0;
    std::size_t n = std::min(reference.size(), decoded.size());
    for (std::size_t i = 0; i < n; ++i) {
        double r = reference[i];
        double e = r - decoded[i];
        signal += r * r;
        noise += e * e;
    }
    if (noise == 0)
        return INFINITY;
    return 10.0 * std::log10(signal / noise);
}

}  // namespace vorbistest
