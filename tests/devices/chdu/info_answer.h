#pragma once

#include <string>
#include <string_view>

namespace nolta::test {

/// The long form of a CHDU's answer to 'R' "IA", last processed on 5 March 2024.
inline std::string infoAnswer(std::string_view lastReceipt = "240305000017", std::string_view errorReceipt = "")
{
    using namespace std::string_literals;
    const auto field = [](std::string_view text, std::size_t size) {
        return std::string(text).append(size - text.size(), '\0');
    };
    return "0\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\xFA"s + "\0\0\0\1\0\0\0\0"s +
           "\0\0\0\0\0\0\xFF\x01"s + field("1.0.0", 6) + field("CHDU3100", 12) + field(lastReceipt, 12) + "20240305" +
           field(errorReceipt, 22) + "\0\0\1\2"s + field("2.1", 16);
}

}  // namespace nolta::test
