// ArgReader.cpp - reading one line's arguments: keywords, numbers, element references and key=value words.
#include "ActionTable.hpp"

#include "NumberText.hpp"

namespace Headless {

// Reads a line's tokens from left to right through one shared position, with an error text kept
// beside it. Need is the core: it takes a token, tests it and reports what was expected, and the
// typed readers build on it. PeekWord and TakeWord try for optional words and set no error when
// the word is absent. A parser normally finishes with End, which refuses leftover words.
bool IsWord(const Token& t, const char* word) {
    return !t.Quoted() && t.text == word;
}

bool IsNumber(const Token& t) {
    double value = 0;
    return !t.Quoted() && ParseNumber(t.text, &value);
}

bool IsInt(const Token& t) {
    long long value = 0;
    return !t.Quoted() && ParseInt(t.text, &value);
}

namespace {

bool IsAssignment(const Token& t) {
    std::string key, value;
    return SplitAssignment(t, &key, &value);
}

} // namespace

bool ArgReader::PeekWord(const char* word) const {
    return !AtEnd() && IsWord(Peek(), word);
}

bool ArgReader::TakeWord(const char* word) {
    if (!PeekWord(word)) return false;
    ++at;
    return true;
}

// Returns false every time, so that a parser can store the error and leave in one statement.
bool ArgReader::Fail(std::string text) {
    problem = std::move(text);
    return false;
}

// The position moves on before the test, so a refused token is already consumed; test optional
// words with Peek or PeekWord instead. The pointer handed out refers to the reader's own token
// list and is good only as long as that list is unchanged.
bool ArgReader::Need(const char* what, const std::function<bool(const Token&)>& ok, const Token** out) {
    if (AtEnd()) return Fail(std::string("expected ") + what + " at the end of the line");
    const Token& t = args[at++];
    if (!ok(t)) return Fail(std::string("expected ") + what + ", not \"" + t.text + "\"");
    if (out != nullptr) *out = &t;
    return true;
}

bool ArgReader::Any(const char* what, std::string* out, const Token** token) {
    const Token* t = nullptr;
    if (!Need(
            what, [](const Token&) { return true; }, &t))
        return false;
    if (out != nullptr) *out = t->text;
    if (token != nullptr) *token = t;
    return true;
}

bool ArgReader::Int(const char* what, long long* out) {
    const Token* t = nullptr;
    if (!Need(what, IsInt, &t)) return false;
    // IsInt has run the same conversion on this text, so it cannot fail here.
    ParseInt(t->text, out);
    return true;
}

bool ArgReader::Number(const char* what, double* out) {
    const Token* t = nullptr;
    if (!Need(what, IsNumber, &t)) return false;
    ParseNumber(t->text, out);
    return true;
}

bool ArgReader::Word(const char* word) {
    return Need((std::string("\"") + word + "\"").c_str(),
                [word](const Token& t) { return IsWord(t, word); });
}

bool ArgReader::OneOf(const char* what, std::initializer_list<const char*> words, std::string* out) {
    const Token* t = nullptr;
    auto ok = [&](const Token& token) {
        for (const char* w : words)
            if (IsWord(token, w)) return true;
        return false;
    };
    if (!Need(what, ok, &t)) return false;
    *out = t->text;
    return true;
}

bool ArgReader::End() {
    if (!AtEnd()) return Fail("unexpected \"" + Peek().text + "\" after a complete action");
    return true;
}

// Takes references up to a key=value word or a stop word and leaves that word unread for the
// caller. With the stop "by", "A B by me" yields A and B, and the next token is "by". An empty
// list is an error.
bool ArgReader::Refs(std::vector<std::string>* out, std::initializer_list<const char*> stops) {
    std::size_t count = 0;
    while (!AtEnd()) {
        const Token& t = Peek();
        bool stop = IsAssignment(t);
        for (const char* s : stops)
            stop = stop || IsWord(t, s);
        if (stop) break;
        out->push_back(t.text);
        ++at;
        ++count;
    }
    if (count == 0)
        return Fail(AtEnd() ? "expected an element at the end of the line"
                            : "expected an element before \"" + Peek().text + "\"");
    return true;
}

// Reads to the end of the line, so any word that is not key=value fails the action.
bool ArgReader::Assignments(bool atLeastOne, std::vector<Assignment>* out) {
    if (atLeastOne && AtEnd()) return Fail("expected key=value at the end of the line");
    while (!AtEnd()) {
        const Token* t = nullptr;
        if (!Need("key=value", IsAssignment, &t)) return false;
        Assignment assignment;
        SplitAssignment(*t, &assignment.key, &assignment.value);
        // The quotes are remembered because ValueJson keeps a quoted 12 as text and turns a bare
        // one into a number.
        assignment.quoted = t->Quoted();
        out->push_back(std::move(assignment));
    }
    return true;
}

} // namespace Headless
