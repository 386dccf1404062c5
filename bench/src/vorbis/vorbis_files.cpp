#include "vorbis_files.h"

#include <bench/data_dir.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "input_file.h"
#include "rate.h"
#include "scratch_file.h"

namespace bench::vorbis {

bool buildDataPath(char (&buf)[kPathBufferSize], const char* dataDir, const char* name)
{
    if (dataDir == nullptr) {
        std::fprintf(stderr, "No data directory given.\n");
        return false;
    }
    std::size_t dirLen = std::strlen(dataDir);
    std::size_t nameLen = std::strlen(name);
    // One limit for every file, the one all the data tests take together: a
    // directory that holds the sample but not the scratch files is of no use.
    if (dirLen > kBenchMaxDataDirLength || dirLen + 1 + nameLen + 1 > kPathBufferSize) {
        std::fprintf(stderr, "Data directory is too long (%zu characters, at most %zu).\n", dirLen,
                     kBenchMaxDataDirLength);
        return false;
    }
    std::memcpy(buf, dataDir, dirLen);
    buf[dirLen] = '/';
    std::memcpy(buf + dirLen + 1, name, nameLen + 1);
    return true;
}

namespace {

// The tests stream their files from start to end.
void adviseSequential(std::FILE* f)
{
    posix_fadvise(fileno(f), 0, 0, POSIX_FADV_SEQUENTIAL);
}

}  // namespace

bool DataFile::openInput(const char* path)
{
    InputFile file = openInputFile(path);
    std::FILE* f = file.fd >= 0 ? fdopen(file.fd, "rb") : nullptr;
    if (f == nullptr) {
        if (file.fd >= 0) {
            file.error = errno;
            ::close(file.fd);
        }
        error_ = file.error;
        std::fprintf(stderr, "Cannot open %s for reading: %s\n", path, inputFileFailure(file));
        return false;
    }
    adviseSequential(f);
    f_ = f;
    size_ = file.size;
    remaining_ = file.size;
    return true;
}

bool DataFile::openOutput(const char* path)
{
    const int fd = createScratchFile(path);
    std::FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (f == nullptr) {
        error_ = errno;
        if (fd >= 0)
            ::close(fd);
        std::fprintf(stderr, "Cannot open %s for writing: %s\n", path, std::strerror(error_));
        return false;
    }
    adviseSequential(f);
    f_ = f;
    return true;
}

void DataFile::keepError()
{
    if (error_ == 0)
        error_ = errno != 0 ? errno : EIO;
}

std::size_t DataFile::read(void* data, std::size_t bytes)
{
    if (remaining_ >= 0 && static_cast<unsigned long long>(remaining_) < bytes)
        bytes = static_cast<std::size_t>(remaining_);
    if (bytes == 0)
        return 0;
    std::size_t got = std::fread(data, 1, bytes, f_);
    if (got < bytes) {
        if (std::ferror(f_)) {
            keepError();
        } else if (error_ == 0) {
            shrank_ = true;
            error_ = EIO;
        }
        remaining_ = 0;  // what follows a failed or short read is not used
    } else if (remaining_ >= 0) {
        remaining_ -= static_cast<long long>(got);
    }
    return got;
}

void DataFile::write(const void* data, std::size_t bytes)
{
    if (std::fwrite(data, 1, bytes, f_) != bytes)
        keepError();
}

long long DataFile::flushedLength()
{
    if (std::fflush(f_) != 0)
        keepError();
    return fileSize(f_);
}

bool DataFile::close()
{
    if (f_ == nullptr)
        return error_ == 0;
    if (std::fclose(f_) != 0)
        keepError();
    f_ = nullptr;
    return error_ == 0;
}

const char* DataFile::reason() const
{
    if (shrank_)
        return "the file got shorter while it was read";
    return std::strerror(error_);
}

bool closeOutput(DataFile& out, const char* path)
{
    if (out.close())
        return true;
    std::fprintf(stderr, "Error writing %s: %s\n", path, out.reason());
    return false;
}

long long fileSize(std::FILE* f)
{
    struct stat st;
    if (fstat(fileno(f), &st) != 0)
        return -1;
    return static_cast<long long>(st.st_size);
}

long kibPerSecond(long long bytes, double elapsedMs)
{
    double kib = static_cast<double>(bytes / 1024);
    return rateResult(kib / (elapsedMs * 0.001), elapsedMs);
}

bool fail(const char* message)
{
    std::fputs(message, stderr);
    return false;
}

}  // namespace bench::vorbis
