// ResourceIds.hpp - ids of the add-on's resources (Resources/Flatcard.rsrc).
#pragma once

constexpr short FC_STR_ADDON_NAME = 32000; // 1 name, 2 description template
constexpr short FC_MENU_CREATE = 32501;    // also the creation undo step's name (item 1)
constexpr short FC_MENU_PALETTE = 32502;
constexpr short FC_MENU_UPDATE_ALL = 32504; // also the update undo step's name (item 1)
constexpr short FC_MENU_CHECK_ALL = 32505;
constexpr short FC_MENU_LIVE_UPDATE = 32506;
constexpr short FC_MENU_CATCH_NEW = 32507;
constexpr short FC_MENU_SELF_TEST = 32508;
constexpr short FC_STR_PALETTE_HEADERS = 32513;

constexpr short FC_DIALOG_TOP_SELECTION = 32510;
constexpr short FC_PALETTE_CHECK = 32512;

constexpr short FC_ALERT_ERROR = 31001;
constexpr short FC_ALERT_RESERVE_ROOMS = 31010;
constexpr short FC_ALERT_RESERVE_STAMPS = 31011;
constexpr short FC_ALERT_UPDATE_REFUSED = 31012;
constexpr short FC_ALERT_COMMAND_ERROR = 31016;
constexpr short FC_ALERT_UNOFFICIAL_STAMP = 31018;
constexpr short FC_ALERT_ROOMS_WO_TOP_ID = 31019;
constexpr short FC_ALERT_ROOM_WO_TOP_ID_PARAM = 31020;
constexpr short FC_ALERT_LABEL_LAYER = 31021;

constexpr long long FC_RES_STAMP_LIBPART = 31990;
