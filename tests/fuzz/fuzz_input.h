// Turns a fuzzer's bytes into the arguments of one export call: which export,
// the counts, and every argument's value.  Arrays are heap blocks of exactly
// the size the export documents, so AddressSanitizer reports a single cell
// read or written beyond them.  Once the bytes run out every further value is
// 0, so every input, however short, makes one complete call.
#ifndef SIMINPUT_TESTS_FUZZ_FUZZ_INPUT_H
#define SIMINPUT_TESTS_FUZZ_FUZZ_INPUT_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "siminput.h"

namespace siminput::fuzz {

// An invariant the export's documentation promises; a broken one ends the
// run as a crash, so the fuzzer keeps the input.
inline void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

// A heap array of exactly `count` cells (none for count <= 0).
template <class T>
class ExactArray {
public:
    explicit ExactArray(int32_t count) : count_(count > 0 ? count : 0), cells_(new T[count_ > 0 ? count_ : 0]) {}
    T* data() { return count_ > 0 ? cells_.get() : nullptr; }
    T& operator[](int32_t i) { return cells_[i]; }
    int32_t size() const { return count_; }

private:
    int32_t count_;
    std::unique_ptr<T[]> cells_;
};

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }

    // One of `choices` alternatives.
    int choose(int choices) { return byte() % choices; }

    bool flag() { return (byte() & 1) != 0; }

    // The raw bytes of a 32-bit integer.
    int32_t rawInt() {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(byte()) << (8 * i);
        int32_t value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // An integer in [lo, hi]: mostly a small one, sometimes either end.
    int32_t count(int32_t lo, int32_t hi) {
        const uint8_t tag = byte();
        if (tag == 255) return hi;
        if (tag == 254) return lo;
        const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(hi) - lo) + 1u;
        const uint32_t pick = tag < 128 ? tag : (static_cast<uint32_t>(tag) << 8 | byte());
        return static_cast<int32_t>(lo + static_cast<int64_t>(pick % span));
    }

    // A double: the raw bits of eight bytes, an ordinary value (a small
    // integer over a power of two, or a fraction in [0, 1)), or one of the
    // values a careless caller sends.
    double real() {
        static constexpr double kSpecial[] = {0.0,
                                              -0.0,
                                              1.0,
                                              -1.0,
                                              0.5,
                                              std::numeric_limits<double>::quiet_NaN(),
                                              std::numeric_limits<double>::infinity(),
                                              -std::numeric_limits<double>::infinity(),
                                              std::numeric_limits<double>::denorm_min(),
                                              std::numeric_limits<double>::min(),
                                              std::numeric_limits<double>::max(),
                                              -std::numeric_limits<double>::max(),
                                              std::numeric_limits<double>::epsilon(),
                                              1e-300,
                                              1e300,
                                              1e-7};
        const uint8_t tag = byte() % 16;
        if (tag < 4) {
            uint64_t bits = 0;
            for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(byte()) << (8 * i);
            double value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        if (tag < 6) return kSpecial[byte() % (sizeof kSpecial / sizeof kSpecial[0])];
        const uint8_t low = byte();
        const uint16_t word = static_cast<uint16_t>(low | byte() << 8);
        if (tag < 11) return static_cast<int16_t>(word) / static_cast<double>(1 << (tag - 5) * 2);
        return word / 65536.0;
    }

    // `count` doubles from real() (cells offset ... offset + count - 1 of an
    // array of offset + count cells), sorted ascending when the input asks,
    // as the exports that expect a sorted sample want.
    ExactArray<double> reals(int32_t count, int32_t offset = 0) {
        ExactArray<double> values(offset + (count > 0 ? count : 0));
        for (int32_t i = 0; i < values.size(); ++i) values[i] = real();
        if (flag() && count > 1) std::sort(values.data() + offset, values.data() + offset + count);
        return values;
    }

    ExactArray<int32_t> ints(int32_t count, int32_t lo, int32_t hi) {
        ExactArray<int32_t> values(count);
        for (int32_t i = 0; i < values.size(); ++i) values[i] = this->count(lo, hi);
        return values;
    }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// The shape of every call over one sample: n (up to 64; 0 and negative
// counts too), the sample, and six cells for the other arguments.
struct SampleCall {
    explicit SampleCall(FuzzInput& in) : n(in.count(-2, 64)), x(in.reals(n)) {
        for (double& value : cell) value = in.real();
    }
    int32_t n;
    ExactArray<double> x;
    double cell[6];
};

// A fit's result: a documented code (-5 - k after k of at most 2000
// iterations is the lowest), or the code of a raised error.
inline bool isFitResult(int32_t code) { return code >= -2005 || code == SIMINPUT_RAISED_ERROR; }

// A probability that a distribution function returns: NaN or in [0, 1],
// give or take the rounding of the series and fractions behind it: the
// incomplete beta function's prefactor carries about 4 (a + b) units of it
// for shapes up to 3000 (BetaAc(4.4e-305, 9.4e-97, 2704) is 1 + 1.5e-12).
inline bool isProbabilityOrNaN(double p) { return std::isnan(p) || (p >= -1e-11 && p <= 1.0 + 1e-11); }

}  // namespace siminput::fuzz

// The libFuzzer entry point of one family's file; the regression tests
// include the same files with SIMINPUT_FUZZ_NO_ENTRY defined and call the
// family's run function themselves.
#ifdef SIMINPUT_FUZZ_NO_ENTRY
#define SIMINPUT_FUZZ_ENTRY(run)
#else
#define SIMINPUT_FUZZ_ENTRY(run)                                                      \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { \
        run(data, size);                                                          \
        return 0;                                                                 \
    }
#endif

#endif
