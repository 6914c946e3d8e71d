// LayerActions.cpp - lock, unlock, layer, combination and suspend-groups: what protects elements from edits.
#include "Actions.hpp"

#include "ElementAssignments.hpp"
#include "ElementQueries.hpp"
#include "Host.hpp"
#include "NumberText.hpp"
#include "UserActions.hpp"

namespace Headless {

namespace {

struct LockArgs {
    bool lock = true;
    std::vector<std::string> refs;
};

bool ParseLock(ArgReader& a, LockArgs& args) {
    return a.Refs(&args.refs) && a.End();
}

bool ParseUnlock(ArgReader& a, LockArgs& args) {
    // Set before the shared parser runs, which reads only the references and leaves the flag
    // alone.
    args.lock = false;
    return ParseLock(a, args);
}

bool RunLock(ActionContext& c, const LockArgs& args) {
    std::vector<API_Guid> guids;
    if (!ResolveElementList(c.host.model(), args.refs, false, &guids, &c.problem)) return false;
    // All elements change within one call, after every reference has been resolved, so a wrong
    // reference locks nothing.
    ChangeQuietly(args.lock ? "Lock" : "Unlock", [&](Model& m) {
        for (const API_Guid& g : guids)
            m.Edit(g).locked = args.lock;
    });
    return true;
}

struct LayerArgs {
    std::string layer;
    std::string op;  // hide, show, lock, unlock, flags
    Int16 flags = 0; // flags: the whole flag word
};

bool ParseLayer(ArgReader& a, LayerArgs& args) {
    if (!a.Any("a layer (index or name)", &args.layer) ||
        !a.OneOf("hide, show, lock, unlock or flags", {"hide", "show", "lock", "unlock", "flags"}, &args.op))
        return false;
    // Only "flags" takes a number; after any other word End() refuses further text.
    if (args.op == "flags") {
        long long flags = 0;
        if (!a.Int("the layer's flags (0 to 0xFFFF)", &flags)) return false;
        if (flags < 0 || flags > 0xFFFF) return a.Fail("layer flags are 16 bits: 0 to 0xFFFF");
        // Goes through the unsigned type to keep the bit pattern: 0xFFFF is stored as -1, with all
        // 16 bits set.
        args.flags = static_cast<Int16>(static_cast<UInt16>(flags));
    }
    return a.End();
}

bool RunLayer(ActionContext& c, const LayerArgs& args) {
    Model& model = c.host.model();
    API_AttributeIndex index = 0;
    if (!LayerIndex(model, args.layer, &index)) return c.Fail("layer \"" + args.layer + "\" does not exist");
    // The current word is the starting point, so hide, show, lock and unlock change one bit and
    // keep the rest.
    Int16 flags = model.layers[index].flags;
    const std::string& op = args.op;
    // hide and show work on the hidden bit, lock and unlock on the locked one; the first word of
    // each pair sets it, the second clears it. For "flags" the bit is not used.
    Int16 bit = op == "hide" || op == "show" ? APILay_Hidden : APILay_Locked;
    if (op == "flags")
        flags = args.flags; // every bit as given, those the host has no meaning for too
    else
        flags = static_cast<Int16>(op == "hide" || op == "lock" ? (flags | bit) : (flags & ~bit));
    ChangeQuietly("Layer Settings", [&](Model& m) { m.SetLayerFlags(index, flags); });
    return true;
}

struct CombinationArgs {
    std::string combination; // index or name
};

bool ParseCombination(ArgReader& a, CombinationArgs& args) {
    return a.Any("a layer combination (index or name)", &args.combination) && a.End();
}

bool RunCombination(ActionContext& c, const CombinationArgs& args) {
    Model& model = c.host.model();
    API_AttributeIndex index = 0;
    long long number = 0;
    // A number counts only if a combination has that index; otherwise the text may still be a
    // name.
    if (ParseInt(args.combination, &number) &&
        model.layerCombinations.count(static_cast<API_AttributeIndex>(number)))
        index = static_cast<API_AttributeIndex>(number);
    // Runs even after an index was found, so a name wins over a number: with a combination named
    // "3", the word 3 selects that one and not index 3.
    for (const auto& [i, combination] : model.layerCombinations)
        if (combination.name == args.combination) index = i;
    // 0 is the mark for "not found", so no usable combination may have index 0.
    if (index == 0) return c.Fail("layer combination \"" + args.combination + "\" does not exist");
    ChangeQuietly("Layer Combination", [&](Model& m) { m.ApplyLayerCombination(index); });
    return true;
}

struct SuspendGroupsArgs {
    bool on = false;
};

bool ParseSuspendGroups(ArgReader& a, SuspendGroupsArgs& args) {
    std::string word;
    if (!a.OneOf("on or off", {"on", "off"}, &word)) return false;
    args.on = word == "on";
    return a.End();
}

bool RunSuspendGroups(ActionContext& c, const SuspendGroupsArgs& args) {
    // Set directly on the model and not through ChangeQuietly, unlike the other actions here.
    c.host.model().suspendGroups = args.on;
    return true;
}

} // namespace

ActionHandlers LockAction() {
    return Handlers(ParseLock, RunLock);
}
ActionHandlers UnlockAction() {
    return Handlers(ParseUnlock, RunLock);
}
ActionHandlers LayerAction() {
    return Handlers(ParseLayer, RunLayer);
}
ActionHandlers CombinationAction() {
    return Handlers(ParseCombination, RunCombination);
}
ActionHandlers SuspendGroupsAction() {
    return Handlers(ParseSuspendGroups, RunSuspendGroups);
}

} // namespace Headless
