// ApiTeamwork.cpp - reservation of elements in a shared project.
#include "ACAPinc.hpp"
#include "Host.hpp"

#include <algorithm>

using Headless::Host;

// Takes each free element for team.me and reports the others through conflicts. The result is
// NoError even when elements were left with their holders, so a caller has to read the table,
// which is added to here and not cleared first.
GSErrCode ACAPI_TeamworkControl_ReserveElements(const GS::Array<API_Guid>& elemGuids,
                                                GS::HashTable<API_Guid, short>* conflicts,
                                                bool /*enableDialogs*/) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_TeamworkControl_ReserveElements")) return err;
    Host& host = Host::Get();
    Headless::Model& model = host.model();
    Headless::Team& team = model.team;
    if (!team.shared) return NoError; // everything is mine already
    int granted = 0, left = 0;
    for (const API_Guid& guid : elemGuids) {
        // The one-time refusal is looked up before the element itself, so it is spent even on a
        // guid that is gone or already mine. If a free guid stands twice in elemGuids and once in
        // refuseNextReservation, its first entry is left and its second can be granted.
        auto once = std::find(team.refuseNextReservation.begin(), team.refuseNextReservation.end(), guid);
        bool refusedOnce = once != team.refuseNextReservation.end();
        if (refusedOnce) team.refuseNextReservation.erase(once); // this request uses it up
        Headless::Element* element = model.FindAlive(guid);
        if (element == nullptr || element->holder == team.me) continue;
        bool refused = refusedOnce || std::find(team.refuseReservation.begin(), team.refuseReservation.end(),
                                                guid) != team.refuseReservation.end();
        if (element->holder.empty() && !refused) {
            // A reservation is no model change: it is not recorded in the open undo step.
            element->holder = team.me;
            ++granted;
            continue;
        }
        ++left;
        if (conflicts != nullptr) {
            auto member = std::find(team.members.begin(), team.members.end(), element->holder);
            // Member ids are positions counted from 1: the third member gives 3. A holder who is
            // not in the list gives 0.
            short memberId =
                member == team.members.end() ? 0 : static_cast<short>(member - team.members.begin() + 1);
            conflicts->Put(guid, memberId);
        }
    }
    host.transcript.Emit("info",
                         "teamwork: reserved " + std::to_string(granted) + ", left " + std::to_string(left) +
                             " with their holders",
                         {{"reserved", granted}, {"left", left}});
    return NoError;
}
