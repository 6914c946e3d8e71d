// SessionScript.hpp - session scripts: one action a line, read and checked before anything runs.
//
// The language is documented in docs/script-language.md. Parsing checks every line's form (verbs, keywords,
// numbers, key=value pairs); what a line names (elements, layers, files) is looked up when it runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Headless {

struct ActionRow;
struct ParsedArgs;

struct Token {
    std::string text;                           // quotes and escapes taken out
    std::size_t quotedFrom = std::string::npos; // where the first quoted part begins in text
    std::size_t start = 0;                      // where the token begins in the line
    // Some part was in quotes: never a keyword or a number.
    bool Quoted() const { return quotedFrom != std::string::npos; }

    // A word given whole, as a quoted one would be (a path: never a keyword), or as written (a key=value).
    static Token Whole(const std::string& text) { return Token{text, 0, 0}; }
    static Token AsWritten(const std::string& text) { return Token{text, std::string::npos, 0}; }
    // key=value with the value given whole, as key="value" reads.
    static Token Setting(const std::string& key, const std::string& value) {
        return Token{key + "=" + value, key.size() + 1, 0};
    }
};

struct Action {
    std::string verb;
    std::vector<Token> args;
    std::string file;
    int line = 0;
    std::string source;                       // the line as written, without its comment
    const ActionRow* row = nullptr;           // its row of the action table, once read
    std::shared_ptr<const ParsedArgs> parsed; // its arguments in their typed form, once read
    // A JSON value written from this token to the end of the line ([...] or {...}), as written.
    std::string RawFrom(const Token& token) const { return source.substr(token.start); }

    std::string Where() const { return file + ":" + std::to_string(line); }
};

// Splits one line into tokens. Blanks separate; "..." quotes (with \" \\ \n \t), also inside a token as in
// top="TOP 1"; # at the start of a token starts a comment (*commentAt: where). false and *problem on an
// unclosed quote.
[[nodiscard]] bool Tokenize(const std::string& line, std::vector<Token>* tokens, std::string* problem,
              std::size_t* commentAt = nullptr);

// Reads one line into an action (none for a blank or comment line: *isAction false). false and *problem
// ("file:line: problem") when the line is malformed.
[[nodiscard]] bool ParseLine(const std::string& line, const std::string& file, int lineNo, Action* action, bool* isAction,
               std::string* problem);

// Reads a whole script; every malformed line is reported, one problem each, and then nothing is returned.
bool ParseScript(const std::string& text, const std::string& file, std::vector<Action>* actions,
                 std::vector<std::string>* problems);

// The menu command of a readable name (create, palette, update-all, check-all, live-update, catch-new,
// self-test) or of a number; 0 when the token names none.
short MenuCommandId(const std::string& token);

// key=value: true when the token is one (an unquoted key of letters, digits, _ and -, before the first =).
bool SplitAssignment(const Token& token, std::string* key, std::string* value);

} // namespace Headless
