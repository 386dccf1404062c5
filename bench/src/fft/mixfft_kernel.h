// The stage passes and butterflies of the mixed-radix FFT. Included by the two
// instance files only: each includes it into an unnamed namespace of its own and
// is compiled with its own options, so the two instances are separate code.
//
// Every stage builds its rotation table and its twiddle factors by complex
// multiplication recurrences from one sine and cosine pair each; the work state
// lives in the frame of one transform, so transforms on several threads share
// nothing.
#pragma once

#include <cmath>

#include "mixfft.h"

namespace bench {
namespace {

// Stored as decimals, not computed at run time.
constexpr double c3a = -1.5;               // cos(2pi/3) - 1
constexpr double c3b = 0.86602540378444;   // sin(2pi/3)
constexpr double c5a = -1.25;              // (cos(2pi/5) + cos(4pi/5)) / 2 - 1
constexpr double c5b = 0.55901699437495;   // (cos(2pi/5) - cos(4pi/5)) / 2
constexpr double c5c = -0.95105651629515;  // -sin(2pi/5)
constexpr double c5d = -1.5388417685876;   // -(sin(2pi/5) + sin(4pi/5))
constexpr double c5e = 0.36327126400268;   // sin(2pi/5) - sin(4pi/5)
constexpr double c8 = 0.70710678118655;    // 1/sqrt(2)

constexpr int kMaxOddHalf = (maxPrimeFactor - 1) / 2 + 1;

struct FftWorkState {
    double rotRe[maxPrimeFactor], rotIm[maxPrimeFactor];  // e^(-2pi i k / r)
    double pi;
    double zRe[maxPrimeFactor], zIm[maxPrimeFactor];  // the butterfly's elements
    double mirrorSumRe[kMaxOddHalf], mirrorDiffIm[kMaxOddHalf];
    double mirrorDiffRe[kMaxOddHalf], mirrorSumIm[kMaxOddHalf];
    double twRe[maxPrimeFactor], twIm[maxPrimeFactor];  // twiddles of the current column
    double stageAngle;
    double runTwRe, runTwIm;  // running twiddle of the current column
};

// CombinedSinCos takes the cosine and sine of an angle in one evaluation.
template <bool CombinedSinCos>
struct MixedRadixFft {
    static void cosSin(double angle, double& c, double& s)
    {
        if constexpr (CombinedSinCos) {
            ::sincos(angle, &s, &c);
        } else {
            c = std::cos(angle);
            s = std::sin(angle);
        }
    }

    static void fftSetupRotations(FftWorkState& ws, int r)
    {
        double w0 = (ws.pi + ws.pi) / r;
        double c, s;
        cosSin(w0, c, s);
        ws.rotRe[0] = 1.0;
        ws.rotIm[0] = 0.0;
        ws.rotRe[1] = c;
        ws.rotIm[1] = -s;
        for (int k = 2; k < r; ++k) {
            ws.rotRe[k] = ws.rotRe[1] * ws.rotRe[k - 1] - ws.rotIm[1] * ws.rotIm[k - 1];
            ws.rotIm[k] = ws.rotIm[1] * ws.rotRe[k - 1] + ws.rotRe[1] * ws.rotIm[k - 1];
        }
    }

    static void fftRadix2Butterfly(FftWorkState& ws)
    {
        double tRe = ws.zRe[0] + ws.zRe[1];
        double tIm = ws.zIm[0] + ws.zIm[1];
        ws.zRe[1] = ws.zRe[0] - ws.zRe[1];
        ws.zIm[1] = ws.zIm[0] - ws.zIm[1];
        ws.zRe[0] = tRe;
        ws.zIm[0] = tIm;
    }

    static void fftRadix3Butterfly(FftWorkState& ws)
    {
        double* re = ws.zRe;
        double* im = ws.zIm;
        double t1Re = re[1] + re[2];
        double t1Im = im[1] + im[2];
        re[0] = re[0] + t1Re;
        im[0] = im[0] + t1Im;
        double m1Re = c3a * t1Re;
        double m1Im = c3a * t1Im;
        double m2Re = c3b * (im[1] - im[2]);
        double m2Im = c3b * (re[2] - re[1]);
        double s1Re = re[0] + m1Re;
        double s1Im = im[0] + m1Im;
        re[1] = s1Re + m2Re;
        im[1] = s1Im + m2Im;
        re[2] = s1Re - m2Re;
        im[2] = s1Im - m2Im;
    }

    // On four consecutive entries of re and im.
    static void fftRadix4Butterfly(double* re, double* im)
    {
        double t1Re = re[0] + re[2], t1Im = im[0] + im[2];
        double t2Re = re[1] + re[3], t2Im = im[1] + im[3];
        double t3Re = re[0] - re[2], t3Im = im[0] - im[2];
        double t4Re = im[1] - im[3], t4Im = re[3] - re[1];  // -i (z1 - z3)
        re[0] = t1Re + t2Re;
        im[0] = t1Im + t2Im;
        re[2] = t1Re - t2Re;
        im[2] = t1Im - t2Im;
        re[1] = t3Re + t4Re;
        im[1] = t3Im + t4Im;
        re[3] = t3Re - t4Re;
        im[3] = t3Im - t4Im;
    }

    // On five consecutive entries of re and im.
    static void fftRadix5Butterfly(double* re, double* im)
    {
        double t1Re = re[1] + re[4], t1Im = im[1] + im[4];
        double t2Re = re[2] + re[3], t2Im = im[2] + im[3];
        double t3Re = re[1] - re[4], t3Im = im[1] - im[4];
        double t4Re = re[3] - re[2], t4Im = im[3] - im[2];
        double t5Re = t1Re + t2Re, t5Im = t1Im + t2Im;
        re[0] = re[0] + t5Re;
        im[0] = im[0] + t5Im;
        double m1Re = c5a * t5Re, m1Im = c5a * t5Im;
        double m2Re = c5b * (t1Re - t2Re), m2Im = c5b * (t1Im - t2Im);
        double m3Re = -c5c * (t3Im + t4Im), m3Im = c5c * (t3Re + t4Re);
        double m4Re = -c5d * t4Im, m4Im = c5d * t4Re;
        double m5Re = -c5e * t3Im, m5Im = c5e * t3Re;
        double s3Re = m3Re - m4Re, s3Im = m3Im - m4Im;
        double s5Re = m3Re + m5Re, s5Im = m3Im + m5Im;
        double s1Re = re[0] + m1Re, s1Im = im[0] + m1Im;
        double s2Re = s1Re + m2Re, s2Im = s1Im + m2Im;
        double s4Re = s1Re - m2Re, s4Im = s1Im - m2Im;
        re[1] = s2Re + s3Re;
        im[1] = s2Im + s3Im;
        re[2] = s4Re + s5Re;
        im[2] = s4Im + s5Im;
        re[3] = s4Re - s5Re;
        im[3] = s4Im - s5Im;
        re[4] = s2Re - s3Re;
        im[4] = s2Im - s3Im;
    }

    static void fftRadix8Butterfly(FftWorkState& ws)
    {
        double aRe[4], aIm[4], bRe[4], bIm[4];
        for (int k = 0; k < 4; ++k) {
            aRe[k] = ws.zRe[2 * k];
            aIm[k] = ws.zIm[2 * k];
            bRe[k] = ws.zRe[2 * k + 1];
            bIm[k] = ws.zIm[2 * k + 1];
        }
        fftRadix4Butterfly(aRe, aIm);
        fftRadix4Butterfly(bRe, bIm);
        // b1 by e^(-i pi/4), b2 by -i, b3 by e^(-3i pi/4).
        double re = bRe[1];
        bRe[1] = c8 * (re + bIm[1]);
        bIm[1] = c8 * (bIm[1] - re);
        re = bRe[2];
        bRe[2] = bIm[2];
        bIm[2] = -re;
        re = bRe[3];
        bRe[3] = c8 * (bIm[3] - re);
        bIm[3] = -c8 * (re + bIm[3]);
        for (int k = 0; k < 4; ++k) {
            ws.zRe[k] = aRe[k] + bRe[k];
            ws.zIm[k] = aIm[k] + bIm[k];
            ws.zRe[k + 4] = aRe[k] - bRe[k];
            ws.zIm[k + 4] = aIm[k] - bIm[k];
        }
    }

    // 2 x 5 by index mapping (the two factors are coprime), so no twiddles.
    static void fftRadix10Butterfly(FftWorkState& ws)
    {
        static constexpr int kA[5] = {0, 2, 4, 6, 8};
        static constexpr int kB[5] = {5, 7, 9, 1, 3};
        // Where a[k] + b[k] and a[k] - b[k] go.
        static constexpr int kSum[5] = {0, 6, 2, 8, 4};
        static constexpr int kDiff[5] = {5, 1, 7, 3, 9};
        double aRe[5], aIm[5], bRe[5], bIm[5];
        for (int k = 0; k < 5; ++k) {
            aRe[k] = ws.zRe[kA[k]];
            aIm[k] = ws.zIm[kA[k]];
            bRe[k] = ws.zRe[kB[k]];
            bIm[k] = ws.zIm[kB[k]];
        }
        fftRadix5Butterfly(aRe, aIm);
        fftRadix5Butterfly(bRe, bIm);
        for (int k = 0; k < 5; ++k) {
            ws.zRe[kSum[k]] = aRe[k] + bRe[k];
            ws.zIm[kSum[k]] = aIm[k] + bIm[k];
            ws.zRe[kDiff[k]] = aRe[k] - bRe[k];
            ws.zIm[kDiff[k]] = aIm[k] - bIm[k];
        }
    }

    // Any odd radix (7 .. 37; 1 leaves z unchanged), pairing z[j] with z[r - j].
    static void fftOddRadixButterfly(FftWorkState& ws, int r)
    {
        double* re = ws.zRe;
        double* im = ws.zIm;
        const int h = (r + 1) / 2;
        for (int j = 1; j < h; ++j) {
            ws.mirrorSumRe[j] = re[j] + re[r - j];
            ws.mirrorDiffIm[j] = im[j] - im[r - j];
            ws.mirrorDiffRe[j] = re[j] - re[r - j];
            ws.mirrorSumIm[j] = im[j] + im[r - j];
        }
        for (int j = 1; j < h; ++j) {
            re[j] = re[r - j] = re[0];
            im[j] = im[r - j] = im[0];
            int k = j;
            for (int u = 1; u < h; ++u) {
                double a = ws.rotRe[k] * ws.mirrorSumRe[u];
                double b = ws.rotIm[k] * ws.mirrorDiffIm[u];
                double c = ws.rotRe[k] * ws.mirrorSumIm[u];
                double d = ws.rotIm[k] * ws.mirrorDiffRe[u];
                re[r - j] += a + b;
                im[r - j] += c - d;
                re[j] += a - b;
                im[j] += c + d;
                k += j;
                if (k >= r)
                    k -= r;
            }
        }
        for (int j = 1; j < h; ++j) {
            re[0] += ws.mirrorSumRe[j];
            im[0] += ws.mirrorSumIm[j];
        }
    }

    static void butterfly(FftWorkState& ws, int r)
    {
        switch (r) {
        case 2: fftRadix2Butterfly(ws); break;
        case 3: fftRadix3Butterfly(ws); break;
        case 4: fftRadix4Butterfly(ws.zRe, ws.zIm); break;
        case 5: fftRadix5Butterfly(ws.zRe, ws.zIm); break;
        case 8: fftRadix8Butterfly(ws); break;
        case 10: fftRadix10Butterfly(ws); break;
        default: fftOddRadixButterfly(ws, r); break;
        }
    }

    // One in-place stage: s = length already combined, r = radix, m = groups.
    static void fftStagePass(FftWorkState& ws, int s, int r, int m, double* yRe, double* yIm)
    {
        fftSetupRotations(ws, r);
        const int span = s * r;
        ws.stageAngle = (ws.pi + ws.pi) / span;
        double c, d;
        cosSin(ws.stageAngle, c, d);
        d = -d;
        ws.runTwRe = 1.0;
        ws.runTwIm = 0.0;
        for (int q = 0; q < s; ++q) {
            if (s > 1) {
                ws.twRe[0] = 1.0;
                ws.twIm[0] = 0.0;
                ws.twRe[1] = ws.runTwRe;
                ws.twIm[1] = ws.runTwIm;
                for (int b = 2; b < r; ++b) {
                    ws.twRe[b] = ws.runTwRe * ws.twRe[b - 1] - ws.runTwIm * ws.twIm[b - 1];
                    ws.twIm[b] = ws.runTwIm * ws.twRe[b - 1] + ws.runTwRe * ws.twIm[b - 1];
                }
                // Column q + 1 uses e^(-i (q + 1) stageAngle): rotate, do not recompute.
                double wRe = ws.runTwRe;
                ws.runTwRe = c * wRe - d * ws.runTwIm;
                ws.runTwIm = d * wRe + c * ws.runTwIm;
            }
            const bool twiddle = s > 1 && q > 0;
            for (int g = 0; g < m; ++g) {
                const int p = q + g * span;
                if (twiddle) {
                    ws.zRe[0] = yRe[p];
                    ws.zIm[0] = yIm[p];
                    for (int b = 1; b < r; ++b) {
                        const int idx = p + b * s;
                        ws.zRe[b] = ws.twRe[b] * yRe[idx] - ws.twIm[b] * yIm[idx];
                        ws.zIm[b] = ws.twRe[b] * yIm[idx] + ws.twIm[b] * yRe[idx];
                    }
                } else {
                    for (int b = 0; b < r; ++b) {
                        ws.zRe[b] = yRe[p + b * s];
                        ws.zIm[b] = yIm[p + b * s];
                    }
                }
                butterfly(ws, r);
                for (int b = 0; b < r; ++b) {
                    yRe[p + b * s] = ws.zRe[b];
                    yIm[p + b * s] = ws.zIm[b];
                }
            }
        }
    }

    static bool transform(int n, const double* inReal, const double* inImag, double* outReal,
                          double* outImag)
    {
        FftWorkState ws;
        ws.pi = std::atan(1.0) * 4.0;
        FftStages st;
        if (!fftBuildStageTables(n, st))
            return false;
        fftReorderInput(n, st, inReal, inImag, outReal, outImag);
        for (int i = 1; i <= st.stageCount; ++i)
            fftStagePass(ws, st.doneSpan[i], st.radix[i], st.restSpan[i], outReal, outImag);
        return true;
    }
};

}  // namespace
}  // namespace bench
