#include "DataDirCheck.h"

#include "Format.h"
#include "Results.h"
#include "RunTable.h"

#include <bench/data_dir.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The rows of the run table whose tests take the data directory.
std::vector<const RunRow*> DataDirRows()
{
    std::vector<const RunRow*> rows;
    for (const RunRow& row : RunTable())
        if (row.kind == RowKind::Stored && TakesDataDir(row.test))
            rows.push_back(&row);
    return rows;
}

std::uint64_t LittleEndian(const unsigned char* p, int bytes)
{
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// "data.qz" as the decode test will find it.
struct Sample {
    std::string problem;  // empty: a readable regular file
    std::uint64_t bytes = 0;
    std::optional<std::uint64_t> decodedBytes;
};

// "data.qz": a regular file that can be opened for reading, and how much PCM
// it decodes to. Opening without blocking keeps a FIFO from stopping the check.
Sample CheckSample(const std::string& dataDir)
{
    Sample sample;
    const std::string path = dataDir + "/" + kBenchSample;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            sample.problem = "the sample \"data.qz\" is missing there";
        else
            sample.problem =
                std::string("the sample \"data.qz\" cannot be read: ") + std::strerror(errno);
        return sample;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        sample.problem = "the sample \"data.qz\" is not a regular file";
        return sample;
    }
    sample.bytes = static_cast<std::uint64_t>(st.st_size);
    int readError = 0;
    sample.decodedBytes = DecodedSampleBytes(
        [fd, &readError](std::uint64_t offset, unsigned char* buf, std::size_t n) -> std::size_t {
            std::size_t got = 0;
            while (got < n) {
                const ssize_t r = ::pread(fd, buf + got, n - got, static_cast<off_t>(offset + got));
                if (r < 0 && errno == EINTR)
                    continue;
                if (r < 0)
                    readError = errno;
                if (r <= 0)
                    break;
                got += static_cast<std::size_t>(r);
            }
            return got;
        });
    ::close(fd);
    if (readError != 0)
        sample.problem =
            std::string("the sample \"data.qz\" cannot be read: ") + std::strerror(readError);
    return sample;
}

// Whether the tests can create their files there: one is made and removed.
std::string WriteProblem(const std::string& dataDir)
{
    std::string probe = dataDir + "/.korvane-check-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return std::string("no file can be created in the directory: ") + std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

std::string Kib(std::uint64_t kib)
{
    return kib == 0 ? std::string("0") : FormatThousands(kib);
}

// Whether the file system has room for the three files the tests leave side
// by side at the end: the decoded sample, the encode test's Ogg file (about
// the size of the sample, which is Ogg Vorbis of the same sound) and the
// PPMd file (sound compresses little: at most about its input). Files of an
// earlier run are removed by the tests before they write, so their room
// counts as free.
std::string SpaceProblem(const std::string& dataDir, const Sample& sample)
{
    if (!sample.decodedBytes)
        return {};
    struct statvfs vfs {};
    if (::statvfs(dataDir.c_str(), &vfs) != 0)
        return {};
    std::uint64_t available = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    for (const char* name : kBenchScratchFiles) {
        struct stat st {};
        if (::lstat((dataDir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            available += static_cast<std::uint64_t>(st.st_blocks) * 512;
    }
    const std::uint64_t needed = 2 * *sample.decodedBytes + sample.bytes;
    if (available >= needed)
        return {};
    const std::uint64_t freeKib = available / 1024;
    const std::uint64_t neededKib = (needed + 1023) / 1024;
    return "only " + Kib(freeKib) + " KiB are free there, and the tests write about " +
           Kib(neededKib) + " KiB (" + Kib(neededKib - freeKib) + " KiB short)";
}

}  // namespace

std::vector<std::string> DataDirTestNames()
{
    std::vector<std::string> names;
    for (const RunRow* row : DataDirRows())
        names.emplace_back(row->name);
    return names;
}

std::vector<std::string> FailedDataDirTests(const CResults& results)
{
    std::vector<std::string> names;
    for (const RunRow* row : DataDirRows())
        if (results.*row->target == 0)
            names.emplace_back(row->name);
    return names;
}

std::optional<std::uint64_t> DecodedSampleBytes(const ReadAt& read)
{
    // A logical stream of a chained file: its channels and its last granule
    // position. A serial number may come back in a later link of the chain.
    struct Stream {
        unsigned channels;
        std::uint64_t frames;
    };
    std::vector<Stream> streams;
    std::map<std::uint32_t, std::size_t> current;  // serial -> streams index
    // Past this a granule position is no length (over a day at 192 kHz).
    constexpr std::uint64_t kMaxFrames = std::uint64_t{1} << 35;

    std::uint64_t offset = 0;
    unsigned char header[27 + 255];
    for (;;) {
        if (read(offset, header, 27) != 27 || std::memcmp(header, "OggS", 4) != 0 || header[4] != 0)
            break;
        const unsigned segments = header[26];
        if (read(offset + 27, header + 27, segments) != segments)
            break;
        std::uint64_t body = 0;
        for (unsigned i = 0; i < segments; ++i)
            body += header[27 + i];
        const bool first = (header[5] & 0x02) != 0;
        const std::uint64_t granule = LittleEndian(header + 6, 8);
        const auto serial = static_cast<std::uint32_t>(LittleEndian(header + 14, 4));
        const std::uint64_t bodyOffset = offset + 27 + segments;
        if (first) {
            // The identification header: packet type 1, "vorbis", a 32-bit
            // version, then the channel count.
            unsigned char id[12];
            if (body >= sizeof id && read(bodyOffset, id, sizeof id) == sizeof id && id[0] == 1 &&
                std::memcmp(id + 1, "vorbis", 6) == 0 && id[11] != 0) {
                current[serial] = streams.size();
                streams.push_back({id[11], 0});
            } else {
                current.erase(serial);
            }
        } else if (auto it = current.find(serial); it != current.end() && granule <= kMaxFrames) {
            streams[it->second].frames = granule;
        }
        offset = bodyOffset + body;
    }

    std::uint64_t bytes = 0;
    bool found = false;
    for (const Stream& s : streams) {
        if (s.frames == 0)
            continue;
        bytes += s.frames * s.channels * 2;
        found = true;
    }
    if (!found)
        return std::nullopt;
    return bytes;
}

DataDirProblems CheckDataDirectory(const std::string& dataDir)
{
    DataDirProblems p;
    if (dataDir.size() > kBenchMaxDataDirLength) {
        // The engine refuses the whole path; nothing else needs asking.
        p.reasons.push_back("its path is " + std::to_string(dataDir.size()) +
                            " characters long, and the tests take at most " +
                            std::to_string(kBenchMaxDataDirLength));
        return p;
    }
    struct stat st {};
    if (::stat(dataDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        p.reasons.push_back("it is not a directory");
        return p;
    }
    const Sample sample = CheckSample(dataDir);
    if (!sample.problem.empty())
        p.reasons.push_back(sample.problem);
    std::string write = WriteProblem(dataDir);
    if (!write.empty())
        p.reasons.push_back(std::move(write));
    else if (std::string space = SpaceProblem(dataDir, sample); !space.empty())
        p.reasons.push_back(std::move(space));
    return p;
}
