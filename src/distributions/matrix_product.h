// The square matrix product behind the exact Kolmogorov-Smirnov distribution.
// Every element is summed in increasing k, C[i][j] = ((A[i][0] B[0][j] +
// A[i][1] B[1][j]) + ...), exactly as the textbook triple loop sums it; only
// the loop order, the blocking of i and j and the vectorisation across j
// differ, so the result agrees with that loop to the last bit.
#ifndef SIMINPUT_DISTRIBUTIONS_MATRIX_PRODUCT_H
#define SIMINPUT_DISTRIBUTIONS_MATRIX_PRODUCT_H

#include <cstdint>

namespace siminput {

// Doubles of scratch that a product of m x m matrices needs.
constexpr int64_t productScratchSize(int64_t m) { return 8 * m; }

// C = A B for m x m matrices stored row by row; C must not overlap A or B.
// Uses 256-bit vectors where the processor has them.
void MatMul(const double* A, const double* B, double* C, int64_t m, double* scratch);

// The same product with the 128-bit vectors every x86-64 processor has.
void MatMulBaseline(const double* A, const double* B, double* C, int64_t m, double* scratch);

}  // namespace siminput

#endif
