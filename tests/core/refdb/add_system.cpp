// Adds one system to a reference database file from the command line, as
// "&Add..." does after the Graph page loaded the file: for trying saves of
// one file by several programs at once. It loads FILE, waits until the
// CLOCK_REALTIME nanosecond START_NS when one is given (so that programs
// started apart save together), adds a system named NAME and saves. It
// prints "saved", then the save's note on the next line when there is one,
// or "refused: " and the reason; it exits with 0 when the file was written.
//
//     refdb_add_system FILE NAME [START_NS]
#include "core/refdb/GraphData.h"

#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: refdb_add_system FILE NAME [START_NS]\n");
        return 2;
    }
    const std::string file = argv[1];
    CGraphData db;
    db.LoadDatabase(file);
    if (argc == 4) {
        const long long start = std::strtoll(argv[3], nullptr, 10);
        const timespec at{static_cast<time_t>(start / 1000000000LL),
                          static_cast<long>(start % 1000000000LL)};
        while (::clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        }
    }
    if (!db.CanAddSystem()) {
        std::printf("refused: the database is full\n");
        return 1;
    }
    const int slot = db.m_nNumber;
    db.m_strShortDes[slot] = argv[2];
    const FileWriteResult saved = db.SaveDatabase(file);
    if (!saved.ok) {
        std::printf("refused: %s\n", saved.error.c_str());
        return 1;
    }
    std::printf("saved\n");
    if (!saved.note.empty())
        std::printf("%s\n", saved.note.c_str());
    return 0;
}
