// RoomMatching.hpp - which storey and which room of one version is which of the other: rooms by GUID, else
// by storey and number, else by outline; and the rooms split into several or merged into one.
#pragma once

#include "VersionRooms.hpp"

#include <cstddef>
#include <vector>

namespace Headless::Compare {

inline constexpr std::size_t None = static_cast<std::size_t>(-1);

// Two outlines are one room redrawn when what they share covers this share of the larger of them.
inline constexpr double SameRoomShare = 0.9;
// A room is a part of another (split off it, or merged into it) when this share of its own area lies in it.
inline constexpr double PartShare = 0.8;

enum class MatchedBy { Nothing = 0, Guid = 1, Number = 2, Outline = 3 };

// A room divided into parts: one room of the older version split into rooms of the newer, or rooms of the
// older merged into one of the newer. The parts are the rooms that took its place, the one matched to it
// among them.
struct Division {
    std::size_t room = None;        // split: an older room; merge: a newer one
    std::vector<std::size_t> parts; // split: newer rooms; merge: older ones, in project order
};

struct Matching {
    std::vector<std::size_t> newStoreyOf; // by older storey; None: the storey is gone
    std::vector<std::size_t> oldStoreyOf; // by newer storey; None: the storey is new
    std::vector<std::size_t> newOf;       // by older room; None: no room of the newer version is it
    std::vector<std::size_t> oldOf;       // by newer room
    std::vector<MatchedBy> by;            // by older room
    std::vector<Division> splits;
    std::vector<Division> merges;
};

// Storeys by name (where one name is one storey in both), else by index; rooms by GUID, then by storey and
// number (a number one room has on its storey in both), then by outline (SameRoomShare); then, among what is
// left, the splits and merges (PartShare, at least two parts).
Matching MatchVersions(const Version& older, const Version& newer);

} // namespace Headless::Compare
