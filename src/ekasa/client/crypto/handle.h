#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace nolta::OpenSSL {

template <auto free>
struct FreeWith {
    template <typename T>
    void operator()(T* object) const
    {
        free(object);
    }
};

/// An OpenSSL object together with the function that frees it.
template <typename T, auto free>
using Handle = std::unique_ptr<T, FreeWith<free>>;

/// A byte string as OpenSSL wants to see it.
inline const unsigned char* bytesOf(std::string_view bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

inline unsigned char* bufferOf(std::string& bytes)
{
    return reinterpret_cast<unsigned char*>(bytes.data());
}

}  // namespace nolta::OpenSSL
