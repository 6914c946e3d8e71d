// CheckActions.cpp - expect, show and dump: looking at the host's state, as a check or for a person.
#include "Actions.hpp"

#include "ElementAssignments.hpp"
#include "JsonNesting.hpp"
#include "Host.hpp"
#include "Render.hpp"
#include "SessionRunner.hpp"
#include "Subjects.hpp"

#include <cmath>

namespace Headless {

namespace {

// SUBJECT [/POINTER] [count]
struct Look {
    std::string subject;
    std::string pointer; // empty: the whole subject
    bool count = false;
};

// Reads the part that expect, show and dump have in common and stops at the first word that does
// not belong to it, from where the caller's parser goes on.
bool ParseLook(ArgReader& a, Look* look) {
    if (!a.Any("what to look at", &look->subject)) return false;
    // AtEnd comes first because Peek indexes without a check. An empty word is no problem: text[0]
    // of an empty std::string is a null character.
    if (!a.AtEnd() && !a.Peek().Quoted() && a.Peek().text[0] == '/') look->pointer = a.Next()->text;
    look->count = a.TakeWord("count");
    return true;
}

// The subject, under its pointer, or its size; *missing when the pointer names nothing.
bool LookAt(const Look& look, const SubjectContext& context, Json* value, bool* missing,
            std::string* problem) {
    if (!SubjectJson(look.subject, context, value, problem)) return false;
    *missing = false;
    if (!look.pointer.empty()) {
        try {
            // Throws on a bad escape such as "/a~2", since ~ may be followed only by 0 or 1.
            Json::json_pointer pointer(look.pointer);
            // Asked first because operator[] on a value that can be changed would create the
            // missing member instead of reporting it.
            if (value->contains(pointer)) {
                // Copied out first, as the part lives inside the value it is about to replace.
                Json inner = (*value)[pointer];
                *value = inner;
            } else {
                *missing = true;
                *value = nullptr;
            }
        } catch (const std::exception&) {
            *problem = "\"" + look.pointer + "\" is not a JSON pointer";
            return false;
        }
    }
    // Lists and objects count their members, texts their bytes, and anything else is 0. A count
    // also clears missing, so a pointer that names nothing passes "count == 0" and never passes
    // "count missing".
    if (look.count) {
        *value = value->is_array() || value->is_object() ? Json(value->size())
                 : value->is_string()                    ? Json(value->get<std::string>().size())
                                                         : Json(0);
        *missing = false;
    }
    return true;
}

SubjectContext Context(ActionContext& c) {
    return SubjectContext{c.session.HandleBaseline(), c.host.transcript.Events().size() - 1};
}

// Equal as JSON values: an object's keys in any order, numbers by value (1 == 1.0).
bool SameValue(const Json& a, const Json& b) {
    if (a.is_number() && b.is_number()) return a.get<double>() == b.get<double>();
    if (a.is_object() && b.is_object()) {
        // With equal sizes, finding each key of a in b is enough: b then has no room for a key of
        // its own.
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !SameValue(it.value(), *other)) return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t k = 0; k < a.size(); ++k)
            if (!SameValue(a[k], b[k])) return false;
        return true;
    }
    // Values of different kinds end here and are unequal, such as the text "1" and the number 1.
    return a == b;
}

bool Compare(const Json& found, const std::string& op, const Json& wanted) {
    // RunExpect calls this only when the value was found, so nothing is left to test.
    if (op == "exists") return true;
    if (op == "contains") {
        // A text holds the wanted text; a list or an object holds it at any depth (palette rows are lists).
        std::string text = wanted.is_string() ? wanted.get<std::string>() : wanted.dump();
        // A wanted value that is not a text is searched for as its JSON text, so "Room 12"
        // contains 12.
        if (found.is_string()) return found.get<std::string>().find(text) != std::string::npos;
        if (found.is_object() && found.contains(text)) return true;
        // Goes down through items, and through the values of objects: [["Z1","Hall"]] contains
        // "all", because the inner list is searched in turn and its text "Hall" holds it.
        if (found.is_array() || found.is_object())
            for (const Json& item : found)
                if (SameValue(item, wanted) || Compare(item, op, wanted)) return true;
        return false;
    }
    if (found.is_number() && wanted.is_number()) {
        double a = found.get<double>(), b = wanted.get<double>();
        // The tolerance is 1e-9 for numbers up to 1 and grows with larger ones: at 1000000 it is
        // 0.001. So 0.1 + 0.2 equals 0.3. The strict comparisons below exclude this band, so no
        // pair is both "==" and "<".
        bool equal = a == b || std::fabs(a - b) <= 1e-9 * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
        if (op == "==") return equal;
        if (op == "!=") return !equal;
        if (op == "<") return a < b && !equal;
        if (op == "<=") return a <= b || equal;
        if (op == ">") return a > b && !equal;
        if (op == ">=") return a >= b || equal;
    }
    // Numbers inside lists and objects are compared by SameValue, without the tolerance used
    // above.
    if (op == "==") return SameValue(found, wanted);
    if (op == "!=") return !SameValue(found, wanted);
    if (found.is_string() && wanted.is_string()) {
        // Texts are ordered by their bytes, so "10" comes before "9".
        int c = found.get<std::string>().compare(wanted.get<std::string>());
        return op == "<" ? c < 0 : op == "<=" ? c <= 0 : op == ">" ? c > 0 : c >= 0;
    }
    // Values of different kinds have no order: a text is neither below nor above a number, and
    // each such check fails.
    return false;
}

Json LiteralJson(const Token& t) {
    // Quotes keep a value a text, so "5" in quotes does not equal the number 5.
    if (t.Quoted()) return t.text;
    if (t.text == "true" || t.text == "false") return t.text == "true";
    if (t.text == "null") return nullptr;
    Json value;
    std::string ignored;
    // A word that is no number, list or object is the text it says.
    if (!ValueJson(t.text, false, &value, &ignored)) return t.text;
    return value;
}

struct ExpectArgs {
    Look look;
    std::string op;
    bool hasValue = false;
    Token value;
    std::string rawJson; // a [..] or {..} value runs to the end of the line, as written
};

bool ParseExpect(ArgReader& a, ExpectArgs& args) {
    if (!ParseLook(a, &args.look) ||
        !a.OneOf("a comparison (== != < <= > >= contains exists missing)",
                 {"==", "!=", "<", "<=", ">", ">=", "contains", "exists", "missing"}, &args.op))
        return false;
    bool noValue = args.op == "exists" || args.op == "missing";
    if (!a.AtEnd()) {
        const Token& next = a.Peek();
        if (!next.text.empty() && next.quotedFrom != 0 && (next.text[0] == '[' || next.text[0] == '{')) {
            args.hasValue = true;
            args.value = *a.Next();
            args.rawJson = a.action.RawFrom(args.value);
            // These words are already in rawJson; they are stepped over only to bring the reader
            // to the end of the line.
            while (!a.AtEnd())
                a.Next();
            return true;
        }
    }
    if (noValue) {
        if (!a.AtEnd()) return a.Fail("\"" + args.op + "\" takes no value");
        return true;
    }
    if (a.AtEnd()) return a.Fail("expected a value after \"" + args.op + "\"");
    args.hasValue = true;
    args.value = *a.Next();
    if (!a.AtEnd()) return a.Fail("unexpected \"" + a.Peek().text + "\" after the value");
    return true;
}

// Returns false only when the check could not be made, e.g. for a malformed value. A check that
// does not hold is reported to the session and the transcript, and still returns true.
bool RunExpect(ActionContext& c, const ExpectArgs& args) {
    Json value;
    bool missing = false;
    if (!LookAt(args.look, Context(c), &value, &missing, &c.problem)) return false;
    Json wanted = args.hasValue ? LiteralJson(args.value) : Json();
    if (!args.rawJson.empty()) {
        // Tested before parsing. The limit also bounds SameValue, which recurses only as deep as
        // both sides go.
        if (JsonNestingPastLimit(args.rawJson) != std::string_view::npos)
            return c.Fail("\"" + args.rawJson.substr(0, 40) + "...\" nests deeper than " +
                          std::to_string(JsonNestingLimit) + " levels");
        try {
            wanted = Json::parse(args.rawJson);
        } catch (const std::exception&) {
            return c.Fail("\"" + args.rawJson + "\" is not a JSON value");
        }
    }
    // A missing value fails every comparison except "missing", even "!=".
    bool ok = args.op == "missing" ? missing : !missing && Compare(value, args.op, wanted);
    std::string found = missing ? "nothing" : value.dump();
    // Only the readable line is cut; the event's data carries the whole value.
    if (found.size() > 300) found = found.substr(0, 300) + "...";
    const Action& action = c.action;
    if (ok) {
        c.host.transcript.Emit("expect", "ok: " + action.source, {{"ok", true}, {"found", value}});
    } else {
        c.session.ExpectationFailed();
        c.host.transcript.Emit(
            "expect", "FAILED " + action.Where() + ": " + action.source + " (found " + found + ")",
            {{"ok", false}, {"file", action.file}, {"line", action.line}, {"found", value}});
    }
    return true;
}

struct ShowArgs {
    Look look;
    bool toFile = false; // dump ... to FILE
    std::string file;
};

bool ParseShow(ArgReader& a, ShowArgs& args) {
    return ParseLook(a, &args.look) && a.End();
}

bool ParseDump(ArgReader& a, ShowArgs& args) {
    if (!ParseLook(a, &args.look)) return false;
    if (a.TakeWord("to")) {
        args.toFile = true;
        if (!a.Any("a file name", &args.file)) return false;
    }
    return a.End();
}

bool RunShow(ActionContext& c, const ShowArgs& args) {
    Json value;
    bool missing = false;
    if (!LookAt(args.look, Context(c), &value, &missing, &c.problem)) return false;
    const std::string& subject = args.look.subject;
    std::string text =
        missing ? subject + " " + args.look.pointer + ": missing" : SubjectText(subject, value);
    c.host.transcript.Emit("show", text, Json{{"subject", subject}, {"value", value}});
    return true;
}

// A pointer that names nothing is no error here: LookAt leaves null, and "null" is what gets
// dumped.
bool RunDump(ActionContext& c, const ShowArgs& args) {
    Json value;
    bool missing = false;
    if (!LookAt(args.look, Context(c), &value, &missing, &c.problem)) return false;
    const std::string& subject = args.look.subject;
    if (!args.toFile) {
        c.host.transcript.Emit("show", value.dump(2), Json{{"subject", subject}, {"value", value}});
        return true;
    }
    std::string path;
    if (!c.session.OutPath(args.file, &path, &c.problem)) return false;
    if (!WriteTextFile(path, value.dump(2) + "\n", &c.problem)) return false;
    c.host.transcript.Emit("info", "dumped " + subject + " to " + path, {{"file", path}});
    return true;
}

} // namespace

ActionHandlers ExpectAction() {
    return Handlers(ParseExpect, RunExpect);
}
ActionHandlers ShowAction() {
    return Handlers(ParseShow, RunShow);
}
ActionHandlers DumpAction() {
    return Handlers(ParseDump, RunDump);
}

} // namespace Headless
