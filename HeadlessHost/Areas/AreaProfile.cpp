// AreaProfile.cpp - reads and checks area profile files, finds the shipped ones, rounds by a profile's rule.
#include "AreaProfile.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace Headless {

namespace {

using Json = nlohmann::json;

// Thrown by the helpers below at the first fault they meet and caught in ReadAreaProfile, which
// joins place and what into its problem text. It does not derive from std::exception, so a handler
// for that type would not catch it.
struct Refusal {
    std::string place;
    std::string what;
};

// Never returns, so the code after a failed check may rely on what was checked, and Choice can end
// in a call to it without returning a value.
[[noreturn]] void Refuse(const std::string& place, const std::string& what) {
    throw Refusal{place, what};
}

// Places grow from the empty root as a JSON pointer: Child(Child("/classes", 2), "key") gives
// "/classes/2/key".
std::string Child(const std::string& place, const std::string& key) {
    return place + "/" + key;
}
std::string Child(const std::string& place, std::size_t index) {
    return place + "/" + std::to_string(index);
}

// A closed list of keys makes a misspelt optional key, "band" for "bands" say, an error instead of
// a rule that silently does not apply. It says nothing about keys that are absent; Need does that
// for the required ones.
void CheckKeys(const Json& j, const std::string& place, std::initializer_list<const char*> allowed) {
    if (!j.is_object()) Refuse(place.empty() ? "/" : place, "must be an object");
    for (const auto& item : j.items()) {
        const std::string& key = item.key();
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; }))
            Refuse(Child(place, key), "unknown key");
    }
}

// The reference points into the parsed document, so it holds only as long as the root in
// ReadAreaProfile does.
const Json& Need(const Json& j, const std::string& place, const char* key) {
    if (!j.contains(key)) Refuse(Child(place, key), "missing");
    return j.at(key);
}

std::string Text(const Json& j, const std::string& place, bool mayBeEmpty = false) {
    if (!j.is_string()) Refuse(place, "must be a text");
    std::string s = j.get<std::string>();
    if (!mayBeEmpty && s.empty()) Refuse(place, "must not be empty");
    return s;
}

// %g drops trailing zeros, so a range reads "from 0 to 1" and not "from 0.000000 to 1.000000".
std::string Plain(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

double Number(const Json& j, const std::string& place, double low, double high) {
    if (!j.is_number()) Refuse(place, "must be a number");
    const double v = j.get<double>();
    // Both ends belong to the range. The test is written as "not inside" so that a NaN, for which
    // every comparison is false, would be refused too.
    if (!(v >= low && v <= high))
        Refuse(place, "must be from " + Plain(low) + " to " + Plain(high));
    return v;
}

template <typename Enum>
Enum Choice(const Json& j, const std::string& place, std::initializer_list<std::pair<const char*, Enum>> options) {
    const std::string s = Text(j, place);
    // Collects the names passed over on the way. Only a text that matches none of them reaches the
    // end of the loop, and by then the list is complete for the message.
    std::string names;
    for (const auto& [name, value] : options) {
        if (s == name) return value;
        names += (names.empty() ? "" : ", ") + std::string(name);
    }
    Refuse(place, "must be one of " + names);
}

Listing ListingOf(const Json& j, const std::string& place) {
    return Choice<Listing>(j, place,
                           {{"counted", Listing::Counted}, {"apart", Listing::Apart}, {"not-counted", Listing::NotCounted}});
}

void ReadRounding(const Json& j, const std::string& place, AreaProfile& p) {
    CheckKeys(j, place, {"decimals", "mode", "applies"});
    // Number checks the range before the cast, so the value is sure to fit an int.
    p.decimals = static_cast<int>(Number(Need(j, place, "decimals"), Child(place, "decimals"), 0, 4));
    // The cast cuts off a fraction, so comparing with the original finds one: 2.5 was stored as 2
    // and is refused, while 2.0 equals 2 and passes.
    if (p.decimals != Need(j, place, "decimals").get<double>()) Refuse(Child(place, "decimals"), "must be whole");
    p.mode = Choice<RoundingMode>(Need(j, place, "mode"), Child(place, "mode"),
                                  {{"half-away-from-zero", RoundingMode::HalfAwayFromZero},
                                   {"down", RoundingMode::Down}});
    p.roundAt = Choice<RoundingPlace>(Need(j, place, "applies"), Child(place, "applies"),
                                      {{"room", RoundingPlace::Room}, {"sum", RoundingPlace::Sum}});
}

std::vector<HeightBand> ReadBands(const Json& j, const std::string& place) {
    if (!j.is_array()) Refuse(place, "must be a list");
    std::vector<HeightBand> bands;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const std::string at = Child(place, i);
        CheckKeys(j[i], at, {"below", "factor"});
        HeightBand b;
        b.below_m = Number(Need(j[i], at, "below"), Child(at, "below"), 0, 100);
        b.factor = Number(Need(j[i], at, "factor"), Child(at, "factor"), 0, 1);
        // Bands have to ascend strictly because the first one that holds applies. With "below 2"
        // before "below 1", a height of 0.5 would stop at the first and the second could never be
        // reached.
        if (!bands.empty() && b.below_m <= bands.back().below_m)
            Refuse(Child(at, "below"), "must be higher than the band before it");
        bands.push_back(b);
    }
    return bands;
}

// The figures, enclosures and settings must already be in p, since a class refers to them by key
// and each such key is looked up here.
AreaClass ReadClass(const Json& j, const std::string& place, const AreaProfile& p) {
    CheckKeys(j, place, {"key", "title", "categories", "listing", "figure", "weight", "bands", "habitable",
                         "enclosure", "rule"});
    AreaClass c;
    c.key = Text(Need(j, place, "key"), Child(place, "key"));
    c.title = Text(Need(j, place, "title"), Child(place, "title"));
    const Json& cats = Need(j, place, "categories");
    if (!cats.is_array() || cats.empty()) Refuse(Child(place, "categories"), "must be a list of patterns");
    for (std::size_t i = 0; i < cats.size(); ++i)
        c.categories.push_back(Text(cats[i], Child(Child(place, "categories"), i)));
    c.listing = ListingOf(Need(j, place, "listing"), Child(place, "listing"));
    c.rule = Text(Need(j, place, "rule"), Child(place, "rule"));
    // A class that does not count may not carry keys that would have no effect. Its weight is set
    // to 0 explicitly because the field starts at 1.
    if (c.listing == Listing::NotCounted) {
        for (const char* key : {"figure", "weight", "bands", "enclosure"})
            if (j.contains(key)) Refuse(Child(place, key), "a class that does not count has none");
        c.weight = 0.0;
    } else {
        c.figure = Text(Need(j, place, "figure"), Child(place, "figure"));
        const AreaFigureKind* f = p.Figure(c.figure);
        if (f == nullptr) Refuse(Child(place, "figure"), "names no figure of the profile");
        // The listings have to agree, or an area listed apart could be added to a counted figure
        // and so end up in the total.
        if (f->listing != c.listing) Refuse(Child(place, "figure"), "is a figure of another listing");
        const Json& w = Need(j, place, "weight");
        // The weight is either a number or the key of a setting. With a key, c.weight keeps its
        // starting value and WeightOf takes the setting's value instead, so a later
        // ApplyAreaSetting still has its effect.
        if (w.is_string()) {
            c.weightSetting = w.get<std::string>();
            if (std::none_of(p.settings.begin(), p.settings.end(),
                             [&](const AreaSetting& s) { return s.key == c.weightSetting; }))
                Refuse(Child(place, "weight"), "names no setting of the profile");
        } else {
            c.weight = Number(w, Child(place, "weight"), 0, 1);
        }
        if (j.contains("bands")) c.bands = ReadBands(j["bands"], Child(place, "bands"));
        if (j.contains("enclosure")) {
            c.enclosure = Text(j["enclosure"], Child(place, "enclosure"));
            if (std::find(p.enclosures.begin(), p.enclosures.end(), c.enclosure) == p.enclosures.end())
                Refuse(Child(place, "enclosure"), "names no enclosure of the profile");
        }
    }
    // Optional for every listing, a class that does not count included; without the key it stays
    // false.
    if (j.contains("habitable")) {
        if (!j["habitable"].is_boolean()) Refuse(Child(place, "habitable"), "must be true or false");
        c.habitable = j["habitable"].get<bool>();
    }
    return c;
}

// Reads the lists in the order they depend on each other: classes come last because ReadClass
// checks their references against the other three. The order of the keys in the JSON text does not
// matter.
void ReadLists(const Json& root, AreaProfile& p) {
    std::set<std::string> keys; // of the list being read: figures, enclosures, settings and classes apart
    auto unique = [&](const std::string& key, const std::string& place) {
        if (!keys.insert(key).second) Refuse(place, "the key " + key + " is used twice");
    };
    const Json& figures = Need(root, "", "figures");
    if (!figures.is_array() || figures.empty()) Refuse("/figures", "must be a list of figures");
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const std::string at = Child("/figures", i);
        CheckKeys(figures[i], at, {"key", "title", "listing"});
        AreaFigureKind f{Text(Need(figures[i], at, "key"), Child(at, "key")),
                         Text(Need(figures[i], at, "title"), Child(at, "title")),
                         ListingOf(Need(figures[i], at, "listing"), Child(at, "listing"))};
        // ListingOf also accepts "not-counted", which makes sense for a class but not for a
        // figure, as no class could ever add to it.
        if (f.listing == Listing::NotCounted) Refuse(Child(at, "listing"), "a figure is counted or apart");
        unique(f.key, Child(at, "key"));
        p.figures.push_back(f);
    }
    // Emptied before each list, so an enclosure may bear the same key as a figure; only a repeat
    // within one list is refused.
    keys.clear();
    if (root.contains("enclosures")) {
        const Json& e = root["enclosures"];
        if (!e.is_array()) Refuse("/enclosures", "must be a list of keys");
        for (std::size_t i = 0; i < e.size(); ++i) {
            p.enclosures.push_back(Text(e[i], Child("/enclosures", i)));
            // The key is already in the list when it is checked. That does no harm, because a
            // refusal abandons the whole half-built profile.
            unique(p.enclosures.back(), Child("/enclosures", i));
        }
    }
    keys.clear();
    if (root.contains("settings")) {
        const Json& s = root["settings"];
        if (!s.is_array()) Refuse("/settings", "must be a list of settings");
        for (std::size_t i = 0; i < s.size(); ++i) {
            const std::string at = Child("/settings", i);
            CheckKeys(s[i], at, {"key", "title", "default", "min", "max"});
            AreaSetting setting;
            setting.key = Text(Need(s[i], at, "key"), Child(at, "key"));
            setting.title = Text(Need(s[i], at, "title"), Child(at, "title"));
            setting.min = Number(Need(s[i], at, "min"), Child(at, "min"), 0, 1);
            // Each bound limits the next: max may not be below min, and the default must lie
            // between them. With min 0.25 and max 0.5, a default of 0.6 is refused with "must be
            // from 0.25 to 0.5".
            setting.max = Number(Need(s[i], at, "max"), Child(at, "max"), setting.min, 1);
            setting.value = Number(Need(s[i], at, "default"), Child(at, "default"), setting.min, setting.max);
            unique(setting.key, Child(at, "key"));
            p.settings.push_back(setting);
        }
    }
    keys.clear();
    const Json& classes = Need(root, "", "classes");
    if (!classes.is_array() || classes.empty()) Refuse("/classes", "must be a list of classes");
    for (std::size_t i = 0; i < classes.size(); ++i) {
        p.classes.push_back(ReadClass(classes[i], Child("/classes", i), p));
        unique(p.classes.back().key, Child(Child("/classes", i), "key"));
    }
}

AreaProfile ReadProfile(const Json& root) {
    // The format first: a file that is no profile at all is told so, not what else is amiss.
    if (!root.is_object()) Refuse("/", "must be an object");
    if (Text(Need(root, "", "format"), "/format") != "flatcard-area-profile")
        Refuse("/format", "must be \"flatcard-area-profile\"");
    CheckKeys(root, "", {"format", "version", "name", "title", "edition", "total", "area", "rounding", "figures",
                         "enclosures", "settings", "classes"});
    // A version outside 0 to 1000 gets the range message from Number; one inside it, such as 2, is
    // told which version is read.
    if (Number(Need(root, "", "version"), "/version", 0, 1000) != 1) Refuse("/version", "this host reads version 1");
    AreaProfile p;
    p.name = Text(Need(root, "", "name"), "/name");
    // The name is used on the command line and in the project file, so separators and blanks are
    // kept out of it. A hyphen, as in "oenorm-b1800", is allowed.
    if (p.name.find_first_of("=,/ \t") != std::string::npos) Refuse("/name", "must be one word");
    p.title = Text(Need(root, "", "title"), "/title");
    p.edition = Text(Need(root, "", "edition"), "/edition");
    p.totalTitle = Text(Need(root, "", "total"), "/total");
    p.areaIndex = Choice<int>(Need(root, "", "area"), "/area",
                              {{"area0", 0}, {"area1", 1}, {"area2", 2}, {"area3", 3}, {"area4", 4}});
    ReadRounding(Need(root, "", "rounding"), "/rounding", p);
    ReadLists(root, p);
    return p;
}

std::string LineAndColumn(const std::string& text, std::size_t offset) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Changes only A to Z, whatever the locale, so the bytes of a multi-byte UTF-8 letter pass through
// unaltered and match only themselves.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A glob over bytes: '*' any run, '?' one byte, letter case ignored (ASCII).
bool Matches(std::string_view pattern, std::string_view text) {
    // star is the place of the last '*' met in the pattern and mark the text position up to which
    // its run reaches so far. Going back to the last star is enough, so no recursion is needed.
    std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(text[t]))) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            // On a mismatch the last star's run takes one byte more and the pattern resumes right
            // after the star. For "*ab" on "aab", the "b" fails against the second "a", the run
            // grows to one byte, and "ab" then matches the rest.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // The text is used up, so what is left of the pattern may only be stars, which match an empty
    // run: "bath*" matches "bath", but "bath?" does not.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

// The order in the file decides: a class with narrow patterns has to stand before one with broad
// patterns. An empty code or name is never tried, so a room with neither gets nullptr even if a
// class has the pattern "*". The pointer leads into classes and is good until that list changes or
// goes away.
const AreaClass* AreaProfile::ClassOf(const std::string& code, const std::string& name) const {
    for (const AreaClass& c : classes)
        for (const std::string& pattern : c.categories)
            if ((!code.empty() && Matches(pattern, code)) || (!name.empty() && Matches(pattern, name))) return &c;
    return nullptr;
}

// The pointer leads into figures, so it must not be kept while figures are still being added.
// ReadClass calls this only after that list is complete.
const AreaFigureKind* AreaProfile::Figure(const std::string& key) const {
    for (const AreaFigureKind& f : figures)
        if (f.key == key) return &f;
    return nullptr;
}

// Keys of settings that were read from a file are never empty, so a class with an empty
// weightSetting matches none and falls through to its own weight.
double AreaProfile::WeightOf(const AreaClass& c) const {
    for (const AreaSetting& s : settings)
        if (s.key == c.weightSetting) return s.value;
    return c.weight;
}

std::string AreaProfile::RoundingText() const {
    static const char* const counts[] = {"no decimals", "one decimal", "two decimals", "three decimals",
                                         "four decimals"};
    // Reading allows only 0 to 4, but the field can be set by other code; the clamp keeps the
    // index inside the table.
    std::string text = counts[std::clamp(decimals, 0, 4)];
    text += mode == RoundingMode::HalfAwayFromZero ? ", half away from zero" : ", cut off";
    text += roundAt == RoundingPlace::Room ? ", each room's weighted area rounded, the sums of rounded values"
                                           : ", each sum of exact values rounded once";
    return text;
}

bool ReadAreaProfile(const std::string& text, const std::string& file, AreaProfile* profile, std::string* problem) {
    // parse_error is itself a Json::exception, so its handler has to stand before the general one.
    // Its byte counts from one, hence the step back before LineAndColumn.
    try {
        Json root = Json::parse(text);
        // Built in a local and moved out only when every check has passed, so a throw at any point
        // leaves *profile as it was.
        AreaProfile p = ReadProfile(root);
        p.file = file;
        *profile = std::move(p);
        return true;
    } catch (const Json::parse_error& e) {
        *problem = file + ":" + LineAndColumn(text, e.byte == 0 ? 0 : e.byte - 1) + ": not JSON";
    } catch (const Refusal& r) {
        *problem = file + ":" + (r.place.empty() ? "/" : r.place) + ": " + r.what;
    } catch (const Json::exception& e) {
        *problem = file + ": " + e.what();
    }
    return false;
}

const std::vector<std::string>& ShippedProfileNames() {
    // Each name is also the stem of a file in FC_AREA_PROFILE_DIR, so a name added here needs its
    // .json file there.
    static const std::vector<std::string> names = {"woflv", "din277", "oenorm-b1800"};
    return names;
}

bool LoadAreaProfile(const std::string& nameOrFile, AreaProfile* profile, std::string* problem) {
    const auto& shipped = ShippedProfileNames();
    // A shipped name wins over a file of the same name in the working directory; such a file can
    // still be reached as "./woflv". The comparison is exact, letter case included.
    const bool isShipped = std::find(shipped.begin(), shipped.end(), nameOrFile) != shipped.end();
    const std::string path =
        isShipped ? std::string(FC_AREA_PROFILE_DIR) + "/" + nameOrFile + ".json" : nameOrFile;
    // Opened as binary so that the offsets of the parser count the bytes as they are in the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::string names;
        for (const std::string& n : shipped)
            names += (names.empty() ? "" : ", ") + n;
        *problem = "area profile " + nameOrFile + ": no shipped profile of that name (" + names +
                   ") and no file there";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ReadAreaProfile(text.str(), path, profile, problem);
}

bool ApplyAreaSetting(AreaProfile* profile, const std::string& key, double value, std::string* problem) {
    for (AreaSetting& s : profile->settings) {
        if (s.key != key) continue;
        // Checked before anything is stored, so a refused value leaves the earlier one in force.
        // The bounds themselves are allowed, and a NaN is refused.
        if (!(value >= s.min && value <= s.max)) {
            *problem = "area profile " + profile->name + ": setting " + key + " must be from " +
                       Plain(s.min) + " to " + Plain(s.max);
            return false;
        }
        s.value = value;
        return true;
    }
    *problem = "area profile " + profile->name + " has no setting " + key;
    return false;
}

double RoundArea(double x, int decimals, RoundingMode mode) {
    // Infinity and NaN have no decimals to round and go back unchanged.
    if (!std::isfinite(x)) return x;
    // Scaling can land just beside the decimal meant: 1.005 * 100 gives 100.49999999999999, which
    // would round to 100. Rounding to a millionth first makes it 100.5, then 101, so 1.01. Cutting
    // off needs it as well: 0.29 * 100 gives 28.999999999999996 and would be cut to 28.
    const double scale = std::pow(10.0, decimals);
    // Cleaned to nine significant decimals past the rounding place, the decimal the value stands for.
    const double scaled = std::round(x * scale * 1e6) / 1e6;
    // Both modes treat a negative value as the mirror image of the positive one: trunc goes
    // towards zero and round takes halves away from it.
    return (mode == RoundingMode::Down ? std::trunc(scaled) : std::round(scaled)) / scale;
}

} // namespace Headless
