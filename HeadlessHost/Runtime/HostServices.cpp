// HostServices.cpp - the host's own calls into the loaded add-on: menu commands and palette messages.
#include "HostServices.hpp"

#include "Host.hpp"
#include "TextFormat.hpp"

#include <algorithm>
#include <cstdio>

namespace Headless {

namespace {

const char* MessageName(API_PaletteMessageID message) {
    switch (message) {
    case APIPalMsg_ClosePalette:
        return "close";
    case APIPalMsg_HidePalette_Begin:
        return "hide begin";
    case APIPalMsg_HidePalette_End:
        return "hide end";
    case APIPalMsg_DisableItems_Begin:
        return "disable begin";
    case APIPalMsg_DisableItems_End:
        return "disable end";
    case APIPalMsg_OpenPalette:
        return "open";
    case APIPalMsg_IsPaletteVisible:
        return "is visible";
    }
    // Reached by a value outside the listed messages, which a cast number can produce.
    return "unknown";
}

} // namespace

GSErrCode RunMenuCommand(short menuResId, short itemIndex) {
    Host& host = Host::Get();
    const AddOnRegistry& registry = host.registry;
    bool registered =
        std::any_of(registry.menus.begin(), registry.menus.end(),
                    [menuResId](const MenuRegistration& m) { return m.menuResId == menuResId; });
    APIMenuCommandProc* handler = nullptr;
    if (auto it = registry.menuHandlers.find(menuResId); it != registry.menuHandlers.end())
        handler = it->second;
    else if (!registry.menuHandlers.empty())
        handler = registry.menuHandlers.begin()->second;

    std::string text;
    if (auto it = host.resources.stringLists.find(menuResId);
        it != host.resources.stringLists.end() && !it->second.empty())
        text = ToUtf8(it->second[0]);
    std::string line = "menu " + std::to_string(menuResId) + (text.empty() ? "" : " \"" + text + "\"");
    if (!registered) line += " (not a registered menu)";
    if (handler == nullptr) {
        host.transcript.Emit("menu", line + ": the add-on installed no menu handler",
                             {{"id", menuResId},
                              {"item", itemIndex},
                              {"text", text},
                              {"registered", registered},
                              {"result", APIERR_NOTREGISTERED}});
        return APIERR_NOTREGISTERED;
    }
    host.transcript.Emit(
        "menu", line, {{"id", menuResId}, {"item", itemIndex}, {"text", text}, {"registered", registered}});
    API_MenuParams params{};
    params.menuItemRef.menuResID = menuResId;
    params.menuItemRef.itemIndex = itemIndex;
    GSErrCode result = handler(&params);
    host.toolkit.Flush();
    if (result != NoError)
        host.transcript.Emit("menu",
                             "menu " + std::to_string(menuResId) + " answered " + std::to_string(result) +
                                 " (" + ErrorCodeHex(result) + ")",
                             {{"id", menuResId}, {"result", result}});
    return result;
}

GSErrCode SendPaletteMessage(API_PaletteMessageID message, GS::IntPtr param, const Int32* refId) {
    Host& host = Host::Get();
    // A copy: the callback may register or unregister palettes.
    std::vector<PaletteRegistration> palettes = host.registry.palettes;
    if (palettes.empty()) return APIERR_NOTREGISTERED;
    GSErrCode first = NoError;
    for (const PaletteRegistration& palette : palettes) {
        const Int32 to = refId != nullptr ? *refId : palette.refId;
        const bool own = to == palette.refId;
        if (message != APIPalMsg_IsPaletteVisible || !own)
            host.transcript.Emit("action",
                                 std::string("palette message ") + std::to_string(message) + " (" +
                                     MessageName(message) + ") to palette " + std::to_string(palette.refId) +
                                     (own ? "" : " with the reference id " + std::to_string(to)),
                                 {{"message", message}, {"refId", to}, {"palette", palette.refId}});
        GSErrCode result = palette.callback(to, message, param);
        if (result != NoError)
            host.transcript.Emit("action",
                                 "palette " + std::to_string(palette.refId) + " answered " +
                                     std::to_string(result) + " (" + ErrorCodeHex(result) + ")",
                                 {{"message", message}, {"palette", palette.refId}, {"result", result}});
        if (first == NoError) first = result;
    }
    host.toolkit.Flush();
    return first;
}

bool IsPaletteVisible(const API_Guid& guid) {
    for (const PaletteRegistration& palette : Host::Get().registry.palettes) {
        // The first palette with this guid decides, and a guid nobody registered counts as not
        // visible.
        if (palette.guid != guid) continue;
        bool visible = false;
        // The answer comes back through the pointer passed as a number, not through the return
        // code, which is ignored. A callback that writes nothing leaves it false.
        palette.callback(palette.refId, APIPalMsg_IsPaletteVisible, reinterpret_cast<GS::IntPtr>(&visible));
        return visible;
    }
    return false;
}

void FlushUi() {
    Host::Get().toolkit.Flush();
}

} // namespace Headless
