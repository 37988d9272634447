#pragma once
// A personnel data module on a demo test database, with the administrator
// and rights a test chooses.
#include "personnel/DataModule.h"
#include "tests/support/TestVenue.h"
#include "platform/Clock.h"
#include "platform/Dataset.h"

namespace ktv::test {

inline std::unique_ptr<personnel::TDMod> personnelModule(const TestDatabase &tdb, bool allRights = true)
{
    auto dm = dataModuleOn<personnel::TDMod>(tdb);
    dm->UserID = QStringLiteral("000007");
    dm->UserName = QStringLiteral("周丽");
    dm->CanCreateApplicant = dm->CanAssess = dm->CanCreateFile = dm->CanChangePost = dm->CanRewardPunish = allRights;
    return dm;
}

inline QVariant one(const QSqlDatabase &db, const QString &sql, const QVariantMap &p = {}) { return scalar(db, sql, p); }

} // namespace ktv::test
