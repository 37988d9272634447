// The framework Halvik carries: singletons, system constants and functions,
// the data entry over the Veskor stand-in, the XML parser and the file
// information. This test is a host that exports "LoadLibraryEx", as the
// framework's library manager; Halvik itself does not.
#include "dayinit/framework/uDataEntry.h"
#include "dayinit/framework/uFileInfo.h"
#include "dayinit/framework/uSingletonList.h"
#include "dayinit/framework/uSystemConst.h"
#include "dayinit/framework/uSystemFunc.h"
#include "dayinit/framework/uXMLParser.h"
#include "platform/Dataset.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Version.h"
#include "tests/support/TestDb.h"
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>
#include <dlfcn.h>

using namespace ktv;
using namespace ktv::dayinit;

namespace {
// While false, LoadLibraryEx below answers null, as a host that can't find the library.
// dataEntry() switches it off and on again on the one TDataEntry instance.
bool g_libraryManagerLoads = true;
QString s(const char *t) { return QString::fromUtf8(t); }

// The counters are static and never reset, so the figures expected in singletons() run on from one
// check to the next. Any further TCounted made before that slot would shift them.
struct TCounted : TSingleton {
    static inline int made = 0, destroyed = 0;
    TCounted() { ++made; }
    ~TCounted() override { ++destroyed; }
    static QString ClassName() { return QStringLiteral("TCounted"); }
};
// Has no counters of its own: creating one would also raise TCounted::made. It serves to show that
// a lookup goes by the exact class and not by the base.
struct TCountedChild : TCounted {
    static QString ClassName() { return QStringLiteral("TCountedChild"); }
};
} // namespace

// The host's library manager: the library file of that name in the program
// folder, loaded once and kept.
extern "C" __attribute__((visibility("default"))) void *LoadLibraryEx(const char *libraryName)
{
    if (!g_libraryManagerLoads) return nullptr;
    const QByteArray path = (test::binDir() + QLatin1Char('/') + QString::fromUtf8(libraryName)).toLocal8Bit();
    // dlopen hands back the same handle for a library that is already loaded, and nothing here
    // closes it, so it stays for the life of the process. RTLD_NOW makes an unresolved symbol fail
    // at this call and not at a later one.
    return dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
}

// The slots run in the order they are declared and share m_dir. systemConst() makes it the program
// directory, and the XML and file information tests put their files in it.
class TstFramework : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void singletons()
    {
        const TSingletonClass &c = classOf<TCounted>();
        QCOMPARE(TSingleton::AccessInstance(c, saCurrent), nullptr);       // creates nothing
        QCOMPARE(TCounted::made, 0);
        // Instance() creates on the first call and returns the same object afterwards, whereas
        // AccessInstance() with saCurrent only looks.
        TSingleton *a = TSingleton::Instance(c);
        QCOMPARE(TSingleton::Instance(c), a);
        QCOMPARE(TCounted::made, 1);
        QCOMPARE(TSingleton::AccessInstance(classOf<TCountedChild>(), saCurrent), nullptr);   // exact class
        TSingleton::ReleaseInstance(c);
        QCOMPARE(TCounted::destroyed, 1);
        QVERIFY(TSingleton::Instance(c));
        QCOMPARE(TCounted::made, 2);                                         // a fresh one
        QCOMPARE(TSingleton::AccessInstance(c, saFreeAll), nullptr);        // none, not the destroyed one
        QCOMPARE(TCounted::destroyed, 2);
        try {
            // 7 is no known request, so the call must throw, with the class name and the number in
            // the message. If it returns, QFAIL ends the test inside the try block.
            TSingleton::AccessInstance(c, 7);
            QFAIL("no error");
        } catch (const EFrameworkError &e) {
            QCOMPARE(e.message(), s("TCounted: Illegal request '7' in AccessInstance"));
        }
        TSingletonList list;
        auto *item = new TCounted;
        QCOMPARE(list.Add(item), 0);
        QVERIFY(list.InstanceExist(std::type_index(typeid(TCounted))));
        // Extract() takes the item out of the list without destroying it, which is why the same
        // pointer can be added again below.
        QCOMPARE(list.Extract(item), item);
        QCOMPARE(list.Count(), 0);
        list.Add(item);
        // Remove() destroys the item as well. The count reaches 3: one from ReleaseInstance(), one
        // from saFreeAll and this one.
        list.Remove(item);
        QCOMPARE(TCounted::destroyed, 3);
    }

    void systemConst()
    {
        // Has to come before the path calls, since they build their results on the program
        // directory.
        setProgramDirForTests(m_dir.path());
        TSystemConst *c = TSystemConst::Instance();
        QCOMPARE(c, TSystemConst::Instance());
        QCOMPARE(c->GetAppParamFileName(), m_dir.path() + s("/Param/Param.dat"));
        QVERIFY(QFileInfo(m_dir.path() + s("/Param")).isDir());
        QVERIFY(c->GetAppDLLPath().endsWith(s("/DLL/")));
        // The order of these checks matters: Temp must not exist until GetAppTempPath() is called,
        // and that call creates it.
        QVERIFY(QFileInfo(m_dir.path() + s("/Temp")).isDir() == false);
        QVERIFY(c->GetAppTempPath().endsWith(s("/Temp/")));
        QVERIFY(QFileInfo(m_dir.path() + s("/Temp")).isDir());
        QCOMPARE(c->GetAppTitle(), s("Travok娱乐管理系统"));
        QCOMPARE(c->GetMainFormHandle(), nullptr);
        QVERIFY(!c->GetAppFont());
    }

    void messageBox()
    {
        dlg::Script script;
        TSystemFunc *f = TSystemFunc::Instance();
        // An empty text opens no dialog and returns 0, so the script has recorded nothing.
        QCOMPARE(f->MsgBox(QString(), MB_OK, s("x")), 0);
        QCOMPARE(script.records.size(), 0);
        // No answer was queued, so the script replies OK. An empty title is replaced by the
        // application title, as the record shows.
        QCOMPARE(f->MsgBox(s("保存吗？"), MB_OK | MB_ICONINFORMATION, QString()), int(IDOK));
        QCOMPARE(script.records.value(0).title, s("Travok娱乐管理系统"));
        script.answerNo();
        QCOMPARE(f->MsgBox(s("继续吗？"), MB_YESNO, s("标题")), int(IDNO));
    }

    // ExecSQL: -1 when the host's library manager finds no library; with
    // it, values reach the database as bound values.
    void dataEntry()
    {
        KTV_REQUIRE_ENGINE();
        test::TestDatabase tdb(false);
        // Puts the test database's settings into the environment. The data entry then works on
        // that database, as the count read through tdb.db() further down confirms.
        tdb.applyEnvironment();
        TDataEntry *d = TDataEntry::Instance();
        // Without the library each call reports failure in its own way: -1, no data set, false, a
        // null value or an empty string. None of them throws.
        g_libraryManagerLoads = false;
        QCOMPARE(d->ExecSQL(s("DELETE FROM S_TempTable")), -1);
        QVERIFY(!d->GetDataSet(s("SELECT 1")));
        QVERIFY(!d->TestConnection());
        QVERIFY(!d->StartTrans());
        QVERIFY(d->GetLastInsertIdentity().isNull());
        QCOMPARE(d->DataSetToXML(TDataSet()), QString());
        g_libraryManagerLoads = true;
        // The same instance works as soon as the library can be loaded, so an earlier failure
        // isn't remembered.
        QVERIFY(d->TestConnection());
        // Spliced into the statement, the quote would end the string and the dashes would comment
        // out the rest. It comes back unchanged only if it travels as a bound value.
        const QString tricky = s("x');--");
        QCOMPARE(d->ExecSQL(s("INSERT INTO S_TempTable (Field1) VALUES (?)"), {tricky}), 1);
        const std::optional<TDataSet> rows = d->GetDataSet(s("SELECT Field1 FROM S_TempTable WHERE Field1 = ?"), {tricky});
        QVERIFY(rows);
        QCOMPARE(rows->value(s("rows")).toArray().size(), 1);
        QCOMPARE(rows->value(s("rows")).toArray().at(0).toArray().at(0).toString(), tricky);
        QCOMPARE(d->InsDataSet(s("S_TempTable"), *rows), 1);
        // The table name can't be bound, so one that is more than a plain name is refused with -1.
        // The count of 2 below, one row from ExecSQL and one from InsDataSet, shows the table is
        // still there.
        QCOMPARE(d->InsDataSet(s("S_TempTable; DROP TABLE S_TempTable"), *rows), -1);
        QCOMPARE(scalar(tdb.db(), s("SELECT COUNT(*) FROM S_TempTable")).toInt(), 2);
        const std::optional<TDataSet> back = d->XMLToDataSet(d->DataSetToXML(*rows));
        QVERIFY(back);
        QCOMPARE(back->value(s("rows")), rows->value(s("rows")));
        // The singleton would otherwise outlive tdb, which goes away at the end of this function.
        TSingleton::ReleaseInstance(classOf<TDataEntry>());
    }

    void xmlParser()
    {
        const QString file = m_dir.filePath(s("a.xml"));
        TXMLParser p;
        p.Save(file);
        QDomDocument saved;
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(saved.setContent(&f));
        // A parser that was given nothing still has a root element, Param. The paths used below
        // start under that root, so Item means Param/Item.
        QCOMPARE(saved.documentElement().tagName(), s("Param"));
        QVERIFY(saved.documentElement().firstChild().isNull());

        const QDomNode item = p.SetNodeValue(s("Item"), {s("id")}, {s("7")}, 0, QDomNode(), s("x"));
        QCOMPARE(item.toElement().text(), s("x"));
        QCOMPARE(p.GetNodeValue(s("Item/@id")).toString(), s("7"));
        QCOMPARE(p.GetNodeValue(s("Item")).toString(), s("x"));
        QCOMPARE(p.GetNodeValue(s("./Item")).toString(), s("x"));
        // A path with an absent step gives a null value and doesn't throw.
        QVERIFY(p.GetNodeValue(s("Nope/Item")).isNull());
        p.SetNodeValue(s("Item"), {s("id")}, {}, 0);                    // a list missing: no attribute set
        QCOMPARE(p.GetNodeValue(s("Item/@id")).toString(), s("7"));

        TXMLParser unnamed;
        try {
            unnamed.Save();
            QFAIL("saved without a name");
        } catch (const EFrameworkError &e) {
            QCOMPARE(e.message(), s("请配置 XML 文件名称！"));
        }
        try {
            // The unclosed element makes the constructor throw, while Load() and LoadXML() below
            // report failure by returning false.
            TXMLParser bad(s("<a>"));
            QFAIL("loaded bad XML");
        } catch (const EFrameworkError &e) {
            QCOMPARE(e.message(), s("XML 文档加载出错！"));
        }
        QVERIFY(!unnamed.Load(m_dir.filePath(s("missing.xml"))));
        QVERIFY(!unnamed.LoadXML(QString()));
        // A read-only file is saved over.
        QFile::setPermissions(file, QFileDevice::ReadOwner);
        p.Save(file);
        QVERIFY(unnamed.Load(file));
        QCOMPARE(unnamed.GetNodeValue(s("Item/@id")).toString(), s("7"));
    }

    // A block starts at the marker, holds name=value fields that each end in byte 1E, and closes
    // with byte 1D. The getters double an ampersand, because Qt mnemonic text shows && as a single
    // one.
    void fileInfo_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("copyright");
        // The marker is put together here, so this test's own binary does
        // not carry a second block.
        QTest::newRow("A & B") << QByteArray("\x7f" "ELF...") + QByteArray("KTV-FILE") + QByteArray("INFO:Translation=080404B0\x1e"
                                             "LegalCopyright=A & B\x1e" "CompanyName=X&Y\x1e\x1d...")
                               << true << s("A && B");
        QTest::newRow("no block") << QByteArray("plain text") << false << QString();
    }
    void fileInfo()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, present);
        QFETCH(QString, copyright);
        const QString file = m_dir.filePath(s("module.bin"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        // Closing flushes the content to disk before TFileInfo reads the file.
        f.close();
        TFileInfo *info = TFileInfo::Instance();
        info->SetFileName(file);
        QCOMPARE(info->HasVersionInfo(), present);
        QCOMPARE(info->GetLegalCopyright(), copyright);
        // A field that the block lacks reads as an empty string, the same as when there is no
        // block at all.
        QCOMPARE(info->GetFileDescription(), QString());
        if (present) {
            QCOMPARE(info->Translation(), s("080404b0"));
            QCOMPARE(info->GetCompanyName(), s("X&&Y"));
        }
        // An empty name stands for the running program itself, whose version is the build version.
        // The singleton keeps its file name between rows, so each row sets its own first.
        info->SetFileName(QString());
        QVERIFY(info->HasVersionInfo());
        QCOMPARE(info->GetFileVersion(), buildVersion());
    }
};

QTEST_MAIN(TstFramework)
#include "tst_framework.moc"
