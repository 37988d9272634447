/*
 * Runs the registration function of each procedure group, once per process however often it is
 * called.
 */
#include "database/Schema.h"
#include "database/procs/Procs.h"

namespace ktv {

void registerAllProcedures()
{
    static bool done = false;
    if (done) return;
    // Set before the calls, so a group that throws is not tried again later.
    done = true;
    procs::registerCoreProcedures();
    procs::registerRoomProcedures();
    procs::registerReportProcedures();
    procs::registerMemberProcedures();
    procs::registerOrderProcedures();
    procs::registerDayCloseProcedures();
    procs::registerBillProcedures();
    procs::registerMoveProcedures();
    procs::registerProductionProcedures();
    procs::registerReserveProcedures();
    procs::registerInstantPayProcedures();
}

} // namespace ktv
