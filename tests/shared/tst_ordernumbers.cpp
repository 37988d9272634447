// Order numbers taken by several processes from one database are all
// distinct: the counter is one atomic statement (a sequence on PostgreSQL).
#include "shared/DModCore.h"
#include "platform/IniFile.h"
#include <QApplication>
#include "database/Schema.h"
#include "database/procs/Procs.h"
#include "tests/support/TestDb.h"
#include <QProcess>
#include <QSet>
#include <QtTest>

using namespace ktv;
using namespace ktv::shared;

class TstOrderNumbers : public QObject {
    Q_OBJECT
private slots:
    void twoProcessesTakeDistinctNumbers()
    {
        KTV_REQUIRE_ENGINE();
        test::TestDatabase tdb;
        tdb.applyEnvironment();
        test::Installation inst({QStringLiteral("libAmbrel.so")});
        const int perProcess = 1000;
        QList<QProcess *> procs;
        for (int i = 0; i < 2; ++i) {
            auto *p = new QProcess(this);
            p->setProgram(QCoreApplication::applicationFilePath());
            p->setArguments({QStringLiteral("--take"), QString::number(perProcess), inst.dir()});
            procs << p;
        }
        for (QProcess *p : procs) p->start();
        QSet<qint64> seen;
        for (QProcess *p : procs) {
            QVERIFY(p->waitForFinished(600000));
            QCOMPARE(p->exitCode(), 0);
            const QList<QByteArray> lines = p->readAllStandardOutput().split('\n');
            int n = 0;
            for (const QByteArray &l : lines) {
                if (l.isEmpty()) continue;
                QVERIFY2(!seen.contains(l.toLongLong()), l.constData());
                seen.insert(l.toLongLong());
                ++n;
            }
            QCOMPARE(n, perProcess);
        }
        QCOMPARE(seen.size(), 2 * perProcess);
        QCOMPARE(procs::lastOrderNo(tdb.db()), qint64(2 * perProcess));
    }
};

// Child mode: connects through the agent like a program does and takes numbers.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--take")) {
        setProgramDirForTests(args[3]);
        TDModCore dm;
        if (!dm.ConnectDatabase()) return 3;
        const int n = args[2].toInt();
        QByteArray out;
        for (int i = 0; i < n; ++i) out += QByteArray::number(dm.GetNextOrderNo()) + '\n';
        fwrite(out.constData(), 1, size_t(out.size()), stdout);
        return 0;
    }
    TstOrderNumbers t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_ordernumbers.moc"
