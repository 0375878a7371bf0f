// Blocked square matrix product with the textbook summation order.  The
// columns of B are copied a strip at a time into contiguous scratch; a block
// of four rows of C and one strip of columns is held in vector registers
// while k runs over the shared dimension.
#include "distributions/matrix_product.h"

#include <cstring>

namespace siminput {

namespace {

// Vectors of two and four doubles; the arithmetic is element by element with
// the same rounding as scalar code (no contraction into fused operations).
typedef double Pair __attribute__((vector_size(16)));
typedef double Quad __attribute__((vector_size(32)));

// Everything below is inlined into each caller, so the 256-bit caller
// compiles it for its own instruction set.  A scalar times a vector
// multiplies every lane by that scalar.
//
// C[0 .. 3][0 .. 2 lanes) of a block, from four rows of A (row stride m) and
// a packed strip of B (k-th row at strip + k * 2 lanes).
template <class V>
inline __attribute__((always_inline)) void blockKernel(const double* a0, const double* strip, double* c, int64_t m) {
    constexpr int lanes = sizeof(V) / sizeof(double);
    constexpr int width = 2 * lanes;
    const double* a1 = a0 + m;
    const double* a2 = a1 + m;
    const double* a3 = a2 + m;
    V c00 = {}, c01 = {}, c10 = {}, c11 = {}, c20 = {}, c21 = {}, c30 = {}, c31 = {};
    const double* b = strip;
    for (int64_t k = 0; k < m; ++k, b += width) {
        V b0, b1;
        std::memcpy(&b0, b, sizeof b0);
        std::memcpy(&b1, b + lanes, sizeof b1);
        c00 += a0[k] * b0;
        c01 += a0[k] * b1;
        c10 += a1[k] * b0;
        c11 += a1[k] * b1;
        c20 += a2[k] * b0;
        c21 += a2[k] * b1;
        c30 += a3[k] * b0;
        c31 += a3[k] * b1;
    }
    const V* sums[4][2] = {{&c00, &c01}, {&c10, &c11}, {&c20, &c21}, {&c30, &c31}};
    for (int r = 0; r < 4; ++r) {
        std::memcpy(c + r * m, sums[r][0], sizeof(V));
        std::memcpy(c + r * m + lanes, sums[r][1], sizeof(V));
    }
}

inline __attribute__((always_inline)) double dotProduct(const double* A, const double* B, int64_t m, int64_t i, int64_t j) {
    double sum = 0.0;
    for (int64_t k = 0; k < m; ++k) sum += A[i * m + k] * B[k * m + j];
    return sum;
}

template <class V>
inline __attribute__((always_inline)) void blockedProduct(const double* A, const double* B, double* C, int64_t m, double* strip) {
    constexpr int64_t width = 2 * sizeof(V) / sizeof(double);
    const int64_t rows = m - m % 4;
    const int64_t columns = m - m % width;
    for (int64_t j0 = 0; j0 < columns; j0 += width) {
        for (int64_t k = 0; k < m; ++k) std::memcpy(strip + k * width, B + k * m + j0, width * sizeof(double));
        for (int64_t i0 = 0; i0 < rows; i0 += 4) blockKernel<V>(A + i0 * m, strip, C + i0 * m + j0, m);
    }
    // The last rows and columns that do not fill a block.
    for (int64_t i = 0; i < m; ++i) {
        for (int64_t j = columns; j < m; ++j) C[i * m + j] = dotProduct(A, B, m, i, j);
    }
    for (int64_t i = rows; i < m; ++i) {
        for (int64_t j = 0; j < columns; ++j) C[i * m + j] = dotProduct(A, B, m, i, j);
    }
}

__attribute__((target("avx2"))) void productAvx2(const double* A, const double* B, double* C, int64_t m,
                                                 double* strip) {
    blockedProduct<Quad>(A, B, C, m, strip);
}

bool hasAvx2() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

}  // namespace

void MatMulBaseline(const double* A, const double* B, double* C, int64_t m, double* scratch) {
    blockedProduct<Pair>(A, B, C, m, scratch);
}

void MatMul(const double* A, const double* B, double* C, int64_t m, double* scratch) {
    if (hasAvx2()) {
        productAvx2(A, B, C, m, scratch);
    } else {
        MatMulBaseline(A, B, C, m, scratch);
    }
}

}  // namespace siminput
