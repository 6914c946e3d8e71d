// UiAnswers.cpp - hands out the script's queued answers to alerts and dialogs, first in, first out.
#include "UiAnswers.hpp"

namespace Headless {

bool UiAnswers::NextAlert(short alertId, short* button) {
    auto it = alerts.find(alertId);
    if (it == alerts.end() || it->second.empty()) return false;
    if (button != nullptr) *button = it->second.front();
    it->second.pop_front();
    return true;
}

bool UiAnswers::NextDialog(std::vector<DialogAction>* actions) {
    if (dialogs.empty()) return false;
    if (actions != nullptr) *actions = std::move(dialogs.front());
    dialogs.pop_front();
    return true;
}

} // namespace Headless
