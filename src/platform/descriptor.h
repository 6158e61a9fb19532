#pragma once

#include <string_view>
#include <utility>

namespace nolta::platform {

/// Owns a file descriptor. For the sources of this folder only.
class Descriptor {
public:
    explicit Descriptor(int number = -1) : number_(number) {}
    Descriptor(Descriptor&& other) noexcept : number_(std::exchange(other.number_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(number_, other.number_);
        return *this;
    }
    ~Descriptor();

    explicit operator bool() const { return number_ >= 0; }
    int get() const { return number_; }

    /// False, with `errno` set, unless every byte was written.
    bool writeAll(std::string_view bytes) const;

private:
    int number_;
};

}  // namespace nolta::platform
