#include "foundation/json_reader.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "foundation/numbers.h"
#include "foundation/text.h"

namespace nolta {
namespace {

class Flattener final : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit Flattener(std::vector<JsonReader::Entry>& entries) : entries_(entries) {}

    bool null() override { return append(""); }
    bool boolean(bool value) override { return append(value ? "true" : "false"); }
    bool number_integer(number_integer_t value) override { return append(std::to_string(value)); }
    bool number_unsigned(number_unsigned_t value) override { return append(std::to_string(value)); }
    bool number_float(number_float_t value, const string_t&) override { return append(formatFixed(value, 3)); }
    bool string(string_t& value) override { return append(utf8ToCp1250(value)); }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool end_object() override { return true; }

    bool key(string_t& name) override
    {
        current_ = {.inArray = inArray_, .arrayNumber = inArray_ ? arrayCount_ : 0, .key = utf8ToCp1250(name)};
        return true;
    }

    bool start_array(std::size_t) override
    {
        inArray_ = true;
        ++arrayCount_;
        return true;
    }

    bool end_array() override
    {
        inArray_ = false;
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception&) override
    {
        throw std::runtime_error("Invalid JSON at position " + std::to_string(position));
    }

private:
    bool append(std::string value)
    {
        entries_.emplace_back(current_).value = std::move(value);
        return true;
    }

    std::vector<JsonReader::Entry>& entries_;
    JsonReader::Entry current_;
    bool inArray_ = false;
    int arrayCount_ = 0;
};

}  // namespace

int JsonReader::parse()
{
    entries_.clear();
    cursor_ = 0;
    // The token reader insists on UTF-8. Not being strict, it ignores what follows the document.
    if (Flattener flattener(entries_); !trim(text_).empty())
        nlohmann::json::sax_parse(cp1250ToUtf8(text_), &flattener, nlohmann::json::input_format_t::json,
                                  /*strict=*/false, /*ignore_comments=*/true);
    return static_cast<int>(entries_.size());
}

std::string JsonReader::value(std::string_view key, bool fromStart)
{
    if (fromStart)
        cursor_ = 0;
    while (cursor_ < entries_.size()) {
        if (const Entry& entry = entries_[cursor_++]; entry.key == key)
            return entry.value;
    }
    return {};
}

}  // namespace nolta
