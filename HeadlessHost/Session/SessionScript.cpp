// SessionScript.cpp - tokenizing and checking session script lines.
#include "SessionScript.hpp"

#include "ActionTable.hpp"
#include "NumberText.hpp"

#include <map>
#include <sstream>

namespace Headless {

bool SplitAssignment(const Token& token, std::string* key, std::string* value) {
    std::size_t eq = token.text.find('=');
    if (eq == std::string::npos || eq == 0 || (token.Quoted() && token.quotedFrom < eq)) return false;
    for (std::size_t i = 0; i < eq; ++i) {
        char c = token.text[i];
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
    if (ParseInt(token, &id) && id >= 1 && id <= 32767) return static_cast<short>(id);
    return 0;
}

bool Tokenize(const std::string& line, std::vector<Token>* tokens, std::string* problem,
              std::size_t* commentAt) {
    tokens->clear();
    if (commentAt != nullptr) *commentAt = line.size();
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') {
            if (commentAt != nullptr) *commentAt = i;
            break;
        }
        Token token;
        token.start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            if (line[i] == '#' && !token.Quoted() && token.text.empty()) break;
            if (line[i] != '"') {
                token.text.push_back(line[i++]);
                continue;
            }
            if (!token.Quoted()) token.quotedFrom = token.text.size();
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char q = line[i++];
                if (q == '"') {
                    closed = true;
                    break;
                }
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
    if (tokens.empty()) return true;
    action->verb = tokens.front().text;
    action->args.assign(tokens.begin() + 1, tokens.end());
    action->file = file;
    action->line = lineNo;
    std::string source = line.substr(0, commentAt);
    while (!source.empty() && (source.back() == '\r' || source.back() == ' ' || source.back() == '\t'))
        source.pop_back();
    action->source = source;
    if (tokens.front().Quoted()) {
        *problem = where + "unknown action \"" + action->verb + "\"";
        return false;
    }
    if (!ParseActionArgs(action, problem)) {
        *problem = where + *problem;
        return false;
    }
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
    if (ok) *actions = std::move(parsed);
    return ok;
}

} // namespace Headless
