// Goodness of fit: the Kolmogorov-Smirnov statistic and its exact null
// distribution by the matrix-power method of Marsaglia, Tsang and Wang (2003),
// the Anderson-Darling null distribution of Marsaglia and Marsaglia (2004) and
// the Cramer-von Mises statistic.
#include "distributions/goodness_of_fit.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "NumericLimits.h"
#include "OwnedArray.h"
#include "distributions/matrix_product.h"
#include "core/boundary.h"

namespace siminput {

double kolSmir(const int32_t& n, const double* F) {
    if (n <= 0) return kNaN;
    const double nd = n;
    double D = std::fabs(F[0]);
    for (int32_t j = 0; j + 1 < n; ++j) {
        // The empirical distribution function is (j + 1)/n between points j and j + 1.
        const double step = (j + 1) / nd;
        D = Max(Max(D, std::fabs(step - F[j])), std::fabs(step - F[j + 1]));
    }
    return Max(D, std::fabs(1.0 - F[n - 1]));
}

namespace {

using Block = std::unique_ptr<double[]>;

Block newBlock(int64_t count) { return Block(new (std::nothrow) double[static_cast<size_t>(count)]); }

// V 10^eV = A^p 10^(p eA), V a block of m x m the caller owns, with the
// product's scratch.  The power is rescaled by 1e-140 whenever its centre
// element exceeds 1e140.  False when a working block cannot be allocated.
bool MatPow(const double* A, int64_t eA, int64_t m, int64_t p, double* V, int64_t& eV, double* scratch) {
    const size_t bytes = static_cast<size_t>(m * m) * sizeof(double);
    if (p == 1) {
        std::memcpy(V, A, bytes);
        eV = eA;
        return true;
    }
    if (!MatPow(A, eA, m, p / 2, V, eV, scratch)) return false;
    Block B = newBlock(m * m);
    if (!B) return false;
    MatMul(V, V, B.get(), m, scratch);
    const int64_t eB = 2 * eV;
    if (p % 2 == 0) {
        std::memcpy(V, B.get(), bytes);
        eV = eB;
    } else {
        MatMul(A, B.get(), V, m, scratch);
        eV = eA + eB;
    }
    if (V[(m / 2) * m + m / 2] > 1e140) {
        for (int64_t i = 0; i < m * m; ++i) V[i] = V[i] * 1e-140;
        eV = eV + 140;
    }
    return true;
}

}  // namespace

double kolm(const double& d, const int32_t& n) {
    if (d <= 0.0 || n <= 0) return 0.0;
    if (std::isnan(d)) return kNaN;  // would leave the matrix size undefined
    const double nd = n;
    double s = d * d * nd;
    if (s > 7.24 || (s > 3.76 && n > 99)) {
        return 1.0 - 2.0 * std::exp(-(2.000071 + 0.331 / std::sqrt(nd) + 1.409 / nd) * s);
    }
    const int64_t k = static_cast<int64_t>(nd * d) + 1;
    const int64_t m = 2 * k - 1;
    const double h = k - nd * d;

    Block H = newBlock(m * m);
    Block Q = newBlock(m * m);
    Block scratch = newBlock(productScratchSize(m));
    if (!H || !Q || !scratch) return kNaN;
    double* Hm = H.get();
    for (int64_t i = 0; i < m; ++i) {
        for (int64_t j = 0; j < m; ++j) Hm[i * m + j] = i - j + 1 >= 0 ? 1.0 : 0.0;
    }
    for (int64_t i = 0; i < m; ++i) {
        Hm[i * m] -= std::pow(h, static_cast<double>(i + 1));
        Hm[(m - 1) * m + i] -= std::pow(h, static_cast<double>(m - i));
    }
    if (2.0 * h - 1.0 > 0.0) Hm[(m - 1) * m] += std::pow(2.0 * h - 1.0, static_cast<double>(m));
    // Every H[i][j] with i - j + 1 > 0 is divided successively by 1, 2, ...,
    // i - j + 1.  Taking the divisors in the outer loop gives each element the
    // same divisions in the same order while the divisions of one pass do not
    // wait for each other; dividing by 1 changes nothing.
    for (int64_t g = 2; g <= m; ++g) {
        const double divisor = static_cast<double>(g);
        for (int64_t i = g - 1; i < m; ++i) {
            double* row = Hm + i * m;
            for (int64_t j = 0; j <= i + 1 - g; ++j) row[j] = row[j] / divisor;
        }
    }

    int64_t eQ = 0;
    if (!MatPow(Hm, 0, m, n, Q.get(), eQ, scratch.get())) return kNaN;
    s = Q[(k - 1) * m + (k - 1)];
    for (int64_t i = 1; i <= n; ++i) {  // 64 bits: n may be the largest int32_t
        s = s * i / nd;
        if (s < 1e-140) {
            s = s * 1e140;
            eQ = eQ - 140;
        }
    }
    s = s * std::pow(10.0, static_cast<double>(eQ));
    if (s > 1.0) return 1.0;
    if (s < 0.0) return 0.0;
    return s;
}

double AndDarLim(const double& z) {
    if (z < 2.0) {
        return std::exp(-1.2337141 / z) / std::sqrt(z) *
               (2.00012 + (0.247105 - (0.0649821 - (0.0347962 - (0.011672 - 0.00168691 * z) * z) * z) * z) * z);
    }
    return std::exp(-std::exp(1.0776 - (2.30695 - (0.43424 - (0.082433 - (0.008056 - 0.0003146 * z) * z) * z) * z) * z));
}

double AndDarCorr(const int32_t& n, const double& x) {
    const double nd = n;
    if (x > 0.8) {
        return (-130.2137 + (745.2337 - (1705.091 - (1950.646 - (1116.36 - 255.7844 * x) * x) * x) * x) * x) / nd;
    }
    const double c = 0.01265 + 0.1757 / nd;
    if (x < c) {
        const double t = x / c;
        const double v = std::sqrt(t) * (1.0 - t) * (49.0 * t - 102.0);
        return v * (0.0037 / (nd * nd) + 0.00078 / nd + 0.00006) / nd;
    }
    const double t = (x - c) / (0.8 - c);
    const double v = -0.00022633 + (6.54034 - (14.6538 - (14.458 - (8.259 - 1.91864 * t) * t) * t) * t) * t;
    return v * (0.04213 + 0.01365 / nd) / nd;
}

double andDarAc(const int32_t& n, const double& z) {
    if (n <= 0) return kNaN;
    if (z <= 0.0) return 0.0;  // the statistic is positive
    const double x = AndDarLim(z);
    return x + AndDarCorr(n, x);
}

double cramerVonMises(const int32_t& n, const double* F) {
    if (n <= 0) return kNaN;
    const double nd = n;
    double S = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double gap = (i + 1) - 0.5 - nd * F[i];
        S = S + gap * gap;
    }
    return S / (nd * nd) + 1.0 / (12.0 * nd);
}

}  // namespace siminput

SIMINPUT_EXPORT double KolSmir(const int32_t* n, const double* /*unused*/, const double* F) {
    return siminput::guarded([&] {
        const int32_t N = *n;
        return siminput::kolSmir(N, F);
    });
}

SIMINPUT_EXPORT double Kolm(const double* d, const int32_t* n) {
    return siminput::guarded([&] {
        const int32_t N = *n;
        return siminput::kolm(*d, N);
    });
}

SIMINPUT_EXPORT double AndDarAc(const int32_t* n, const double* z) {
    return siminput::guarded([&] {
        const int32_t N = *n;
        return siminput::andDarAc(N, *z);
    });
}

SIMINPUT_EXPORT double CM(const int32_t* n, const double* F) {
    return siminput::guarded([&] {
        const int32_t N = *n;
        return siminput::cramerVonMises(N, F);
    });
}
