#pragma once
// Operator passwords: a salted PBKDF2-SHA256 digest stored as one text
// "pbkdf2-sha256$<iterations>$<salt b64>$<digest b64>". One function for
// every program that sets or checks a password.
#include <QString>

namespace ktv {

// The most characters of an operator password, as the operator dialog takes it.
constexpr int kMaxPasswordLength = 12;

QString hashPassword(const QString &password);
// False for an empty or malformed stored value ("no password set").
bool verifyPassword(const QString &password, const QString &stored);
// Iterations used for new digests.
int passwordIterations();
// Test binaries lower the cost of new digests (never below 1000) so test
// databases are made quickly; programs never call it, so no setting or
// environment can weaken a real digest.
void setTestPasswordIterations(int iterations);

// A program's operation password (the day wizard's): a digest in
// etc/<program>.ini, section Security, key OperationPassword. Setting an
// empty password is refused (false), as is a file that cannot be written.
bool setOperationPassword(const QString &program, const QString &password);
bool hasOperationPassword(const QString &program);
bool checkOperationPassword(const QString &program, const QString &typed);

} // namespace ktv
