// ActionTable.hpp - the user's actions as one table: each a name, a usage line, a line of help, a parser that
// reads its arguments once into a typed form, and the function that does it.
//
// The script reader, the runner, the command line's help and the docs check all go through this table, so a
// line typed, a line of a script and a request of the workspace page are the same action.
#pragma once

#include "SessionScript.hpp"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace Headless {

class Host;
class SessionRunner;

// One key=value word of a line, split once.
struct Assignment {
    std::string key;
    std::string value;
    bool quoted = false; // some part was in quotes: the value is a text, never a number or JSON
};

// Walks the arguments of one line. Each reading takes the next word; on a mismatch it answers false and
// Problem() says what was expected, in the words the script's author sees.
class ArgReader {
public:
    explicit ArgReader(const Action& action) : action(action), args(action.args) {}

    bool AtEnd() const { return at >= args.size(); }
    const Token& Peek() const { return args[at]; }
    bool PeekWord(const char* word) const; // the next word is this keyword (unquoted)
    bool TakeWord(const char* word);       // takes the keyword when it comes next
    const Token* Next() { return &args[at++]; }

    bool Need(const char* what, const std::function<bool(const Token&)>& ok, const Token** out = nullptr);
    bool Any(const char* what, std::string* out = nullptr, const Token** token = nullptr);
    bool Int(const char* what, long long* out);
    bool Number(const char* what, double* out);
    bool Word(const char* word);
    bool OneOf(const char* what, std::initializer_list<const char*> words, std::string* out);
    bool End();
    // One or more element references, up to one of the stop keywords or an assignment.
    bool Refs(std::vector<std::string>* out, std::initializer_list<const char*> stops = {});
    // key=value words to the end of the line.
    bool Assignments(bool atLeastOne, std::vector<Assignment>* out);
    bool Fail(std::string text);
    const std::string& Problem() const { return problem; }

    const Action& action;

private:
    const std::vector<Token>& args;
    std::size_t at = 0;
    std::string problem;
};

bool IsWord(const Token& token, const char* word);
bool IsInt(const Token& token);
bool IsNumber(const Token& token);

// What an action may use while it runs: the host, the session around it, and where to say what went wrong.
struct ActionContext {
    Host& host;
    SessionRunner& session;
    const Action& action;
    std::string& problem;
    bool Fail(std::string text) {
        problem = std::move(text);
        return false;
    }
};

// An action's arguments in their typed form, as its parser left them.
struct ParsedArgs {
    virtual ~ParsedArgs() = default;
};

struct ActionHandlers {
    std::function<std::shared_ptr<const ParsedArgs>(ArgReader&)> parse; // nullptr: reader.Problem() says why
    std::function<bool(ActionContext&, const ParsedArgs&)> run;         // false: context.problem says why
};

// Handlers from a parser and a runner over one arguments type.
template <class Args>
ActionHandlers Handlers(bool (*parse)(ArgReader&, Args&), bool (*run)(ActionContext&, const Args&)) {
    struct Held : ParsedArgs {
        Args args;
    };
    return ActionHandlers{[parse](ArgReader& reader) -> std::shared_ptr<const ParsedArgs> {
                              auto held = std::make_shared<Held>();
                              if (!parse(reader, held->args)) return nullptr;
                              return held;
                          },
                          [run](ActionContext& context, const ParsedArgs& parsed) {
                              return run(context, static_cast<const Held&>(parsed).args);
                          }};
}

// What an action does beyond the model, for callers that must know before it runs (the workspace page
// takes no line that names a file of this machine, injects a fault or queues an answer).
enum ActionFlag : unsigned {
    ReadsFile = 1u << 0,         // reads a file of this machine it is given
    WritesFile = 1u << 1,        // writes a file or folder it is given
    WritesFileAfterTo = 1u << 2, // writes a file only when the line says "to FILE"
    StagingOnly = 1u << 3,       // stages what a script plays (faults, queued answers), not a user's doing
};

struct ActionRow {
    std::string name;
    std::string usage; // the line's form, e.g. "copy REF... [as ID] [by DX DY]"
    std::string help;  // one line
    ActionHandlers handlers;
    unsigned flags = 0;                 // ActionFlag bits
    std::vector<std::string> keywords;  // the bare words its parser takes as keywords, e.g. "as", "by"
    bool Has(ActionFlag flag) const { return (flags & flag) != 0; }
};

// Every action, in the order the docs list them.
const std::vector<ActionRow>& ActionTable();
const ActionRow* FindAction(const std::string& name); // nullptr for an unknown name

// Reads the action's arguments into their typed form (action->parsed); false and *problem
// ("verb: problem", or "unknown action ...") when the line is malformed.
[[nodiscard]] bool ParseActionArgs(Action* action, std::string* problem);

// Every keyword of the grammar, each once, sorted: a word a reference or a text must be quoted as.
const std::vector<std::string>& GrammarKeywords();

// The table as text: one "usage  help" line per action (--help), or as the docs' markdown table.
std::string ActionUsageText();
std::string ActionMarkdownTable();

} // namespace Headless
