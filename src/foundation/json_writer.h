#pragma once

#include <concepts>
#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace nolta::Json {

/// The text as a JSON string. NULs are dropped; bytes above 127 are left as they are.
std::string quote(std::string_view text);

/// A JSON object whose text is fixed to the byte, so that it can be signed: compact, and in the order of the names.
/// A value is copied when it is added, and replaces an earlier one of that name.
class Object {
public:
    /// The text "null" is written as null.
    Object& add(const std::string& name, std::string_view text);

    Object& add(const std::string& name, char character);

    /// A time before 2021, such as a zeroed one, is written as null.
    Object& add(const std::string& name, const std::tm& time);

    Object& add(const std::string& name, const Object& object);
    Object& add(const std::string& name, const std::vector<Object>& objects);

    template <std::integral Number>
    Object& add(const std::string& name, Number number)
    {
        if constexpr (std::same_as<Number, bool>)
            return set(name, number ? "true" : "false");
        else
            return set(name, std::to_string(number));
    }

    /// Amounts are added as formatted texts.
    Object& add(const std::string& name, double) = delete;

    std::string toString() const;

private:
    Object& set(const std::string& name, std::string json);

    std::map<std::string, std::string> members_;
};

}  // namespace nolta::Json
