/*
 * Hashes passwords with salted PBKDF2-SHA256, checks them, and keeps an operation password per
 * program as such a digest in its ini file. Each digest carries its own salt and iteration count,
 * and verifyPassword uses those, so changing the count for new hashes leaves stored ones valid.
 */
#include "platform/Password.h"
#include "platform/IniFile.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace ktv {

namespace {
constexpr int kIterations = 120000;
constexpr int kLeastTestIterations = 1000;
int g_testIterations = 0;
} // namespace

int passwordIterations() { return g_testIterations > 0 ? g_testIterations : kIterations; }

// Smaller values are raised to 1000, so after one call the default count no longer applies in this
// process.
void setTestPasswordIterations(int iterations) { g_testIterations = qMax(kLeastTestIterations, iterations); }

namespace {
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, 32);
}
} // namespace

QString hashPassword(const QString &password)
{
    QByteArray salt(16, Qt::Uninitialized);
    // Four 32-bit values fill the 16 bytes of salt.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), 4);
    const int it = passwordIterations();
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(it)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(derive(password, salt, it).toBase64()));
}

bool verifyPassword(const QString &password, const QString &stored)
{
    const QStringList parts = stored.trimmed().split(QLatin1Char('$'));
    // Scheme, count, salt and key; base64 has no $, so the split is unambiguous.
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256")) return false;
    bool ok = false;
    const int it = parts[1].toInt(&ok);
    // The upper bound keeps a damaged count from stalling the check.
    if (!ok || it <= 0 || it > 10000000) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray want = QByteArray::fromBase64(parts[3].toLatin1());
    // The size test also keeps want[i] and got[i] within their 32 bytes below.
    if (salt.isEmpty() || want.size() != 32) return false;
    const QByteArray got = derive(password, salt, it);
    // Differences are gathered over all bytes instead of stopping at the first, so the time taken
    // does not show how much matched.
    unsigned char diff = 0;
    for (int i = 0; i < want.size(); ++i)
        diff |= static_cast<unsigned char>(got[i] ^ want[i]);
    return diff == 0;
}

namespace {
QString operationPasswordDigest(const QString &program)
{
    return IniFile(etcPath(program + QStringLiteral(".ini")))
        .readString(QStringLiteral("Security"), QStringLiteral("OperationPassword"))
        .trimmed();
}
} // namespace

bool setOperationPassword(const QString &program, const QString &password)
{
    if (password.isEmpty()) return false;
    // The digest is for the owner's eyes only, like the database file: the
    // file is made (or narrowed to) mode 0600 before the digest goes in, and
    // a rewrite keeps the file's mode.
    const QString path = etcPath(program + QStringLiteral(".ini"));
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (QFileInfo::exists(path)) {
        if (!QFile::setPermissions(path, ownerOnly)) return false;
    } else {
        QFile f(path);
        // NewOnly fails if the file has appeared since the test above, so one made with other
        // permissions is not taken over.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly)) return false;
    }
    return IniFile(path).writeString(QStringLiteral("Security"), QStringLiteral("OperationPassword"), hashPassword(password))
        && QFile::setPermissions(path, ownerOnly);
}

bool hasOperationPassword(const QString &program) { return !operationPasswordDigest(program).isEmpty(); }

bool checkOperationPassword(const QString &program, const QString &typed)
{
    // With no password stored, the empty digest fails the four-part test, so the answer is false.
    return !typed.isEmpty() && verifyPassword(typed, operationPasswordDigest(program));
}

} // namespace ktv
