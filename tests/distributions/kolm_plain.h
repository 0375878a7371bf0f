// The matrix-power method for P(D_n < d) written plainly, with the textbook
// i-j-k matrix product: the yardstick for the library's Kolm, which must
// agree with it to the last bit (tests) and beat it on time (benchmark).
#ifndef SIMINPUT_TESTS_KOLM_PLAIN_H
#define SIMINPUT_TESTS_KOLM_PLAIN_H

#include <cmath>
#include <vector>

namespace plain {

// Row-major m-by-m product C = A·B. C must be a separate buffer from A and B, because each entry
// is written while other entries are still being read; mPower squares into a scratch vector for
// this reason.
inline void mMultiply(const double* A, const double* B, double* C, int m) {
    for (int i = 0; i < m; i++) {
        for (int j = 0; j < m; j++) {
            double s = 0.0;
            for (int k = 0; k < m; k++) s += A[i * m + k] * B[k * m + j];
            C[i * m + j] = s;
        }
    }
}

// Repeated squaring: the true power A^n equals V·10^eV, and n must be at least 1. For n = 5 the
// recursion gives A, then A², then B = A⁴, then V = A·B.
inline void mPower(const double* A, int eA, double* V, int* eV, int m, int n) {
    if (n == 1) {
        for (int i = 0; i < m * m; i++) V[i] = A[i];
        *eV = eA;
        return;
    }
    mPower(A, eA, V, eV, m, n / 2);
    std::vector<double> B(static_cast<size_t>(m) * m);
    mMultiply(V, V, B.data(), m);
    int eB = 2 * (*eV);
    if (n % 2 == 0) {
        for (int i = 0; i < m * m; i++) V[i] = B[i];
        *eV = eB;
    } else {
        mMultiply(A, B.data(), V, m);
        *eV = eA + eB;
    }
    // Rescaling by 1e-140 whenever the centre entry passes 1e140 keeps the later squarings from
    // overflowing.
    if (V[(m / 2) * m + (m / 2)] > 1e140) {
        for (int i = 0; i < m * m; i++) V[i] = V[i] * 1e-140;
        *eV += 140;
    }
}

inline double K(int n, double d) {
    double s = d * d * n;
    // For large s = n·d² a closed-form tail approximation replaces the matrix power.
    if (s > 7.24 || (s > 3.76 && n > 99)) return 1 - 2 * std::exp(-(2.000071 + .331 / std::sqrt(n) + 1.409 / n) * s);
    int k = static_cast<int>(n * d) + 1;
    int m = 2 * k - 1;
    // With n = 10 and d = 0.25: n·d = 2.5, so k = 3, m = 5 and h = 0.5.
    double h = k - n * d;
    std::vector<double> H(static_cast<size_t>(m) * m), Q(static_cast<size_t>(m) * m);
    for (int i = 0; i < m; i++)
        for (int j = 0; j < m; j++) H[i * m + j] = i - j + 1 < 0 ? 0 : 1;
    for (int i = 0; i < m; i++) {
        H[i * m] -= std::pow(h, i + 1);
        H[(m - 1) * m + i] -= std::pow(h, (m - i));
    }
    H[(m - 1) * m] += (2 * h - 1 > 0 ? std::pow(2 * h - 1, m) : 0);
    // Each entry on or below the superdiagonal is divided by (i − j + 1)!.
    for (int i = 0; i < m; i++)
        for (int j = 0; j < m; j++)
            if (i - j + 1 > 0)
                for (int g = 1; g <= i - j + 1; g++) H[i * m + j] /= g;
    int eQ;
    mPower(H.data(), 0, Q.data(), &eQ, m, n);
    s = Q[(k - 1) * m + k - 1];
    // The loop multiplies by n!/n^n one factor at a time and lifts s by 1e140 before it can
    // underflow.
    for (int i = 1; i <= n; i++) {
        s = s * i / n;
        if (s < 1e-140) {
            s *= 1e140;
            eQ -= 140;
        }
    }
    s *= std::pow(10., eQ);
    if (s > 1) return 1;
    if (s < 0) return 0;
    return s;
}

}  // namespace plain

#endif
