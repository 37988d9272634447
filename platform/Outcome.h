#pragma once
// What a rule or a procedure decided: done, or refused with the reason the
// operator reads. The code tells refusals apart (a procedure's return
// value where there is one); 0 is done.
#include <QString>

namespace ktv {

struct Outcome {
    int code = 0;
    QString reason;

    bool done() const { return code == 0; }
    static Outcome ok() { return {}; }
    static Outcome refused(const QString &reason, int code = 1) { return {code == 0 ? 1 : code, reason}; }
};

} // namespace ktv
