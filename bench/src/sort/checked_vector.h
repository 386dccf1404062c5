// A fixed-size array whose every element access tests its index. The sort tests
// measure the sorts together with these tests, so they must stay in the code the
// compiler emits, also inside the inner loops.
#pragma once

#include <cstdint>
#include <type_traits>

namespace bench {

// Thrown by value when an index lies outside its vector. Correct sorts never raise it.
class ArrayIndexOutOfBounds {};

#ifdef BENCH_COUNT_ELEMENT_ACCESSES
// Built only into tests that compile the sorts themselves: every element access of
// this thread, a read and a write each counting one. The engine never defines it.
inline thread_local long elementAccesses = 0;
// When not negative, the access that would pass this count throws
// ArrayIndexOutOfBounds instead: a test stops a sort test at a point of its choice.
inline thread_local long elementAccessLimit = -1;
#endif

template <typename T>
class CheckedVector {
public:
    // Integer storage is left uninitialised (every test fills it before use);
    // pointer elements start as null. A negative size gives an empty vector.
    explicit CheckedVector(int size)
        : size_(size < 0 ? 0 : size)
        , data_(std::is_pointer_v<T> ? new T[size_]() : new T[size_])
    {}
    ~CheckedVector() { delete[] data_; }
    CheckedVector(const CheckedVector&) = delete;
    CheckedVector& operator=(const CheckedVector&) = delete;

    int size() const { return size_; }

    T& operator[](int i)
    {
        // The empty asm hides the index's value from the optimiser, so a test it
        // could prove redundant (a loop bound, a guarded j - 1) is still emitted.
        asm("" : "+r"(i));
        if (i < 0 || i >= size_)
            throw ArrayIndexOutOfBounds();
#ifdef BENCH_COUNT_ELEMENT_ACCESSES
        if (elementAccessLimit >= 0 && elementAccesses >= elementAccessLimit)
            throw ArrayIndexOutOfBounds();
        ++elementAccesses;
#endif
        return data_[i];
    }

private:
    int size_;
    T* data_;
};

using UIntVector = CheckedVector<uint32_t>;
using PointerVector = CheckedVector<uint32_t*>;

}  // namespace bench
