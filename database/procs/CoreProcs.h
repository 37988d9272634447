#pragma once
// Typed entries of the operation-log procedure.
#include "platform/Outcome.h"
#include <QSqlDatabase>
#include <QString>

namespace ktv::procs {

// usp_CreateSysOperateLog: one row of the operation log.
struct CreateSysOperateLog {
    QString userName = {};
    QString userId = {};
    QString operType = {};
    QString operDesc = {};
    Outcome call(const QSqlDatabase &db) const;
};

} // namespace ktv::procs
