#include "shared/RoomRules.h"

namespace ktv::shared {

const RoomRules &cashierRoomRules()
{
    using S = RoomState;
    const RoomStates any = RoomStates::all();
    static const RoomRules rules{
        // The guarded state change, by resulting state. Opening never goes
        // through it: 3 and 4 come from 0, 1 or 2 only by the procedure.
        // A room a move or merge left requesting a change is set free too.
        {RoomOp::SetState, {}, {S::LedIn, S::ChangeRequested, S::PaidNotLeft, S::Repair}, {S::Free}},
        {RoomOp::SetState, {}, {S::LedIn}, {S::Reserved}},
        {RoomOp::SetState, {}, {S::Free, S::Reserved}, {S::LedIn}},
        {RoomOp::SetState, {}, {S::ChangeRequested, S::BillRequested, S::BillPrinting}, {S::Occupied}},
        {RoomOp::SetState, {}, {S::ChangeRequested, S::BillRequested, S::BillPrinting}, {S::Member}},
        {RoomOp::SetState, {}, any, {S::ChangeRequested}},
        {RoomOp::SetState, {}, any, {S::BillRequested}},
        {RoomOp::SetState, {}, any, {S::BillPrinting}},
        {RoomOp::SetState, {}, any, {S::PaidNotLeft}},
        {RoomOp::SetState, {}, any, {S::Repair}},

        {RoomOp::Open, {S::Free, S::Reserved, S::LedIn}, {S::Free, S::Reserved, S::LedIn}, {S::Occupied, S::Member}},
        {RoomOp::SecondOpen, {S::PaidNotLeft}, {S::PaidNotLeft}, {S::Occupied, S::Member}},
        {RoomOp::Free, {S::ChangeRequested, S::PaidNotLeft, S::Repair},
         {S::LedIn, S::ChangeRequested, S::PaidNotLeft, S::Repair}, {S::Free}},
        {RoomOp::Repair, {S::Free, S::PaidNotLeft}, {S::Free, S::PaidNotLeft}, {S::Repair}},
        // Moving, ordering and supplementary items: the board offers them on
        // an occupied room; the gate also takes a bill requested or being
        // printed, which first goes back to occupied.
        {RoomOp::Work, {S::Occupied, S::Member}, {S::Occupied, S::Member, S::BillRequested, S::BillPrinting}, {}},
        // The board takes a room requesting or printing its bill back to
        // occupied.
        {RoomOp::Resume, {S::BillRequested, S::BillPrinting}, {S::BillRequested, S::BillPrinting}, {S::Occupied}},
        // A bill is asked for by guests in the room: an instant-pay table
        // carries an open bill while free too.
        {RoomOp::RequestBill, {}, {S::Occupied, S::Member}, {S::BillRequested}},
    };
    return rules;
}

const RoomRules &lobbyRoomRules()
{
    using S = RoomState;
    static const RoomRules rules{
        {RoomOp::Open, {S::Free, S::Reserved, S::LedIn}, {S::Free, S::Reserved, S::LedIn}, {S::Occupied, S::Member}},
        // Ordering, the order query and the room check take an occupied
        // room only: a bill requested or being printed is refused.
        {RoomOp::Order, {S::Occupied, S::Member}, {S::Occupied, S::Member}, {}},
        {RoomOp::Work, {S::Occupied, S::Member}, {S::Occupied, S::Member}, {}},
    };
    return rules;
}

const RoomRules &receptionRoomRules()
{
    using S = RoomState;
    const RoomStates any = RoomStates::all();
    static const RoomRules rules{
        // The guarded state change, by resulting state; the reception sets
        // 2 (guide), 1 and 0 (cancel the guiding, set free) through it. A
        // room a move left in 5 may be set free as well.
        {RoomOp::SetState, {}, {S::LedIn, S::ChangeRequested, S::PaidNotLeft, S::Repair}, {S::Free}},
        {RoomOp::SetState, {}, {S::LedIn}, {S::Reserved}},
        {RoomOp::SetState, {}, {S::Free, S::Reserved}, {S::LedIn}},
        {RoomOp::SetState, {}, any, {S::Occupied}},
        {RoomOp::SetState, {}, any, {S::Member}},
        {RoomOp::SetState, {}, any, {S::ChangeRequested}},
        {RoomOp::SetState, {}, any, {S::BillRequested}},
        {RoomOp::SetState, {}, any, {S::BillPrinting}},
        {RoomOp::SetState, {}, any, {S::PaidNotLeft}},
        {RoomOp::SetState, {}, any, {S::Repair}},

        {RoomOp::GuideIn, {S::Free, S::Reserved}, {S::Free, S::Reserved}, {S::LedIn}},
        {RoomOp::CancelGuide, {S::LedIn}, {S::LedIn}, {S::Reserved, S::Free}},
        // The opening procedure also takes a room paid but not left.
        {RoomOp::Open, {S::Free, S::Reserved, S::LedIn}, {S::Free, S::Reserved, S::LedIn, S::PaidNotLeft},
         {S::Occupied, S::Member}},
        {RoomOp::SecondOpen, {S::PaidNotLeft}, {S::PaidNotLeft}, {S::Occupied, S::Member}},
        {RoomOp::Move, {S::Occupied, S::Member}, {S::Occupied, S::Member}, {}},
        {RoomOp::Work, {S::Occupied, S::Member}, {S::Occupied, S::Member}, {}},
        {RoomOp::Free, {S::ChangeRequested, S::PaidNotLeft, S::Repair},
         {S::LedIn, S::ChangeRequested, S::PaidNotLeft, S::Repair}, {S::Free}},
        {RoomOp::Repair, {S::Free, S::PaidNotLeft}, {S::Free, S::PaidNotLeft}, {S::Repair}},
        {RoomOp::Reserve, {S::Free, S::PaidNotLeft, S::Repair}, {S::Free, S::PaidNotLeft, S::Repair}, {S::Reserved}},
        {RoomOp::CancelReserve, {S::Reserved}, {S::Reserved}, {S::Free}},
        {RoomOp::MoveReserve, {S::Reserved}, {S::Reserved}, {S::Free}},
        {RoomOp::TakeReserve, {S::Free, S::PaidNotLeft}, {S::Free, S::PaidNotLeft}, {S::Reserved}},
        {RoomOp::ViewReserve, {S::Reserved}, {S::Reserved}, {}},
    };
    return rules;
}

} // namespace ktv::shared
