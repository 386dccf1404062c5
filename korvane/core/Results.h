#pragma once

// The results record: what one benchmark run measured, in the units of the
// engine's tests. Plain public members, all 0 until a run writes them; each
// reader names the members it wants, so the declaration order is no display
// order.
class CResults {
public:
    CResults() = default;
    ~CResults();

    int m_nVorbisDecode = 0;
    int m_nVorbisEncode = 0;
    int m_nInt = 0;
    int m_nFloat = 0;
    int m_nMMX = 0;
    int m_nSSE = 0;
    int m_nSSE2 = 0;
    int m_n3DNow = 0;
    int m_nMemCpy = 0;
    int m_nMemC = 0;
    int m_nMemRepMovsd = 0;
    int m_nMemFPU = 0;
    int m_nMemAsm4B = 0;
    int m_nMemAsm8B = 0;
    int m_nMemMMX8B = 0;
    int m_nMemMMX16B = 0;
    int m_nMemSSE = 0;
    int m_nMemSSEmovntq8B = 0;
    int m_nMemSSEmovntq16B = 0;
    int m_nMemSSEmovntqPre16B = 0;
    int m_nMemSSEmovntps16B = 0;
    int m_nMemSSEmovntpsPre32B = 0;
    int m_nMemSSE2movapd = 0;
    int m_nSortInsertion = 0;
    int m_nSortHeap = 0;
    int m_nSortShell = 0;
    int m_nSortMerge = 0;
    int m_nSortQuick = 0;
    int m_nSortLargeObject = 0;
    int m_nFFT = 0;
    int m_nFFTOpt = 0;
    int m_nPPMD = 0;
    int m_nMTInt = 0;
    int m_nMTFloat = 0;
    int m_nMTSort = 0;
    int m_nMTFFT = 0;
    int m_nScore = 0;
    double m_dRatio = 0.0;
};
