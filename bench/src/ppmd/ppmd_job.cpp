#include "ppmd/ppmd_job.h"

#include <unistd.h>

#include <ext/stdio_filebuf.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>
#include <stdexcept>
#include <streambuf>
#include <vector>

#include "input_file.h"
#include "ppmd/coder.h"
#include "ppmd/model_memory.h"
#include "scratch_file.h"

namespace bench::ppmd {

namespace {

// The input file as a stream buffer: it hands out the bytes of a regular file up to
// the size the file had when it was opened, and remembers a failed read and a file
// that got shorter meanwhile, which a plain file buffer would both take for the end
// of the input.
class InputFileBuf : public std::streambuf {
public:
    InputFileBuf(int fd, int64_t size)
        : fd_(fd)
        , remaining_(size)
        , buffer_(kBufferBytes)
    {}
    ~InputFileBuf() override { close(); }
    InputFileBuf(const InputFileBuf&) = delete;
    InputFileBuf& operator=(const InputFileBuf&) = delete;

    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    // True when every byte of the file was read.
    bool readWhole() const { return !failed_ && remaining_ == 0; }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        if (remaining_ <= 0 || fd_ < 0)
            return traits_type::eof();
        const size_t want = static_cast<size_t>(std::min<int64_t>(remaining_, kBufferBytes));
        ssize_t got;
        do {
            got = ::read(fd_, buffer_.data(), want);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            failed_ = true;
            return traits_type::eof();
        }
        remaining_ -= got;
        delivered_ += got;
        setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
        return traits_type::to_int_type(*gptr());
    }

    // Only the read position is asked for.
    pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                     std::ios_base::openmode which) override
    {
        if (off != 0 || dir != std::ios_base::cur || !(which & std::ios_base::in))
            return pos_type(off_type(-1));
        return pos_type(delivered_ - (egptr() - gptr()));
    }

private:
    static constexpr int64_t kBufferBytes = 64 * 1024;

    int fd_;
    int64_t remaining_;
    int64_t delivered_ = 0;
    bool failed_ = false;
    std::vector<char> buffer_;
};

}  // namespace

int PpmdJob::compress()
{
    const InputFile file = openInputFile(inName);
    if (file.fd < 0)
        throw std::runtime_error(std::string("Couldn't open file <") + inName + ">!");
    InputFileBuf inBuf(file.fd, file.size);
    std::istream in(&inBuf);
    if (outName.empty())
        outName = std::string(inName) + ".ppm";
    // The output is the test's own scratch file: made afresh, never written
    // through whatever stood under its name.
    const int outFd = createScratchFile(outName.c_str());
    if (outFd < 0)
        throw std::runtime_error("Couldn't open file <" + outName + ">!");
    __gnu_cxx::stdio_filebuf<char> outBuf(outFd, std::ios::out | std::ios::binary);
    if (!outBuf.is_open()) {
        ::close(outFd);
        throw std::runtime_error("Couldn't open file <" + outName + ">!");
    }
    std::ostream out(&outBuf);

    const uint32_t nameLength = static_cast<uint32_t>(std::strlen(inName));
    out.write(signature, static_cast<std::streamsize>(std::strlen(signature)));
    out.put(static_cast<char>(order & 0xFF));
    out.put(static_cast<char>((memoryMB - 1) & 0xFF));
    for (int shift = 0; shift < 32; shift += 8)
        out.put(static_cast<char>((nameLength >> shift) & 0xFF));
    out.write(inName, static_cast<std::streamsize>(nameLength));

    // On failure the header stays behind alone once the streams are closed.
    if (!ppmdReserveHeap(memoryMB))
        throw std::runtime_error("Memory allocation for PPMD failed!");
    ppmdCompressStream(out, in, order);
    usedMemory = static_cast<int>(ppmdHeapInUse());
    ppmdReleaseHeap();

    // Reading up to the end leaves the stream failed, and a failed stream has no
    // position: clear the state first.
    const bool readWhole = inBuf.readWhole() && !in.bad();
    in.clear();
    inputPosition = static_cast<int64_t>(in.tellg());
    outputPosition = static_cast<int64_t>(out.tellp());
    out.flush();
    inBuf.close();
    if (outBuf.close() == nullptr)
        out.setstate(std::ios::failbit);
    // A compression of part of the input, or one whose output did not reach the
    // file whole (a full disk, a device that refuses writes), did not do the work.
    if (!readWhole)
        throw std::runtime_error(std::string("Couldn't read file <") + inName + ">!");
    if (!out)
        throw std::runtime_error("Couldn't write file <" + outName + ">!");
    return 1;
}

}  // namespace bench::ppmd
