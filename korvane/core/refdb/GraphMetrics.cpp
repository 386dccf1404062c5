#include "refdb/GraphMetrics.h"

#include "Results.h"
#include "Score.h"

namespace {
using R = CResults;
}  // namespace

// The record keeps its sort, Vorbis and two-thread members in another order
// than the metrics; each row names its own.
const GraphMetric kGraphMetricTable[kGraphMetrics] = {
    {"Overall", " Pellix", &R::m_nScore},
    {"fCPUToMHz", " Pellix/MHz", nullptr, &R::m_dRatio},
    {"Int", " M Instructions/s", &R::m_nInt},
    {"Float", " M Instructions/s", &R::m_nFloat},
    {"MMX", " M Instructions/s", &R::m_nMMX},
    {"SSE", " M Instructions/s", &R::m_nSSE},
    {"SSE2", " M Instructions/s", &R::m_nSSE2},
    {"_3DNow", " M Instructions/s", &R::m_n3DNow},
    {"Mem.memCpy", " MB/s", &R::m_nMemCpy},
    {"Mem.memC", " MB/s", &R::m_nMemC},
    {"Mem.memRepMovsd", " MB/s", &R::m_nMemRepMovsd},
    {"Mem.memFPU", " MB/s", &R::m_nMemFPU},
    {"Mem.memAsm4B", " MB/s", &R::m_nMemAsm4B},
    {"Mem.memAsm8B", " MB/s", &R::m_nMemAsm8B},
    {"Mem.memMMX8B", " MB/s", &R::m_nMemMMX8B},
    {"Mem.memMMX16B", " MB/s", &R::m_nMemMMX16B},
    {"Mem.memSSE", " MB/s", &R::m_nMemSSE},
    {"Mem.memSSEmovntq8B", " MB/s", &R::m_nMemSSEmovntq8B},
    {"Mem.memSSEmovntq16B", " MB/s", &R::m_nMemSSEmovntq16B},
    {"Mem.memSSEmovntqPre16B", " MB/s", &R::m_nMemSSEmovntqPre16B},
    {"Mem.memSSEmovntps16B", " MB/s", &R::m_nMemSSEmovntps16B},
    {"Mem.memSSEmovntpsPre32B", " MB/s", &R::m_nMemSSEmovntpsPre32B},
    {"Mem.memSSE2movapd", " MB/s", &R::m_nMemSSE2movapd},
    {"Sort.Insertion", " K Items/s", &R::m_nSortInsertion},
    {"Sort.Shell", " K Items/s", &R::m_nSortShell},
    {"Sort.Merge", " K Items/s", &R::m_nSortMerge},
    {"Sort.Heap", " K Items/s", &R::m_nSortHeap},
    {"Sort.Quick", " K Items/s", &R::m_nSortQuick},
    {"Sort.LargeObject", " K Items/s", &R::m_nSortLargeObject},
    {"BenchFFT", " KB/s", &R::m_nFFT},
    {"BenchFFTOpt", " KB/s", &R::m_nFFTOpt},
    {"Vorbis.Encode", " KB/s", &R::m_nVorbisEncode},
    {"Vorbis.Decode", " KB/s", &R::m_nVorbisDecode},
    {"BenchPPMD", " KB/s", &R::m_nPPMD},
    {"MT.Int", " M Instructions/s", &R::m_nMTInt},
    {"MT.FP", " M Instructions/s", &R::m_nMTFloat},
    {"MT.Sort", " K Items/s", &R::m_nMTSort},
    {"MT.FFT", " KB/s", &R::m_nMTFFT},
};

const char* GraphMetricUnit(int metric)
{
    if (metric < 0 || metric >= kGraphMetrics)
        return " ";
    return kGraphMetricTable[metric].unit;
}

bool GraphMetricInHundredths(int metric)
{
    return metric >= 0 && metric < kGraphMetrics && kGraphMetricTable[metric].hundredths;
}

int GraphMetricValue(int metric, const CResults& results)
{
    if (metric < 0 || metric >= kGraphMetrics)
        return 0;
    const GraphMetric& m = kGraphMetricTable[metric];
    if (m.count)
        return results.*m.count;
    // Hundredths, truncated toward zero; a value the int cannot hold
    // saturates, and a non-finite one counts as 0.
    return TruncateToInt(results.*m.hundredths * 100.0);
}
