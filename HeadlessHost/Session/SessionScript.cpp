// SessionScript.cpp - tokenizing and checking session script lines.
#include "SessionScript.hpp"

#include "NumberText.hpp"

#include <functional>
#include <map>
#include <sstream>

namespace Headless {

namespace {

// A quoted token never matches, so quoting is how a script passes an element, file or name spelled
// like a keyword. In "delete by" the word by is a plain reference already, but in a move line it
// has to be written "by" in quotes to be read as one.
bool IsWord(const Token& t, const char* word) {
    return !t.Quoted() && t.text == word;
}

// The parsed value is thrown away, since only the form matters here. Quoted digits are text and
// fail the test.
bool IsNumber(const Token& t) {
    double value = 0;
    return !t.Quoted() && ParseNumber(t.text, &value);
}

bool IsInt(const Token& t) {
    long long value = 0;
    return !t.Quoted() && ParseInt(t.text, &value);
}

// Wraps SplitAssignment for callers that only need a yes or no, which also gives Need a predicate
// with the right signature.
bool IsAssignment(const Token& t) {
    std::string key, value;
    return SplitAssignment(t, &key, &value);
}

// Walks the arguments of one line; each check says what it expected.
class Args {
public:
    // Keeps a reference to the vector, not a copy. The vector must outlive the walker and must not
    // change while tokens returned by Peek or Next are in use.
    explicit Args(const std::vector<Token>& args) : args(args) {}
    bool AtEnd() const { return at >= args.size(); }
    // No bounds check: callers test AtEnd first. The same holds for Next, which also moves on by
    // one token.
    const Token& Peek() const { return args[at]; }
    const Token& Next() { return args[at++]; }
    std::size_t Left() const { return args.size() - at; }

    // The building block of the checks. It returns an empty string on success and otherwise the
    // problem text, without file or verb, which ParseLine puts in front. The end test must come
    // before Next, which would otherwise read past the last token. The token is consumed even when
    // ok refuses it, so a caller that wants to try an alternative has to use Peek instead.
    std::string Need(const char* what, const std::function<bool(const Token&)>& ok) {
        if (AtEnd()) return std::string("expected ") + what + " at the end of the line";
        const Token& t = Next();
        if (!ok(t)) return std::string("expected ") + what + ", not \"" + t.text + "\"";
        return {};
    }
    std::string Number(const char* what) { return Need(what, IsNumber); }
    std::string Int(const char* what) { return Need(what, IsInt); }
    std::string Any(const char* what) {
        return Need(what, [](const Token&) { return true; });
    }
    std::string Word(const char* word) {
        // The temporary string behind c_str() lives until the whole return expression is done, so
        // the pointer stays valid for all of Need.
        return Need((std::string("\"") + word + "\"").c_str(),
                    [word](const Token& t) { return IsWord(t, word); });
    }
    std::string End() {
        if (!AtEnd()) return "unexpected \"" + Peek().text + "\" after a complete action";
        return {};
    }
    // One or more element references, up to a keyword of stops or an assignment.
    std::string Refs(std::initializer_list<const char*> stops = {}) {
        // Counts what was consumed so that an empty list can be refused. For "move W1 W2 by 3 4"
        // with the stops by and to, it takes W1 and W2, stops at by with a count of 2 and leaves
        // by for the next step.
        std::size_t count = 0;
        while (!AtEnd()) {
            const Token& t = Peek();
            // An assignment ends the list even when the caller gave no stops. This is what lets
            // set read its elements first and its key=value pairs after them.
            bool stop = IsAssignment(t);
            for (const char* s : stops)
                stop = stop || IsWord(t, s);
            if (stop) break;
            ++at;
            ++count;
        }
        // Nothing was taken, so the line either ended or started with a stop. "move by 1 2" gives:
        // expected an element before "by".
        if (count == 0)
            return AtEnd() ? "expected an element at the end of the line"
                           : "expected an element before \"" + Peek().text + "\"";
        return {};
    }
    // Takes everything left on the line, so no End step is needed after it. With atLeastOne false
    // an empty rest is accepted.
    std::string Assignments(bool atLeastOne) {
        if (atLeastOne && AtEnd()) return "expected key=value at the end of the line";
        while (!AtEnd())
            if (auto p = Need("key=value", IsAssignment); !p.empty()) return p;
        return {};
    }

private:
    const std::vector<Token>& args;
    std::size_t at = 0;
};

// Runs the checks of one line in order and returns the first problem, empty when the line is well formed.
std::string First(std::initializer_list<std::function<std::string()>> steps) {
    // The steps are functions rather than finished results because each one starts where the one
    // before left the walker. Stopping at the first problem keeps later steps from reading a
    // position that no longer fits them.
    for (const auto& step : steps)
        if (auto p = step(); !p.empty()) return p;
    return {};
}

// Reads a run of dialog actions up to the end of the line, such as "select 4 2 click 7 ok". At
// least one action is required.
std::string CheckDialogActions(Args& a) {
    if (a.AtEnd()) return "expected dialog actions (select, resize, click, ok, cancel)";
    while (!a.AtEnd()) {
        const Token& t = a.Next();
        std::string p;
        if (IsWord(t, "select")) {
            // One number is a row, two are an item and a row. The second is taken only if it is an
            // integer, which is unambiguous because the next action has to start with a word:
            // "select 3 ok" leaves ok for the loop.
            p = a.Int("a row number");
            if (p.empty() && !a.AtEnd() && IsInt(a.Peek())) a.Next(); // select ITEM ROW
        } else if (IsWord(t, "resize")) {
            p = First({[&] { return a.Int("dh"); }, [&] { return a.Int("dv"); }});
        } else if (IsWord(t, "click")) {
            // The final branch below lets ok and cancel through with p still empty, as they take
            // no arguments. Any other word becomes the problem text.
            p = a.Int("an item id");
        } else if (!IsWord(t, "ok") && !IsWord(t, "cancel")) {
            p = "unknown dialog action \"" + t.text + "\" (select, resize, click, ok, cancel)";
        }
        if (!p.empty()) return p;
    }
    return {};
}

// An operator has to be a token of its own, with blanks around it: "count >= 3" has one,
// "count>=3" is a single word and has none. A quoted operator counts as plain text.
bool IsOp(const Token& t) {
    for (const char* op : {"==", "!=", "<", "<=", ">", ">=", "contains", "exists", "missing"})
        if (IsWord(t, op)) return true;
    return false;
}

// Shared by expect, show and dump. A subject is one token, then optionally a path starting with an
// unquoted slash, then optionally the word count, in that order. What follows is left for the
// caller to check.
std::string CheckSubject(Args& a) {
    if (auto p = a.Any("what to look at"); !p.empty()) return p;
    if (!a.AtEnd() && !a.Peek().Quoted() && a.Peek().text[0] == '/') a.Next();
    if (!a.AtEnd() && IsWord(a.Peek(), "count")) a.Next();
    return {};
}

// The grammar of the language: one entry per verb, and a verb that is not a key here is reported
// by ParseLine as an unknown action. The map is built on the first call and shared by later ones.
// Each entry gets a walker placed after the verb and returns the first problem or an empty string.
const std::map<std::string, std::function<std::string(Args&)>>& Checks() {
    static const std::map<std::string, std::function<std::string(Args&)>> checks = {
        {"open",
         [](Args& a) {
             // The one argument is optional, and a second one is caught by End.
             if (!a.AtEnd()) a.Next();
             return a.End();
         }},
        {"new", [](Args& a) { return a.End(); }},
        {"import",
         [](Args& a) {
             // import FILE [MAPPING] [KEY=SOURCE ...]
             return First({[&] { return a.Any("an IFC file name"); },
                           [&] {
                               // The mapping is optional, so a second token is taken as the
                               // mapping only when it does not look like KEY=SOURCE. In "import
                               // a.ifc Wall=Name" the mapping is skipped and the pair goes to
                               // Assignments.
                               if (!a.AtEnd() && !IsAssignment(a.Peek())) a.Next();
                               return a.Assignments(false);
                           }});
         }},
        {"export-ifc",
         [](Args& a) {
             return First({[&] { return a.Any("a file name"); }, [&] { return a.End(); }});
         }},
        {"save",
         [](Args& a) {
             return First({[&] { return a.Any("a file name"); }, [&] { return a.End(); }});
         }},
        {"select",
         [](Args& a) {
             // The word none stands alone, so "select none W1" is refused by End. It is tested
             // before Refs, which would take it for an element.
             if (!a.AtEnd() && IsWord(a.Peek(), "none")) {
                 a.Next();
                 return a.End();
             }
             if (!a.AtEnd() && IsWord(a.Peek(), "add")) a.Next();
             return a.Refs();
         }},
        {"story",
         [](Args& a) {
             return First({[&] { return a.Int("a story index"); }, [&] { return a.End(); }});
         }},
        {"menu",
         [](Args& a) {
             return First({[&] {
                               // MenuCommandId returns 0 for a token that names no command, so any
                               // other result passes. The id itself is looked up again when
                               // needed; only the form is settled here.
                               return a.Need(
                                   "a menu command id (32501 to 32508) or name",
                                   [](const Token& t) { return !t.Quoted() && MenuCommandId(t.text) != 0; });
                           },
                           [&] { return a.End(); }});
         }},
        {"set",
         [](Args& a) {
             // Refs stops at the first assignment, and from there on everything must be key=value.
             // "set W1 height=3 W2" therefore fails at W2.
             return First({[&] { return a.Refs(); }, [&] { return a.Assignments(true); }});
         }},
        {"unset",
         [](Args& a) {
             // The parameter comes before from, and the elements run to the end of the line. Since
             // Refs without stops halts only at an assignment, that is all End can still object to
             // here.
             return First({[&] { return a.Any("a parameter name"); }, [&] { return a.Word("from"); },
                           [&] { return a.Refs(); }, [&] { return a.End(); }});
         }},
        {"move",
         [](Args& a) {
             return First(
                 {[&] {
                      return a.Refs({"by", "to"});
                  },
                  [&] {
                      // Refs can also halt at an assignment or at the end of the line, so the
                      // keyword still has to be checked after it.
                      return a.Need("\"by\" or \"to\"",
                                    [](const Token& t) { return IsWord(t, "by") || IsWord(t, "to"); });
                  },
                  [&] { return a.Number("x"); }, [&] { return a.Number("y"); }, [&] { return a.End(); }});
         }},
        {"place",
         [](Args& a) {
             return First({[&] {
                               return a.Need("\"zone\" or \"label\"", [](const Token& t) {
                                   return IsWord(t, "zone") || IsWord(t, "label");
                               });
                           },
                           [&] { return a.Assignments(false); }});
         }},
        {"arrive", [](Args& a) { return a.Assignments(false); }},
        {"copy",
         [](Args& a) {
             return First(
                 {[&] {
                      return a.Refs({"as", "by"});
                  },
                  [&]() -> std::string {
                      // Both parts are optional but their order is fixed. "copy W1 as W9 by 1 0"
                      // passes, while in "copy W1 by 1 0 as W9" the by step finishes first and End
                      // reports the leftover as.
                      if (!a.AtEnd() && IsWord(a.Peek(), "as")) {
                          a.Next();
                          return a.Any("the copy's id");
                      }
                      return {};
                  },
                  [&]() -> std::string {
                      if (!a.AtEnd() && IsWord(a.Peek(), "by")) {
                          a.Next();
                          return First({[&] { return a.Number("dx"); }, [&] { return a.Number("dy"); }});
                      }
                      return {};
                  },
                  [&] { return a.End(); }});
         }},
        {"delete",
         [](Args& a) {
             return First({[&] { return a.Refs(); }, [&] { return a.End(); }});
         }},
        {"lock",
         [](Args& a) {
             return First({[&] { return a.Refs(); }, [&] { return a.End(); }});
         }},
        {"unlock",
         [](Args& a) {
             return First({[&] { return a.Refs(); }, [&] { return a.End(); }});
         }},
        {"layer",
         [](Args& a) {
             return First({[&] { return a.Any("a layer (index or name)"); },
                           [&] {
                               return a.Need("hide, show, lock or unlock", [](const Token& t) {
                                   return IsWord(t, "hide") || IsWord(t, "show") || IsWord(t, "lock") ||
                                          IsWord(t, "unlock");
                               });
                           },
                           [&] { return a.End(); }});
         }},
        {"combination",
         [](Args& a) {
             return First(
                 {[&] { return a.Any("a layer combination (index or name)"); }, [&] { return a.End(); }});
         }},
        {"suspend-groups",
         [](Args& a) {
             return First({[&] {
                               return a.Need("on or off", [](const Token& t) {
                                   return IsWord(t, "on") || IsWord(t, "off");
                               });
                           },
                           [&] { return a.End(); }});
         }},
        {"hold",
         [](Args& a) {
             // Here by ends the element list and must follow it, so an element spelled by needs
             // quotes.
             return First({[&] { return a.Refs({"by"}); }, [&] { return a.Word("by"); },
                           [&] { return a.Any("a team member"); }, [&] { return a.End(); }});
         }},
        {"free",
         [](Args& a) {
             return First({[&] { return a.Refs(); }, [&] { return a.End(); }});
         }},
        {"refuse-reservation",
         [](Args& a) {
             if (!a.AtEnd() && IsWord(a.Peek(), "none")) {
                 a.Next();
                 return a.End();
             }
             return First({[&] { return a.Refs(); }, [&] { return a.End(); }});
         }},
        {"answer",
         [](Args& a) -> std::string {
             // The lambda names its return type because its returns mix string literals and
             // std::string, which deduction would reject. The palette entry does so for the same
             // reason.
             if (a.AtEnd()) return "expected \"alert\" or \"dialog\"";
             const Token& t = a.Next();
             if (IsWord(t, "alert"))
                 return First({[&] { return a.Int("an alert id (0 for the toolkit's own alerts)"); },
                               [&] { return a.Int("a button number"); }, [&] { return a.End(); }});
             // The alert form takes exactly two integers, while the dialog form is an open list
             // that CheckDialogActions reads to the end.
             if (IsWord(t, "dialog")) return CheckDialogActions(a);
             return "expected \"alert\" or \"dialog\", not \"" + t.text + "\"";
         }},
        {"palette",
         [](Args& a) -> std::string {
             if (a.AtEnd()) return "expected click, select, resize, close or message";
             const Token& t = a.Next();
             if (IsWord(t, "click"))
                 return First({[&] { return a.Int("an item id"); }, [&] { return a.End(); }});
             if (IsWord(t, "select"))
                 return First({[&] { return a.Int("a list item id"); }, [&] { return a.Int("a row number"); },
                               [&] { return a.End(); }});
             if (IsWord(t, "resize"))
                 return First(
                     {[&] { return a.Int("dh"); }, [&] { return a.Int("dv"); }, [&] { return a.End(); }});
             if (IsWord(t, "close")) return a.End();
             if (IsWord(t, "message"))
                 return First(
                     {[&] { return a.Int("a palette message number (1 to 7)"); }, [&] { return a.End(); }});
             return "expected click, select, resize, close or message, not \"" + t.text + "\"";
         }},
        {"undo", [](Args& a) { return a.End(); }},
        {"redo", [](Args& a) { return a.End(); }},
        {"notify",
         [](Args& a) {
             // The number comes first and at least one element must follow it.
             return First({[&] { return a.Int("a notification number"); }, [&] { return a.Refs(); },
                           [&] { return a.End(); }});
         }},
        {"fault",
         [](Args& a) {
             // Accepts NAME CODE and NAME CALL CODE, each with an optional always at the end. The
             // first integer is read without knowing its meaning; a second one makes the first the
             // call and itself the code.
             return First({[&] { return a.Any("a host function name"); },
                           [&] { return a.Int("a code, or which call and a code"); },
                           [&]() -> std::string {
                               if (!a.AtEnd() && IsInt(a.Peek())) a.Next();
                               if (!a.AtEnd() && IsWord(a.Peek(), "always")) a.Next();
                               return a.End();
                           }});
         }},
        {"expect",
         [](Args& a) {
             // There is no End step: the value after the comparison is still unread at this point,
             // and ParseLine hands the whole argument list to CheckExpectValue for it.
             return First(
                 {[&] { return CheckSubject(a); },
                  [&] { return a.Need("a comparison (== != < <= > >= contains exists missing)", IsOp); }});
         }},
        {"show",
         [](Args& a) {
             return First({[&] { return CheckSubject(a); }, [&] { return a.End(); }});
         }},
        {"dump",
         [](Args& a) {
             return First({[&] { return CheckSubject(a); },
                           [&]() -> std::string {
                               // The word to must be unquoted, and once it is there a file name is
                               // required.
                               if (!a.AtEnd() && IsWord(a.Peek(), "to")) {
                                   a.Next();
                                   return a.Any("a file name");
                               }
                               return {};
                           },
                           [&] { return a.End(); }});
         }},
        {"render",
         [](Args& a) {
             // render [DIR] [links]
             if (!a.AtEnd() && !IsWord(a.Peek(), "links")) a.Next();
             // For "render links" the step above leaves the word alone, so it is taken here as the
             // option. A directory called links has to be quoted.
             if (!a.AtEnd() && IsWord(a.Peek(), "links")) a.Next();
             return a.End();
         }},
        {"schedule",
         [](Args& a) {
             if (!a.AtEnd()) a.Next();
             return a.End();
         }},
        {"echo",
         [](Args& a) {
             // Any number of words is fine, none included. The line has still gone through
             // Tokenize, so an unclosed quote is reported even here.
             while (!a.AtEnd())
                 a.Next();
             // A lambda without a declared return type cannot return {}, so the empty string is
             // spelled out.
             return std::string();
         }},
    };
    return checks;
}

// The value count of expect depends on its comparison, which the generic walk above cannot see.
std::string CheckExpectValue(const std::vector<Token>& args) {
    // Starts at 1 because the first argument is the subject, whatever it is spelled like. The
    // first operator found is the comparison, and later ones belong to the value.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (!IsOp(args[i])) continue;
        bool noValue = IsWord(args[i], "exists") || IsWord(args[i], "missing");
        std::size_t left = args.size() - i - 1;
        // Tells JSON from a quoted string by where the quotes begin. In {"a": 1} the text starts
        // with an unquoted brace and quotedFrom is 1, so the blanks inside may split it into
        // several tokens. In "[draft]" quotedFrom is 0, and it counts as one ordinary value.
        if (left >= 1 && !args[i + 1].text.empty() && args[i + 1].quotedFrom != 0 &&
            (args[i + 1].text[0] == '[' || args[i + 1].text[0] == '{'))
            return {}; // a JSON value runs to the end of the line
        if (noValue && left != 0) return "\"" + args[i].text + "\" takes no value";
        // With left at 2 or more, args[i + 2] exists and is the first token too many. With left at
        // 0 that branch is not evaluated.
        if (!noValue && left != 1)
            return left == 0 ? "expected a value after \"" + args[i].text + "\""
                             : "unexpected \"" + args[i + 2].text + "\" after the value";
        return {};
    }
    return {};
}

} // namespace

bool SplitAssignment(const Token& token, std::string* key, std::string* value) {
    // The first = splits the token, so later ones stay in the value: a=b=c gives the key a and the
    // value b=c. The outputs are written only on success.
    std::size_t eq = token.text.find('=');
    // Refuses an empty key and a key with quotes in it. For top="TOP 1" the text is top=TOP 1 with
    // eq at 3 and quotedFrom at 4, which passes; with the whole token in quotes quotedFrom is 0,
    // which does not.
    if (eq == std::string::npos || eq == 0 || (token.Quoted() && token.quotedFrom < eq)) return false;
    for (std::size_t i = 0; i < eq; ++i) {
        char c = token.text[i];
        // The cast matters: isalnum is undefined for negative values, which the bytes of non-ASCII
        // text can have where char is signed.
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    }
    *key = token.text.substr(0, eq);
    *value = token.text.substr(eq + 1);
    return true;
}

short MenuCommandId(const std::string& token) {
    static const std::map<std::string, short> names = {
        {"create", 32501},      {"palette", 32502},   {"update-all", 32504}, {"check-all", 32505},
        {"live-update", 32506}, {"catch-new", 32507}, {"self-test", 32508},
    };
    if (auto it = names.find(token); it != names.end()) return it->second;
    long long id = 0;
    // The range check comes before the cast, as a larger number would not fit a short. It also
    // keeps 0 and negative numbers out, so 0 can only mean that nothing was named.
    if (ParseInt(token, &id) && id >= 1 && id <= 32767) return static_cast<short>(id);
    return 0;
}

bool Tokenize(const std::string& line, std::vector<Token>* tokens, std::string* problem,
              std::size_t* commentAt) {
    tokens->clear();
    // Without a comment this is the line length, so callers can cut the line there in either case.
    if (commentAt != nullptr) *commentAt = line.size();
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // Carriage returns count as blanks, so scripts with Windows line endings read the same.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') {
            if (commentAt != nullptr) *commentAt = i;
            break;
        }
        Token token;
        // This is an offset into the line, while quotedFrom is an offset into the text. The two
        // drift apart once quotes or escapes are removed.
        token.start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            if (line[i] == '#' && !token.Quoted() && token.text.empty()) break;
            if (line[i] != '"') {
                token.text.push_back(line[i++]);
                continue;
            }
            // Records only the first quoted part. It is set before any character is read, so ""
            // yields a token that is empty and still counts as quoted.
            if (!token.Quoted()) token.quotedFrom = token.text.size();
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char q = line[i++];
                if (q == '"') {
                    closed = true;
                    break;
                }
                // Escapes work only inside quotes. Besides n and t, the character after the
                // backslash stands for itself, which covers \" and \\.
                if (q == '\\' && i < line.size()) {
                    char e = line[i++];
                    token.text.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
                } else {
                    token.text.push_back(q);
                }
            }
            if (!closed) {
                *problem = "the quote opened in \"" + token.text.substr(0, 20) + "\" is not closed";
                return false;
            }
        }
        tokens->push_back(std::move(token));
    }
    return true;
}

bool ParseLine(const std::string& line, const std::string& file, int lineNo, Action* action, bool* isAction,
               std::string* problem) {
    *isAction = false;
    std::vector<Token> tokens;
    std::string where = file + ":" + std::to_string(lineNo) + ": ";
    std::size_t commentAt = line.size();
    if (!Tokenize(line, &tokens, problem, &commentAt)) {
        *problem = where + *problem;
        return false;
    }
    // A blank or comment line is a success with *isAction still false, so callers must look at
    // both results.
    if (tokens.empty()) return true;
    const Token& verb = tokens.front();
    auto check = Checks().find(verb.text);
    // Verbs are keywords too, so a quoted one is unknown even if the table has it.
    if (verb.Quoted() || check == Checks().end()) {
        *problem = where + "unknown action \"" + verb.text + "\"";
        return false;
    }
    std::vector<Token> args(tokens.begin() + 1, tokens.end());
    Args walker(args);
    // The entry checks the form and keeps nothing; the action stores the tokens themselves.
    std::string p = check->second(walker);
    if (p.empty() && verb.text == "expect") p = CheckExpectValue(args);
    if (!p.empty()) {
        *problem = where + verb.text + ": " + p;
        return false;
    }
    action->verb = verb.text;
    action->args = std::move(args);
    action->file = file;
    action->line = lineNo;
    // Only the end is trimmed. Leading blanks must stay, because RawFrom uses token.start, an
    // offset into the full line, to cut JSON out of source.
    std::string source = line.substr(0, commentAt);
    while (!source.empty() && (source.back() == '\r' || source.back() == ' ' || source.back() == '\t'))
        source.pop_back();
    action->source = source;
    *isAction = true;
    return true;
}

bool ParseScript(const std::string& text, const std::string& file, std::vector<Action>* actions,
                 std::vector<std::string>* problems) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    std::vector<Action> parsed;
    bool ok = true;
    // Goes on after a bad line so that one run reports them all. Numbers start at 1 and count
    // blank and comment lines, so they match an editor's.
    while (std::getline(in, line)) {
        ++lineNo;
        Action action;
        bool isAction = false;
        std::string problem;
        if (!ParseLine(line, file, lineNo, &action, &isAction, &problem)) {
            problems->push_back(problem);
            ok = false;
        } else if (isAction) {
            parsed.push_back(std::move(action));
        }
    }
    // The actions are collected on the side and handed over only if every line passed, so on
    // failure *actions keeps what it had. Problems are appended, and the caller's list is not
    // cleared first.
    if (ok) *actions = std::move(parsed);
    return ok;
}

} // namespace Headless
