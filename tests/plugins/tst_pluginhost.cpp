// A host of the plug-ins, as the programs will be: each library loaded by
// absolute path, its export called and the library released, three times
// in one process, leaving no connection and no window behind; a missing
// library or export makes no call; a missing connection agent surfaces as
// the first query's error. This host links no chart library: the chart
// plug-ins bring theirs.
#include "tests/plugins/PluginFixture.h"
#include <QApplication>
#include <QFile>
#include <QToolButton>

using namespace ktv;
using namespace ktv::test;

namespace {

QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

QSet<QWidget *> topLevels()
{
    const QWidgetList l = QApplication::topLevelWidgets();
    return QSet<QWidget *>(l.begin(), l.end());
}

// Posted events and deferred deletes are delivered, as the host's event
// loop would deliver them after the call.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

using HostCall = bool (*)();

} // namespace

class TstPluginHost : public QObject {
    Q_OBJECT
    std::unique_ptr<PluginInstallation> inst;

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        inst = std::make_unique<PluginInstallation>();
    }

    void init()
    {
        if (inst) setProgramDirForTests(inst->inst->dir());
    }

    void cleanupTestCase() { inst.reset(); }

    void threeCallsLeaveNothing_data()
    {
        QTest::addColumn<void *>("call");
        QTest::addColumn<QString>("window");
        QTest::newRow("ShowMarvest") << reinterpret_cast<void *>(&plugins::showMarvest) << QStringLiteral("TfrmMainQuery");
        QTest::newRow("ShowMarvestByDate") << reinterpret_cast<void *>(&plugins::showMarvestByDate)
                                           << QStringLiteral("TfrmMainQuery");
        QTest::newRow("ShowTessaly") << reinterpret_cast<void *>(&plugins::showTessaly) << QStringLiteral("TfrmMain");
        QTest::newRow("ShowBrondel") << reinterpret_cast<void *>(&plugins::showBrondel) << QStringLiteral("TfrmMain");
    }

    void threeCallsLeaveNothing()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(void *, call);
        QFETCH(QString, window);
        settle();
        const QStringList connections = sorted(QSqlDatabase::connectionNames());
        const QSet<QWidget *> widgets = topLevels();
        for (int i = 0; i < 3; ++i) {
            QString shown, connection;
            const auto run = inWindow(reinterpret_cast<HostCall>(call), [&](QDialog *w, dlg::Script &) {
                shown = w->objectName();
                const QStringList now = QSqlDatabase::connectionNames();
                for (const QString &c : now)
                    if (!connections.contains(c)) connection = c;
                if (auto *refresh = w->findChild<QToolButton *>(QStringLiteral("ToolBtnRefresh"))) refresh->click();
            });
            settle();
            QVERIFY(run.called);
            QVERIFY(run.shown);
            QCOMPARE(run.messages, QStringList());
            QCOMPARE(shown, window);
            QVERIFY2(!connection.isEmpty(), "the window had a connection of its own");
            QCOMPARE(sorted(QSqlDatabase::connectionNames()), connections);
            QCOMPARE(topLevels(), widgets);
        }
    }

    void missingLibraryOrExportMakesNoCall()
    {
        KTV_REQUIRE_ENGINE();
        // No chart libraries at all, and a "Brondel" without the export.
        Installation bare({QStringLiteral("libAmbrel.so"), QStringLiteral("libMarvest.so")});
        QVERIFY(QFile::copy(bare.path(QStringLiteral("libAmbrel.so")), bare.path(QStringLiteral("libBrondel.so"))));
        setProgramDirForTests(bare.dir());
        dlg::Script s;
        QVERIFY(!plugins::showTessaly());
        QVERIFY(!plugins::showBrondel());
        QCOMPARE(s.records.size(), 0);
    }

    // Without the agent the window still opens; its first query reports
    // the missing connection, and the window can be closed.
    void missingAgentSurfacesAsTheFirstQueryError()
    {
        KTV_REQUIRE_ENGINE();
        Installation noAgent({QStringLiteral("libMarvest.so")});
        setProgramDirForTests(noAgent.dir());
        const QStringList connections = sorted(QSqlDatabase::connectionNames());
        int messagesAfterRefresh = -1;
        const auto run = inWindow(plugins::showMarvest, [&](QDialog *w, dlg::Script &s) {
            w->findChild<QToolButton *>(QStringLiteral("ToolBtnRefresh"))->click();
            messagesAfterRefresh = int(s.messages().size());
            w->findChild<QToolButton *>(QStringLiteral("ToolButton3"))->click();
        });
        QVERIFY(run.shown);
        QCOMPARE(messagesAfterRefresh, 1);
        QCOMPARE(sorted(QSqlDatabase::connectionNames()), connections);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TstPluginHost tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_pluginhost.moc"
