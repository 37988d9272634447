#pragma once
// Registration of the stored-procedure families.
namespace ktv::procs {
void registerCoreProcedures();     // operation log and counters
}
