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
// compiles it for its own instruction set.
template <class V>
inline __attribute__((always_inline)) V load(const double* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class V>
inline __attribute__((always_inline)) void store(double* p, const V& v) {
    std::memcpy(p, &v, sizeof v);
}

template <class V>
inline __attribute__((always_inline)) V broadcast(double x) {
    V v;
    for (size_t i = 0; i < sizeof(V) / sizeof(double); ++i) v[i] = x;
    return v;
}

// C[0 .. 3][0 .. 2 width) of a block, from four rows of A (row stride m) and
// a packed strip of B (k-th row at strip + k * 2 width).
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
        const V b0 = load<V>(b);
        const V b1 = load<V>(b + lanes);
        V a = broadcast<V>(a0[k]);
        c00 += a * b0;
        c01 += a * b1;
        a = broadcast<V>(a1[k]);
        c10 += a * b0;
        c11 += a * b1;
        a = broadcast<V>(a2[k]);
        c20 += a * b0;
        c21 += a * b1;
        a = broadcast<V>(a3[k]);
        c30 += a * b0;
        c31 += a * b1;
    }
    store(c, c00);
    store(c + lanes, c01);
    store(c + m, c10);
    store(c + m + lanes, c11);
    store(c + 2 * m, c20);
    store(c + 2 * m + lanes, c21);
    store(c + 3 * m, c30);
    store(c + 3 * m + lanes, c31);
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
