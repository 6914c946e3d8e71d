// HostServices.hpp - what the host itself does to the loaded add-on: run its menu commands, send its
// palettes their messages, and show what changed in the user interface.
#pragma once

#include "APIdefs.hpp"

namespace Headless {

// Runs the add-on's menu handler for the given menu resource id, as when the user chooses the item.
// Any id may be run: the handler installed for it, else the add-on's menu handler (it tells its commands
// apart by id); the transcript notes an id that was not registered. Answers the handler's code, or
// APIERR_NOTREGISTERED when the add-on installed no handler at all.
GSErrCode RunMenuCommand(short menuResId, short itemIndex = 1);

// Sends every registered palette the message with its own reference id, in the order of registration; with
// refId, every palette's callback gets that reference id instead (a message meant for another palette).
// Any message number is sent, those the host never sends too. Answers the first nonzero code, or
// APIERR_NOTREGISTERED when no palette is registered.
GSErrCode SendPaletteMessage(API_PaletteMessageID message, GS::IntPtr param = 0,
                             const Int32* refId = nullptr);

// Asks the palette registered under guid (message 7); false when none is registered.
bool IsPaletteVisible(const API_Guid& guid);

// Emits the "palette" events that list changes left pending; call after each step that ran add-on code.
void FlushUi();

} // namespace Headless
