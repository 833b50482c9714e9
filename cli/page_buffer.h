// A byte buffer that starts on a page boundary, for the blocks read and written: the kernel
// copies into and out of a page-aligned buffer much faster than into one a few bytes off.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace itfcode {

class PageBuffer {
  public:
    static constexpr std::size_t kPageBytes = 4096;

    explicit PageBuffer(std::size_t size) : bytes_(Allocate(size)), size_(size) {}

    char* data() { return bytes_.get(); }
    const char* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    char& operator[](std::size_t i) { return bytes_[i]; }

    // A buffer of `size` bytes; what it held is gone.
    void Reallocate(std::size_t size) {
        bytes_ = Allocate(size);
        size_ = size;
    }

  private:
    struct Free {
        void operator()(char* p) const { ::operator delete[](p, std::align_val_t{kPageBytes}); }
    };
    static std::unique_ptr<char[], Free> Allocate(std::size_t size) {
        return std::unique_ptr<char[], Free>(static_cast<char*>(
            ::operator new[](size > 0 ? size : 1, std::align_val_t{kPageBytes})));
    }

    std::unique_ptr<char[], Free> bytes_;
    std::size_t size_;
};

}  // namespace itfcode
