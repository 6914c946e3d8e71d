// JsonTextWriter.hpp - writes JSON text directly, laid out as the project file has always been written: two
// spaces per level, one member or item per line, "{}" and "[]" when empty, reals in their shortest form.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Headless {

class JsonTextWriter {
public:
    explicit JsonTextWriter(std::string* out) : out(out) {}
    // Streams to a sink (a file being saved): the text goes out in blocks of about a mebibyte, so a whole
    // project never stands in memory as text.
    explicit JsonTextWriter(std::function<void(std::string_view)> sink) : out(&buffer), sink(std::move(sink)) {}
    ~JsonTextWriter() { Flush(); }
    JsonTextWriter(const JsonTextWriter&) = delete;
    JsonTextWriter& operator=(const JsonTextWriter&) = delete;
    void Flush();

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    // A member's name; its value follows.
    void Key(std::string_view key);

    void String(std::string_view text);
    void String(std::u16string_view text); // as its UTF-8; an ASCII text without a copy
    void Int(long long value);
    void Real(double value); // finite; the caller spells NaN and infinities as texts
    void Bool(bool value);

private:
    void Open(char bracket);
    void Close(char bracket);
    void BeforeValue();
    void Escaped(std::string_view text);
    void Indent(std::size_t depth);

    void MaybeFlush() {
        if (sink && buffer.size() >= (std::size_t{1} << 20)) Flush();
    }

    std::string* out;
    std::string buffer;
    std::function<void(std::string_view)> sink;
    std::vector<bool> hasItems; // one per open object or array
    bool afterKey = false;
};

} // namespace Headless
