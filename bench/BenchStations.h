#pragma once
// Stations for the benchmarks: the benchmark runs itself as child processes
// ("--child" followed by the given arguments) and times them together.
#include "platform/Db.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVector>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace ktv::bench {

// Starts one child per argument list, waits for all, returns the seconds taken.
inline double runStations(const QList<QStringList> &children)
{
    std::vector<std::unique_ptr<QProcess>> procs;
    QElapsedTimer t;
    t.start();
    for (const QStringList &args : children) {
        auto p = std::make_unique<QProcess>();
        p->start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
        procs.push_back(std::move(p));
    }
    for (auto &p : procs) {
        p->waitForFinished(-1);
        if (p->exitCode() != 0)
            fprintf(stderr, "station failed (%d): %s\n", p->exitCode(), p->readAllStandardError().constData());
    }
    return t.nsecsElapsed() / 1e9;
}

// The middle of a set of timings.
inline double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Runs `bench` on SQLite, then on PostgreSQL when a test server is given.
inline void onBothEngines(const std::function<void(const char *engine)> &bench)
{
    qputenv("KTV_TEST_ENGINE", "sqlite");
    bench("sqlite");
    if (!qEnvironmentVariableIsEmpty("KTV_TEST_PG_HOST")) {
        qputenv("KTV_TEST_ENGINE", "postgres");
        bench("postgres");
    }
}

// The entry of a benchmark with stations: as a child (started by
// runStations) it runs `child` on the arguments after "--child"; otherwise
// it runs `bench` on each engine.
inline int stationBenchMain(int argc, char **argv, const std::function<int(const QStringList &)> &child,
                            const std::function<void(const char *engine)> &bench)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args[1] == QLatin1String("--child")) return child(args.mid(2));
    onBothEngines(bench);
    return 0;
}

// The bare SQL: runs a SELECT and reads every value of every row. Each text
// is prepared once, as the programs' statement cache does.
struct BareSql {
    QSqlDatabase db;
    QHash<QString, QSqlQuery> prepared;

    int read(const QString &sql, const QVariantList &values)
    {
        auto it = prepared.find(sql);
        if (it == prepared.end()) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!q.prepare(sql)) throwSqlError(q.lastError(), sql);
            it = prepared.insert(sql, q);
        }
        QSqlQuery &q = *it;
        for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
        if (!q.exec()) throwSqlError(q.lastError(), sql);
        const int n = q.record().count();
        int rows = 0;
        while (q.next()) {
            for (int c = 0; c < n; ++c) q.value(c);
            ++rows;
        }
        q.finish();
        return rows;
    }
};

} // namespace ktv::bench
