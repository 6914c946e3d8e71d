// Resources.cpp - reads the add-on's plain text resource file into string lists, alerts, dialogs and parts.
#include "Resources.hpp"

#include "TextFormat.hpp"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace Headless {

namespace {

// The quoted flag keeps "5" apart from 5, so Word and Text can insist on the form they need. It
// also lets an empty quoted text count as a token.
struct Token {
    std::string text;
    bool quoted = false;
};

// Every problem is raised as this and turned into "file:line: problem" once, at the top.
struct ParseError {
    // The line to blame, which need not be the one being read: Finish names the line where the
    // open block began.
    int line;
    std::string problem;
};

std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

// Splits one line at blanks and drops a comment. For example, button "Go on" # note gives two
// tokens, the word button and the quoted text Go on. An empty or comment line gives none.
std::vector<Token> Tokenize(const std::string& line, int lineNo) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // A carriage return counts as a blank because Load opens the file in binary mode, which
        // leaves one at the end of each line with Windows line ends.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // Reached between tokens, so a # inside quotes stays part of the text.
        if (c == '#') break;
        Token token;
        if (c == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d != '\\') {
                    token.text.push_back(d);
                    continue;
                }
                // A backslash as the last character has nothing to escape; leaving with closed
                // still false reports it as an unclosed text.
                if (i >= line.size()) break;
                char e = line[i++];
                switch (e) {
                case '"':
                    token.text.push_back('"');
                    break;
                case '\\':
                    token.text.push_back('\\');
                    break;
                case 'n':
                    token.text.push_back('\n');
                    break;
                case 't':
                    token.text.push_back('\t');
                    break;
                default:
                    throw ParseError{lineNo, std::string("unknown escape \\") + e + " in a quoted text"};
                }
            }
            if (!closed) throw ParseError{lineNo, "a quoted text is not closed"};
            // After the closing quote a blank, a comment or the line's end must follow, so "a""b"
            // is refused rather than read as two texts.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#')
                throw ParseError{lineNo, "a quoted text runs into " + Quote(std::string(1, line[i]))};
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                   line[i] != '#') {
                // A word may not contain a quote: ab"c" is an error, which catches a forgotten
                // blank before a text.
                if (line[i] == '"')
                    throw ParseError{lineNo, "a quote inside the word " + Quote(token.text + "\"")};
                token.text.push_back(line[i++]);
            }
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// Reads the file line by line with one open block at a time. A block is built up in the members
// below and moved into out at its end line, so out holds complete blocks and nothing half read.
class Parser {
public:
    explicit Parser(ResourceFile& out) : out(out) {}

    void Line(int lineNo, std::vector<Token> tokens) {
        this->lineNo = lineNo;
        // Kept as a member because Count, Word, Text and the number readers address the tokens by
        // index.
        this->tokens = std::move(tokens);
        if (this->tokens.empty()) return;
        const Token& first = this->tokens[0];
        // With this check done here, the block methods can read tokens[0] as a plain word without
        // asking again.
        if (first.quoted) Fail("a line starts with a quoted text");
        if (block.empty())
            BlockStart();
        else if (first.text == "end")
            BlockEnd();
        else
            BlockLine();
    }

    // To be called once after the last line. No later line would reveal a missing end, so the open
    // block is reported at its first line.
    void Finish() {
        if (!block.empty())
            throw ParseError{blockLine, block + " " + std::to_string(blockId) + " is not closed with end"};
    }

private:
    [[noreturn]] void Fail(const std::string& problem) const { throw ParseError{lineNo, problem}; }

    // Has to run before a token past the first is read: Word and Text index the list without
    // checking its length.
    void Count(std::size_t least, std::size_t most, const char* shape) const {
        if (tokens.size() < least || tokens.size() > most) Fail(std::string("expected ") + shape);
    }

    const std::string& Word(std::size_t index, const char* what) const {
        if (tokens[index].quoted) Fail(std::string(what) + " must not be quoted");
        return tokens[index].text;
    }

    // Converts to UTF-16, so lengths taken from the result count UTF-16 units and not bytes.
    std::u16string Text(std::size_t index, const char* what) const {
        if (!tokens[index].quoted)
            Fail(std::string(what) + " must be a quoted text, got " + Quote(tokens[index].text));
        return FromUtf8(tokens[index].text);
    }

    // Reads a decimal number and checks it against least and most, both included. The callers rely
    // on this range when they cast the result to a narrower type.
    long long Integer(std::size_t index, const char* what, long long least, long long most) const {
        const std::string& text = Word(index, what);
        // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
        // make a good number fail.
        errno = 0;
        char* end = nullptr;
        long long value = std::strtoll(text.c_str(), &end, 10);
        // strtoll stops at the first character it can't use: for 12x, end points at the x and the
        // word is refused.
        if (text.empty() || *end != '\0' || errno == ERANGE)
            Fail(std::string(what) + " must be a whole number, got " + Quote(text));
        if (value < least || value > most)
            Fail(std::string(what) + " " + text + " is out of range " + std::to_string(least) + " to " +
                 std::to_string(most));
        return value;
    }

    short Short(std::size_t index, const char* what) const {
        return static_cast<short>(Integer(index, what, SHRT_MIN, SHRT_MAX));
    }

    double Real(std::size_t index, const char* what) const {
        const std::string& text = Word(index, what);
        char* end = nullptr;
        double value = std::strtod(text.c_str(), &end);
        // strtod also reads inf and nan, and turns 1e999 into infinity; isfinite refuses all
        // three.
        if (text.empty() || *end != '\0' || !std::isfinite(value))
            Fail(std::string(what) + " must be a number, got " + Quote(text));
        return value;
    }

    void BlockStart() {
        const std::string& keyword = tokens[0].text;
        // Remembered for Finish, since lineNo moves on with each line.
        blockLine = lineNo;
        if (keyword == "strings") {
            Count(2, 3, "strings <id> [checked]");
            blockId = static_cast<Int32>(Integer(1, "a string list id", INT32_MIN, INT32_MAX));
            // Looking in out is enough to find a duplicate, because an earlier block has already
            // been stored by its end.
            if (out.stringLists.count(blockId) != 0)
                Fail("string list " + std::to_string(blockId) + " is defined twice");
            if (tokens.size() == 3) {
                if (Word(2, "the menu item's start") != "checked")
                    Fail("expected strings <id> [checked], not " + Quote(tokens[2].text));
                checked = true;
            } else {
                checked = false;
            }
            strings.clear();
        } else if (keyword == "alert") {
            Count(2, 2, "alert <id>");
            // Starts from a fresh object, as the previous alert was moved away or, for the first,
            // never filled. The dialog and library part branches do the same.
            alert = AlertResource{};
            alert.id = Short(1, "an alert id");
            blockId = alert.id;
            if (out.alerts.count(alert.id) != 0)
                Fail("alert " + std::to_string(alert.id) + " is defined twice");
            hasLarge = hasSmall = false;
        } else if (keyword == "dialog" || keyword == "palette") {
            // The shape text is a temporary that lives until the call returns, which is long
            // enough for Count to copy it into an error.
            Count(5, 5, (keyword + " <id> \"<title>\" <width> <height>").c_str());
            dialog = DialogResource{};
            dialog.id = Short(1, "a dialog id");
            blockId = dialog.id;
            // Dialogs and palettes share one map and so one range of ids: dialog 5 and palette 5
            // exclude each other.
            if (out.dialogs.count(dialog.id) != 0)
                Fail("dialog or palette " + std::to_string(dialog.id) + " is defined twice");
            dialog.palette = keyword == "palette";
            dialog.title = Text(2, "the title");
            dialog.width = static_cast<short>(Integer(3, "the width", 0, SHRT_MAX));
            dialog.height = static_cast<short>(Integer(4, "the height", 0, SHRT_MAX));
        } else if (keyword == "libpart") {
            Count(4, 4, "libpart <resource id> \"<GUID>\" \"<name>\"");
            part = LibPartResource{};
            part.id = static_cast<GSResID>(Integer(1, "a library part resource id", INT32_MIN, INT32_MAX));
            blockId = part.id;
            if (out.libParts.count(part.id) != 0)
                Fail("library part " + std::to_string(part.id) + " is defined twice");
            std::u16string guid = Text(2, "the GUID");
            part.guid = ToUtf8(guid);
            // The null GUID counts as malformed too. A leading brace is refused so that the stored
            // text keeps the form without braces.
            if (APIGuidFromString(part.guid.c_str()) == APINULLGuid || part.guid.front() == '{')
                Fail("malformed GUID " + Quote(part.guid) +
                     " (expected XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX)");
            part.name = Text(3, "the name");
        } else if (keyword == "end") {
            Fail("end without a block");
        } else {
            Fail("unknown block " + Quote(keyword) +
                 " (expected strings, alert, dialog, palette or libpart)");
        }
        // Set last, once the header is accepted. From here on Line sends what follows to BlockLine
        // or BlockEnd.
        block = keyword;
    }

    void BlockLine() {
        const std::string& keyword = tokens[0].text;
        // A block keyword inside a block nearly always means that the end above was forgotten, so
        // it gets a message of its own instead of being called an unknown line.
        if (keyword == "strings" || keyword == "alert" || keyword == "dialog" || keyword == "palette" ||
            keyword == "libpart")
            Fail(Quote(keyword) + " inside " + block + " " + std::to_string(blockId) +
                 ": the block above lacks end");
        if (block == "strings")
            StringLine();
        else if (block == "alert")
            AlertLine();
        else if (block == "libpart")
            ParamLine();
        else
            ItemLine();
    }

    void StringLine() {
        Count(2, 2, "<index> \"<text>\"");
        // The indexes may come in any order; the map sorts them, and BlockEnd looks for gaps.
        auto index = static_cast<Int32>(Integer(0, "a string index", 1, 32767));
        // emplace leaves an existing entry alone and answers false, which is how a repeated index
        // is noticed.
        if (!strings.emplace(index, Text(1, "the string")).second)
            Fail("string index " + std::to_string(index) + " is given twice");
    }

    void AlertLine() {
        const std::string& keyword = tokens[0].text;
        if (keyword == "large" || keyword == "small") {
            Count(2, 2, (keyword + " \"<text>\"").c_str());
            // Bound to the flag of the text being read, so one check serves both. The flag, not
            // the text, tells whether the line was seen, and so an empty text counts as given.
            bool& seen = keyword == "large" ? hasLarge : hasSmall;
            if (seen) Fail("the " + keyword + " text is given twice");
            seen = true;
            (keyword == "large" ? alert.largeText : alert.smallText) = Text(1, "the text");
        } else if (keyword == "button") {
            Count(2, 2, "button \"<label>\"");
            // Checked before the push, so the fourth button line is the one refused. The order of
            // the lines is the order of the buttons.
            if (alert.buttons.size() == 3) Fail("an alert has at most three buttons");
            alert.buttons.push_back(Text(1, "the button label"));
        } else {
            Fail("unknown alert line " + Quote(keyword) + " (expected large, small or button)");
        }
    }

    // Serves dialogs and palettes alike. The first token is the item's kind, and each kind has the
    // same shape.
    void ItemLine() {
        static const std::set<std::string> kinds = {"button", "separator", "lefttext", "listbox", "icon"};
        const std::string& kind = tokens[0].text;
        if (kinds.count(kind) == 0)
            Fail("unknown item kind " + Quote(kind) +
                 " (expected button, separator, lefttext, listbox or icon)");
        Count(6, 7, "<kind> <item id> <x> <y> <width> <height> [\"<text>\"]");
        DialogItemResource item;
        item.kind = kind;
        item.id = static_cast<short>(Integer(1, "an item id", 1, SHRT_MAX));
        item.x = Short(2, "x");
        item.y = Short(3, "y");
        item.width = static_cast<short>(Integer(4, "the width", 0, SHRT_MAX));
        item.height = static_cast<short>(Integer(5, "the height", 0, SHRT_MAX));
        // Six tokens are an item without text, seven one with it; the text stays empty when left
        // out.
        if (tokens.size() == 7) item.text = Text(6, "the item text");
        // Ids have to be unique within their dialog because PanelState::Item answers the first
        // match. Another dialog may use the same id.
        for (const DialogItemResource& other : dialog.items)
            if (other.id == item.id) Fail("item id " + std::to_string(item.id) + " is used twice");
        dialog.items.push_back(std::move(item));
    }

    void ParamLine() {
        if (tokens[0].text != "param")
            Fail("unknown library part line " + Quote(tokens[0].text) + " (expected param)");
        if (tokens.size() < 4) Fail("expected param <name> <type> <value...>");
        ParamValue param;
        param.name = Word(1, "the parameter name");
        // The length is counted in bytes and must stay below API_NameLen, so a letter that takes
        // two bytes in UTF-8 counts twice.
        if (param.name.size() >= API_NameLen)
            Fail("parameter name " + Quote(param.name) + " is longer than " +
                 std::to_string(API_NameLen - 1));
        for (const ParamValue& other : part.params)
            if (other.name == param.name) Fail("parameter " + Quote(param.name) + " is declared twice");
        const std::string& type = Word(2, "the parameter type");
        // Shared by the four types with one number. The value is kept in real for integers and
        // booleans as well, which is why their checks below work on a double.
        auto single = [&](API_AddParID id) {
            Count(4, 4, ("param <name> " + type + " <value>").c_str());
            param.type = id;
            param.real = Real(3, "the value");
        };
        if (type == "real") {
            single(APIParT_RealNum);
        } else if (type == "length") {
            single(APIParT_Length);
        } else if (type == "integer") {
            single(APIParT_Integer);
            // 2.0 passes as an integer, 2.5 does not.
            if (param.real != std::trunc(param.real)) Fail("an integer parameter needs a whole number");
        } else if (type == "boolean") {
            single(APIParT_Boolean);
            if (param.real != 0.0 && param.real != 1.0) Fail("a boolean parameter is 0 or 1");
        } else if (type == "string") {
            Count(4, 4, "param <name> string \"<text>\"");
            param.type = APIParT_CString;
            param.text = Text(3, "the value");
            // Counts UTF-16 units, as Text has converted the value already.
            if (param.text.size() >= API_AddParStrLen)
                Fail("a string value holds at most " + std::to_string(API_AddParStrLen - 1) + " characters");
        } else if (type == "realarray" || type == "stringarray") {
            bool texts = type == "stringarray";
            // Makes sure that tokens 3 and 4 exist before the dimensions are read. Count can't be
            // used, as the upper limit depends on them.
            if (tokens.size() < 5) Fail("expected param <name> " + type + " <rows> <columns> <values...>");
            param.type = texts ? APIParT_CString : APIParT_RealNum;
            param.typeMod = API_ParArray;
            param.dim1 = static_cast<Int32>(Integer(3, "the rows", 1, 100000));
            param.dim2 = static_cast<Int32>(Integer(4, "the columns", 1, 100000));
            if (texts && param.dim2 != 1) Fail("a string array has one column");
            // Both factors are widened before the multiplication: 100000 x 100000 is 10000000000,
            // far beyond a 32-bit Int32.
            std::size_t count = static_cast<std::size_t>(param.dim1) * static_cast<std::size_t>(param.dim2);
            // Five tokens come before the values, so a realarray of 2 rows and 3 columns needs 5 +
            // 6 = 11 tokens in all.
            if (tokens.size() - 5 != count)
                Fail(std::to_string(param.dim1) + " x " + std::to_string(param.dim2) + " needs " +
                     std::to_string(count) + " values, got " + std::to_string(tokens.size() - 5));
            // The values are appended in the order written, numbers to reals and texts to texts;
            // the other list stays empty.
            for (std::size_t k = 5; k < tokens.size(); ++k) {
                if (texts)
                    param.texts.push_back(Text(k, "a value"));
                else
                    param.reals.push_back(Real(k, "a value"));
            }
        } else {
            Fail("unknown parameter type " + Quote(type) +
                 " (expected real, length, integer, boolean, string, realarray or stringarray)");
        }
        part.params.push_back(std::move(param));
    }

    // Checks what can be judged only when the block is complete, then moves the block into out.
    void BlockEnd() {
        Count(1, 1, "end alone on its line");
        if (block == "strings") {
            std::vector<std::u16string> list;
            for (const auto& [index, text] : strings) {
                // The map runs in rising order, so item n must have index n. With 1, 2 and 4 the
                // list holds two texts when 4 comes up, and item 3 is reported missing. A list
                // without lines is accepted and stored empty.
                if (index != static_cast<Int32>(list.size()) + 1)
                    throw ParseError{lineNo, "string list " + std::to_string(blockId) + " has no item " +
                                                 std::to_string(list.size() + 1)};
                list.push_back(text);
            }
            out.stringLists[blockId] = std::move(list);
            if (checked) out.checkedMenus.insert(blockId);
        } else if (block == "alert") {
            // The small text may be left out, the large one and a button may not.
            if (!hasLarge) Fail("alert " + std::to_string(alert.id) + " has no large text");
            if (alert.buttons.empty()) Fail("alert " + std::to_string(alert.id) + " has no button");
            out.alerts[alert.id] = std::move(alert);
        } else if (block == "libpart") {
            out.libParts[part.id] = std::move(part);
        } else {
            out.dialogs[dialog.id] = std::move(dialog);
        }
        // The next line is read as a block's header again. Without this, a second end would store
        // the moved-from block.
        block.clear();
    }

    // Parse binds this to a local ResourceFile, not to the one the caller holds.
    ResourceFile& out;
    int lineNo = 0;
    std::vector<Token> tokens;
    std::string block; // the open block's keyword, empty between blocks
    int blockLine = 0;
    Int32 blockId = 0;
    std::map<Int32, std::u16string> strings;
    bool checked = false; // the open string list's menu item starts checked
    AlertResource alert;
    bool hasLarge = false, hasSmall = false;
    DialogResource dialog;
    LibPartResource part;
};

} // namespace

bool ResourceFile::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error != nullptr) *error = path + ":0: the resource file won't open";
        return false;
    }
    std::stringstream content;
    content << in.rdbuf();
    return Parse(content.str(), path, error);
}

bool ResourceFile::Parse(const std::string& text, const std::string& fileName, std::string* error) {
    // Everything is read into this local and moved over *this after Finish has passed. An error
    // anywhere before that leaves the caller's resources untouched.
    ResourceFile loaded;
    Parser parser(loaded);
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    try {
        while (std::getline(in, line)) {
            ++lineNo;
            // Tokenize may throw as well, so it gets the line number too and is called inside the
            // try.
            parser.Line(lineNo, Tokenize(line, lineNo));
        }
        parser.Finish();
    } catch (const ParseError& e) {
        if (error != nullptr) *error = fileName + ":" + std::to_string(e.line) + ": " + e.problem;
        return false;
    }
    *this = std::move(loaded);
    return true;
}

} // namespace Headless
