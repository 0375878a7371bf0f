// The library's own owning array and the five one-line numeric helpers that
// the solvers and several fits share.  The array is deliberately plain: a
// 32-bit count, heap storage, deep copies and no bounds check.
#ifndef SIMINPUT_LIB_OWNEDARRAY_H
#define SIMINPUT_LIB_OWNEDARRAY_H

#include <cmath>
#include <cstdint>

namespace siminput {

template <class T>
class OwnedArray {
public:
    OwnedArray() : count(0), storage(nullptr) {}

    explicit OwnedArray(int32_t n) : count(n), storage(allocate(n)) {}

    OwnedArray(int32_t n, const T& fill) : count(n), storage(allocate(n)) {
        for (int32_t i = 0; i < count; ++i) storage[i] = fill;
    }

    OwnedArray(const OwnedArray& other) : count(other.count), storage(allocate(other.count)) {
        copyFrom(other);
    }

    OwnedArray(OwnedArray&& other) noexcept : count(other.count), storage(other.storage) {
        other.count = 0;
        other.storage = nullptr;
    }

    OwnedArray& operator=(const OwnedArray& other) {
        if (this == &other) return *this;
        if (count != other.count) {
            T* fresh = allocate(other.count);
            delete[] storage;
            storage = fresh;
            count = other.count;
        }
        copyFrom(other);
        return *this;
    }

    OwnedArray& operator=(OwnedArray&& other) noexcept {
        if (this == &other) return *this;
        delete[] storage;
        count = other.count;
        storage = other.storage;
        other.count = 0;
        other.storage = nullptr;
        return *this;
    }

    ~OwnedArray() { delete[] storage; }

    // Contents are not kept when the count changes.
    void resize(int32_t n) {
        if (n == count) return;
        T* fresh = allocate(n);
        delete[] storage;
        storage = fresh;
        count = n;
    }

    T& operator[](int32_t i) { return storage[i]; }
    const T& operator[](int32_t i) const { return storage[i]; }

    int32_t size() const { return count; }
    T* data() { return storage; }
    const T* data() const { return storage; }

private:
    static T* allocate(int32_t n) { return n > 0 ? new T[static_cast<size_t>(n)] : nullptr; }

    void copyFrom(const OwnedArray& other) {
        for (int32_t i = 0; i < other.count; ++i) storage[i] = other.storage[i];
    }

    int32_t count;
    T* storage;
};

// The larger and the smaller of two values; the first when they are equal.
inline double Max(double a, double b) { return b > a ? b : a; }
inline double Min(double a, double b) { return b < a ? b : a; }

// |a| with the sign of b; b = 0 counts as positive.
inline double Sign(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

inline double Sqr(double a) { return a * a; }

inline void Swap(double& a, double& b) {
    double t = a;
    a = b;
    b = t;
}

}  // namespace siminput

#endif
