#pragma once
// The results report's 34 result lines as the tests expect them: the label,
// the member of the results record it prints, and the unit after the value.

#include "core/Results.h"

struct ExpectedReportLine {
    const char* label;
    int CResults::*member;
    const char* unit;
};

inline constexpr ExpectedReportLine kExpectedReportLines[34] = {
    {"Integer Instructions : ", &CResults::m_nInt, "  M Instructions/s"},
    {"Floating-point Instructions : ", &CResults::m_nFloat, "  M Instructions/s"},
    {"MMX Instructions : ", &CResults::m_nMMX, "  M Instructions/s"},
    {"SSE Instructions : ", &CResults::m_nSSE, "  M Instructions/s"},
    {"3DNow! Instructions : ", &CResults::m_n3DNow, "  M Instructions/s"},
    {"Memory : memcpy : ", &CResults::m_nMemCpy, "  MB/s"},
    {"Memory : C++ method : ", &CResults::m_nMemC, "  MB/s"},
    {"Memory : rep movsd : ", &CResults::m_nMemRepMovsd, "  MB/s"},
    {"Memory : FPU 8 bytes : ", &CResults::m_nMemFPU, "  MB/s"},
    {"Memory : Assembly 4 bytes : ", &CResults::m_nMemAsm4B, "  MB/s"},
    {"Memory : Assembly 8 bytes : ", &CResults::m_nMemAsm8B, "  MB/s"},
    {"Memory : MMX 8 bytes : ", &CResults::m_nMemMMX8B, "  MB/s"},
    {"Memory : MMX 16 bytes : ", &CResults::m_nMemMMX16B, "  MB/s"},
    {"Memory : SSE 16 bytes : ", &CResults::m_nMemSSE, "  MB/s"},
    {"Memory : SSE movntq 8 bytes : ", &CResults::m_nMemSSEmovntq8B, "  MB/s"},
    {"Memory : SSE movntq 16 bytes : ", &CResults::m_nMemSSEmovntq16B, "  MB/s"},
    {"Memory : SSE prefetch movntq 16 bytes : ", &CResults::m_nMemSSEmovntqPre16B, "  MB/s"},
    {"Memory : SSE movntps 16 bytes : ", &CResults::m_nMemSSEmovntps16B, "  MB/s"},
    {"Memory : SSE prefetch movntps 32 bytes : ", &CResults::m_nMemSSEmovntpsPre32B, "  MB/s"},
    {"Sort : Insertion Sort : ", &CResults::m_nSortInsertion, "  K Items/s"},
    {"Sort : Shell Sort : ", &CResults::m_nSortShell, "  K Items/s"},
    {"Sort : Merge Sort : ", &CResults::m_nSortMerge, "  K Items/s"},
    {"Sort : Heap Sort : ", &CResults::m_nSortHeap, "  K Items/s"},
    {"Sort : Quick Sort : ", &CResults::m_nSortQuick, "  K Items/s"},
    {"Sort : Large Objects Sort : ", &CResults::m_nSortLargeObject, "  K Items/s"},
    {"Fast Fourier Transform (Standard) : ", &CResults::m_nFFT, "  KB/s"},
    {"Fast Fourier Transform (Optimized) : ", &CResults::m_nFFTOpt, "  KB/s"},
    {"Ogg Vorbis Audio Encoding : ", &CResults::m_nVorbisEncode, "  KB/s"},
    {"Ogg Vorbis Audio Decoding : ", &CResults::m_nVorbisDecode, "  KB/s"},
    {"PPMD Compression Algorithm : ", &CResults::m_nPPMD, "  KB/s"},
    {"Multi-threaded Integer Instructions : ", &CResults::m_nMTInt, " M Instructions/s"},
    {"Multi-threaded Floating-point Instructions : ", &CResults::m_nMTFloat, " M Instructions/s"},
    {"Multi-threaded Sort Instructions : ", &CResults::m_nMTSort, " K Items/s"},
    {"Multi-threaded Fast Fourier Transforms Instructions : ", &CResults::m_nMTFFT, " KB/s"},
};
