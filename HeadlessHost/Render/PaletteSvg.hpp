// PaletteSvg.hpp - a built palette (or dialog) drawn as the host shows it, from its live toolkit state.
#pragma once

#include "Toolkit.hpp"

#include <string>

namespace Headless {

// Title bar, then every item at its rectangle: separators, texts, list boxes with their header texts, tab
// fields and rows (the selected row highlighted), and buttons. Disabled items are greyed; a hidden panel
// is drawn faded, with "(hidden)" after its title, so a session can still show what it holds.
std::string RenderPaletteSvg(const PanelState& palette);

} // namespace Headless
