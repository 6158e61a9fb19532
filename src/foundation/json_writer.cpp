#include "foundation/json_writer.h"

#include <fmt/format.h>

#include "foundation/date_time.h"

namespace nolta::Json {
namespace {

constexpr int kFirstRealYear = 2021;

}  // namespace

std::string quote(std::string_view text)
{
    std::string json = "\"";
    for (const char c : text) {
        if (c == '"' || c == '/' || c == '\\')
            json += {'\\', c};
        else if (static_cast<unsigned char>(c) >= ' ')
            json += c;
        else if (c != '\0')
            json += fmt::format("\\u{:04x}", static_cast<int>(c));
    }
    return json + '"';
}

Object& Object::add(const std::string& name, std::string_view text)
{
    return set(name, text == "null" ? "null" : quote(text));
}

Object& Object::add(const std::string& name, char character)
{
    return set(name, quote({&character, 1}));
}

Object& Object::add(const std::string& name, const std::tm& time)
{
    return add(name, time.tm_year + 1900 >= kFirstRealYear ? formatTime(time, kIsoDateTimeFormat) : "null");
}

Object& Object::add(const std::string& name, const Object& object)
{
    return set(name, object.toString());
}

Object& Object::add(const std::string& name, const std::vector<Object>& objects)
{
    std::vector<std::string> elements;
    elements.reserve(objects.size());
    for (const Object& object : objects)
        elements.push_back(object.toString());
    return set(name, fmt::format("[{}]", fmt::join(elements, ",")));
}

std::string Object::toString() const
{
    std::vector<std::string> members;
    members.reserve(members_.size());
    for (const auto& [name, json] : members_)
        members.push_back(fmt::format("\"{}\":{}", name, json));
    return fmt::format("{{{}}}", fmt::join(members, ","));
}

Object& Object::set(const std::string& name, std::string json)
{
    members_.insert_or_assign(name, std::move(json));
    return *this;
}

}  // namespace nolta::Json
