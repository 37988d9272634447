#pragma once
// Stations for the benchmarks: the benchmark runs itself as child processes
// ("--child" followed by the given arguments) and times them together.
#include "platform/Db.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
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

// Microseconds on the machine's monotonic clock: the same clock in every process.
inline qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The timed pieces of work of a set of stations (orders, openings).
struct Timings {
    QVector<qint64> starts, ends;       // µs, one pair per piece done
    int failed = 0;

    int done() const { return int(starts.size()); }
    // From the first start to the last end.
    double seconds() const
    {
        if (starts.isEmpty()) return 0;
        return (*std::max_element(ends.cbegin(), ends.cend()) - *std::min_element(starts.cbegin(), starts.cend())) / 1e6;
    }
    double perSecond() const { return seconds() > 0 ? done() / seconds() : 0; }
    // The latency at or under which a share p (0..1) of the pieces finished, in ms.
    double percentileMs(double p) const
    {
        if (starts.isEmpty()) return 0;
        QVector<qint64> l(starts.size());
        for (int i = 0; i < l.size(); ++i) l[i] = ends[i] - starts[i];
        std::sort(l.begin(), l.end());
        const int at = std::clamp(int(std::ceil(p * l.size())) - 1, 0, int(l.size()) - 1);
        return l[at] / 1000.0;
    }
};

// The loop of a station that is timed piece by piece: it says "ready" once
// it is connected, then each "go N" line runs `work` N times back to back
// (its argument counts the pieces from 0 over the whole run), answering each
// piece with "done START END" (µs) or "failed"; "quit" or the end of the
// input ends it. `work` returns false for a refusal.
inline int stationLoop(const std::function<bool(int piece)> &work)
{
    printf("ready\n");
    fflush(stdout);
    char line[64];
    int piece = 0;
    while (fgets(line, sizeof line, stdin)) {
        int n = 0;
        if (sscanf(line, "go %d", &n) != 1) break;
        for (int i = 0; i < n; ++i, ++piece) {
            const qint64 start = nowUs();
            bool ok = false;
            try {
                ok = work(piece);
            } catch (const std::exception &e) {
                fprintf(stderr, "%s\n", e.what());
            }
            if (ok) printf("done %lld %lld\n", static_cast<long long>(start), static_cast<long long>(nowUs()));
            else printf("failed\n");
            fflush(stdout);
        }
    }
    return 0;
}

namespace detail {
struct Station {
    std::unique_ptr<QProcess> process;
    int answers = 0;
};

inline std::vector<Station> startStations(const QList<QStringList> &children)
{
    std::vector<Station> stations;
    for (const QStringList &args : children) {
        Station s;
        s.process = std::make_unique<QProcess>();
        s.process->start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
        stations.push_back(std::move(s));
    }
    // Every station connected before any starts.
    for (Station &s : stations) {
        while (!s.process->canReadLine())
            if (!s.process->waitForReadyRead(120000)) break;
        const QByteArray line = s.process->readLine().trimmed();
        if (line != "ready")
            fprintf(stderr, "station not ready: %s %s\n", line.constData(), s.process->readAllStandardError().constData());
    }
    return stations;
}

// Reads the answers a station has given so far.
inline void readAnswers(Station &s, Timings &t)
{
    while (s.process->canReadLine()) {
        const QByteArray line = s.process->readLine().trimmed();
        long long start = 0, end = 0;
        if (sscanf(line.constData(), "done %lld %lld", &start, &end) == 2) {
            t.starts << start;
            t.ends << end;
            ++s.answers;
        } else if (line == "failed") {
            ++t.failed;
            ++s.answers;
        }
    }
}

// Ends the stations; what they said on stderr (less Qt's note on the
// runtime folder) is printed once per distinct line with its count.
inline void stopStations(std::vector<Station> &stations)
{
    for (Station &s : stations) {
        s.process->write("quit\n");
        s.process->closeWriteChannel();
    }
    QMap<QByteArray, int> said;
    for (Station &s : stations) {
        s.process->waitForFinished(-1);
        if (s.process->exitCode() != 0) fprintf(stderr, "a station ended with exit code %d\n", s.process->exitCode());
        for (const QByteArray &l : s.process->readAllStandardError().split('\n'))
            if (!l.trimmed().isEmpty() && !l.startsWith("QStandardPaths:")) ++said[l.trimmed().left(300)];
    }
    for (auto it = said.cbegin(); it != said.cend(); ++it)
        fprintf(stderr, "stations said %d times: %s\n", it.value(), it.key().constData());
}
} // namespace detail

// Stations back to back: once every one is ready, all run `perStation`
// pieces at once.
inline Timings runSaturated(const QList<QStringList> &children, int perStation)
{
    std::vector<detail::Station> stations = detail::startStations(children);
    const QByteArray go = "go " + QByteArray::number(perStation) + "\n";
    // QProcess writes on its event loop or a wait on that process: each
    // station gets its line now, or the stations would start one by one.
    for (detail::Station &s : stations) {
        s.process->write(go);
        s.process->waitForBytesWritten(-1);
    }
    Timings t;
    for (detail::Station &s : stations) {
        detail::readAnswers(s, t);
        while (s.answers < perStation && s.process->waitForReadyRead(600000)) detail::readAnswers(s, t);
    }
    detail::stopStations(stations);
    return t;
}

// Two modes of the same stations run in turn (a, b, b, a, ...) for
// `rounds` rounds each; each keeps its round of most pieces per second, so a
// busy moment of the machine weighs on both alike.
inline std::pair<Timings, Timings> bestInTurn(int rounds, const std::function<Timings()> &a,
                                              const std::function<Timings()> &b)
{
    Timings ba, bb;
    auto keep = [](Timings &best, Timings t) {
        if (best.done() == 0 || t.perSecond() > best.perSecond()) best = std::move(t);
    };
    for (int i = 0; i < rounds; ++i) {
        if (i % 2 == 0) {
            keep(ba, a());
            keep(bb, b());
        } else {
            keep(bb, b());
            keep(ba, a());
        }
    }
    return {ba, bb};
}

// Stations paced like guests: each runs `perStation` pieces with a random
// pause between them (exponential, `meanPauseMs` on average, the first one
// counted from the start). The pieces run at the moments the pauses give, at
// once when they meet; a stretch in which no station has a piece running
// is skipped on the bench's own clock, so the run takes the busy time, not
// the hours of a night. `simulatedSeconds` gets the length of the night.
inline Timings runPaced(const QList<QStringList> &children, int perStation, double meanPauseMs, quint32 seed,
                        double *simulatedSeconds = nullptr)
{
    std::vector<detail::Station> stations = detail::startStations(children);
    const int n = int(stations.size());
    QRandomGenerator rng(seed);
    auto pause = [&] { return -std::log(1.0 - rng.generateDouble()) * meanPauseMs * 1000.0; };
    QVector<double> due(n);
    QVector<int> left(n, perStation);
    QVector<bool> busy(n, false);
    for (double &d : due) d = pause();
    const qint64 realStart = nowUs();
    double skipped = 0;
    int inFlight = 0;
    auto now = [&] { return double(nowUs() - realStart) + skipped; };

    Timings t;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    auto nextDue = [&] {
        double next = std::numeric_limits<double>::infinity();
        for (int s = 0; s < n; ++s)
            if (!busy[s] && left[s] > 0) next = std::min(next, due[s]);
        return next;
    };
    std::function<void()> dispatch = [&] {
        double v = now();
        const double next = nextDue();
        if (inFlight == 0) {
            if (std::isinf(next)) {
                loop.quit();
                return;
            }
            if (next > v) {
                skipped += next - v;
                v = next;
            }
        }
        for (int s = 0; s < n; ++s) {
            if (busy[s] || left[s] == 0 || due[s] > v) continue;
            stations[s].process->write("go 1\n");
            busy[s] = true;
            --left[s];
            ++inFlight;
        }
        const double after = nextDue();
        if (std::isinf(after)) timer.stop();
        else timer.start(int(std::max(0.0, std::ceil((after - v) / 1000.0))));
    };
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] { dispatch(); });
    for (int s = 0; s < n; ++s)
        QObject::connect(stations[s].process.get(), &QProcess::readyReadStandardOutput, &loop, [&, s] {
            const int before = stations[s].answers;
            detail::readAnswers(stations[s], t);
            if (stations[s].answers == before) return;
            busy[s] = false;
            --inFlight;
            due[s] = now() + pause();
            dispatch();
        });
    for (int s = 0; s < n; ++s)
        QObject::connect(stations[s].process.get(), &QProcess::finished, &loop, [&, s] {
            if (busy[s]) {                // a station that died counts its piece and the rest as failed
                busy[s] = false;
                --inFlight;
                ++t.failed;
            }
            t.failed += left[s];
            left[s] = 0;
            dispatch();
        });
    QTimer::singleShot(0, &loop, [&] { dispatch(); });
    loop.exec();
    if (simulatedSeconds) *simulatedSeconds = now() / 1e6;
    for (detail::Station &s : stations) s.process->disconnect(&loop);
    detail::stopStations(stations);
    return t;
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
