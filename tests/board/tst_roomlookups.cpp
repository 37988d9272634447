// The room look-up dialogs: quick room input, room picker and properties.
#include "cashier/DataModule.h"
#include "shared/FormProperties.h"
#include "shared/FormQInputRoomID.h"
#include "shared/FormSelectRoom.h"
#include "database/Schema.h"
#include "tests/support/TestVenue.h"
#include <QtTest>
#include <memory>

using namespace ktv;
using namespace ktv::shared;
using namespace ktv::cashier;

namespace {
// Collects the codes of the rooms on offer in tile order. Tiles are numbered from 1, so the loop
// runs up to and including roomCount(). Comparing the whole list checks the order and that no
// extra room is offered.
QStringList codes(TfrmSelectRoom &d)
{
    QStringList out;
    for (int r = 1; r <= d.RoomModel->roomCount(); ++r) out << d.RoomModel->tile(r).code;
    return out;
}
} // namespace

// The slots share one venue, opened once in initTestCase(), so a row inserted or changed by one
// slot is visible to those after it. Qt runs them in declaration order.
class TstRoomLookups : public test::VenueTest<TDMod> {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        openVenue();
        // Rooms whose codes and names overlap.
        execSql(db, QStringLiteral(
            "INSERT INTO T_房台库 (房台代码, 房台名称, 房台区域代码, 房台类型代码, 启用状态, 房台状态代码, 启用即付款结算, 帐单号) VALUES "
            "('A01001', '豪华01', '02', '01', 1, 0, 0, 'B1'), ('B00001', 'A01', '02', '01', 1, 0, 1, ''), "
            "('C00001', 'a01001', '02', '01', 1, 0, 0, ''), ('D00001', '百分之%', '02', '01', 1, 0, 0, ''), "
            "('E00001', 'x_y', '02', '01', 1, 0, 0, ''), ('F00001', 'A01000', '02', '01', 0, 0, 0, '')"));
    }

    void cleanupTestCase() { closeVenue(); }

    // An empty "room" means that no room may be found. The rows pin down the order of the search:
    // whole code, then whole name, then a part of either, with the lowest code first.
    void quickInputOrder_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("room");
        QTest::newRow("exact code wins over contained names") << "A01001" << "A01001";
        // The typed text is letter for letter the name of C00001, yet A01001 must win, so codes
        // are compared without case before names are tried.
        QTest::newRow("exact code ignores ASCII case") << "a01001" << "A01001";
        QTest::newRow("exact name beats a code that contains it") << "A01" << "B00001";
        // No code or name equals "01", but many contain it. Digits sort before letters, so 000001
        // comes ahead of A01001.
        QTest::newRow("otherwise the lowest code") << "01" << "000001";
        QTest::newRow("part of a Chinese name") << "卡座0" << "000009";
        // As an unescaped LIKE wildcard, "%" would match each room and give the lowest code.
        // D00001 is the inserted room with the sign in its name.
        QTest::newRow("percent sign is a plain character") << "%" << "D00001";
        QTest::newRow("underscore is a plain character") << "_" << "E00001";
        QTest::newRow("x_y is not xzy") << "x_y" << "E00001";
        // The text is exactly the name of F00001, so only the disabled flag keeps it from being
        // found.
        QTest::newRow("disabled rooms are not found") << "A01000" << "";
        QTest::newRow("blanks are part of the text") << " 201" << "";
        QTest::newRow("no match") << "zz" << "";
    }
    void quickInputOrder()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QString, typed);
        const std::optional<QuickRoomMatch> m = findRoomByText(tdb->db(), typed);
        // No match becomes a null QString, which compares equal to the empty string in the data
        // row.
        QTEST(m ? m->RoomCode : QString(), "room");
    }

    void quickInputDialog()
    {
        KTV_REQUIRE_ENGINE();
        // The dialog is constructed without a data module argument, so the shared one is set
        // first.
        setCoreDMod(dm.get());
        TfrmQInputRoomID d;
        QCOMPARE(d.windowTitle(), QStringLiteral("输入房台名称或代码"));
        QCOMPARE(d.EditRoomID->maxLength(), 6);
        dlg::Script s;
        int result = -1;
        // The handler runs while showModal() blocks, so it has to be registered beforehand. It
        // makes two rejected attempts and then an accepted one on the same open dialog.
        s.onModal([&](QDialog *) {
            d.EditRoomID->setText(QStringLiteral("   "));
            d.BtnOK->click();                         // blanks only: stays open, emptied
            QVERIFY(d.isVisible());
            QCOMPARE(d.EditRoomID->text(), QString());
            d.EditRoomID->setText(QStringLiteral("zz"));
            QTest::keyClick(&d, Qt::Key_Return);      // no room: stays open, no message
            QVERIFY(d.isVisible());
            QCOMPARE(d.EditRoomID->text(), QString());
            d.EditRoomID->setText(QStringLiteral("A01"));
            QTest::keyClick(&d, Qt::Key_Return);
        });
        result = dlg::showModal(&d);
        QCOMPARE(result, int(mrOk));
        // This covers both rejected attempts too: they empty the box without telling the user
        // anything.
        QCOMPARE(s.messages(), QStringList());
        // "A01" is also part of the code A01001, so getting B00001 shows that the dialog follows
        // the same search order as findRoomByText(). The flag and the empty bill number come from
        // that row.
        QCOMPARE(d.RoomCode, QStringLiteral("B00001"));
        QCOMPARE(d.RoomName, QStringLiteral("A01"));
        QCOMPARE(d.IsInstantPay, true);
        QCOMPARE(d.AccountNo, QString());

        // A second dialog shows that Escape discards typed text, even text that could name a room.
        TfrmQInputRoomID e;
        s.onModal([&](QDialog *) {
            e.EditRoomID->setText(QStringLiteral("201"));
            QTest::keyClick(&e, Qt::Key_Escape);
        });
        QCOMPARE(dlg::showModal(&e), int(mrCancel));
        QCOMPARE(e.EditRoomID->text(), QString());
    }

    void pickerKeepsTheCallersFilter()
    {
        KTV_REQUIRE_ENGINE();
        // Puts three rooms in the occupied state so that each remaining filter has one to reject:
        // 000010 is an instant-pay room and 000015 is the excluded code. That leaves 000014.
        execSql(tdb->db(), QStringLiteral("UPDATE T_房台库 SET 房台状态代码 = 3 WHERE 房台代码 IN ('000014', '000015', '000010')"));
        TRoomFilter f;
        f.states = {RoomState::Occupied, RoomState::Member};
        f.instantPay = false;
        f.excludeRoomCode = QStringLiteral("000015");
        TfrmSelectRoom d(nullptr, f, dm.get());
        QCOMPARE(codes(d), QStringList{QStringLiteral("000014")});
        QCOMPARE(d.CBox_RoomPlace->currentText(), QStringLiteral("全部区域"));
        QCOMPARE(d.CBox_RoomType->currentText(), QStringLiteral("全部类型"));
        // The area and type boxes narrow further and keep the caller's filter.
        d.CBox_RoomPlace->setEditText(QStringLiteral("二楼包房"));
        QCOMPARE(codes(d), QStringList{QStringLiteral("000014")});
        d.CBox_RoomPlace->setEditText(QStringLiteral("三楼包房"));
        QCOMPARE(codes(d), QStringList());
        d.CBox_RoomPlace->setEditText(QStringLiteral("全部区域"));
        // The text is the beginning of "小包" but not a whole type name. It must give an empty list,
        // neither matching by prefix nor falling back to all types.
        d.CBox_RoomType->setEditText(QStringLiteral("小"));      // typed, names no type
        QCOMPARE(codes(d), QStringList());
        // OK with no rooms: result 1 and nothing chosen.
        dlg::Script s;
        s.onModal([&](QDialog *) { d.BtnOK->click(); });
        QCOMPARE(dlg::showModal(&d), int(mrOk));
        QCOMPARE(d.RoomCode, QString());
        // The same dialog is used again after closing, so the filter must still work and the
        // earlier empty choice must not stick.
        d.CBox_RoomType->setEditText(QStringLiteral("小包"));
        QCOMPARE(codes(d), QStringList{QStringLiteral("000014")});
        // No tile is clicked here: OK alone takes the one room on offer.
        s.onModal([&](QDialog *) { d.BtnOK->click(); });
        QCOMPARE(dlg::showModal(&d), int(mrOk));
        QCOMPARE(d.RoomCode, QStringLiteral("000014"));
        QCOMPARE(d.RoomName, QStringLiteral("202"));

        // The instant-pay tables only.
        TRoomFilter g;
        // The opposite of the first filter: 000014 and 000015 are occupied as well, but only
        // 000010 is an instant-pay room.
        g.instantPay = true;
        g.states = {RoomState::Occupied};
        TfrmSelectRoom h(nullptr, g, dm.get());
        QCOMPARE(codes(h), QStringList{QStringLiteral("000010")});
        // Sets each room back to state 0, because the database is shared with the slot that
        // follows.
        execSql(tdb->db(), QStringLiteral("UPDATE T_房台库 SET 房台状态代码 = 0"));
    }

    void propertiesSheet()
    {
        KTV_REQUIRE_ENGINE();
        {
            // The inner block ends this sheet's life before the second one is built on the same
            // data module. Both work through the module's own query, as the next check shows.
            TfrmProperties p(nullptr, QStringLiteral("000021"), dm.get());
            QCOMPARE(p.ADOQueryRoomProperties, dm->ADOQueryRoomProperties);
            QCOMPARE(p.valueOf(QStringLiteral("房台名称")), QStringLiteral("209"));
            QCOMPARE(p.valueOf(QStringLiteral("房台区域描述")), QStringLiteral("二楼包房"));
            // valueOf() gives the text as displayed, not the raw column: a count carries its unit
            // and an amount has two decimals.
            QCOMPARE(p.valueOf(QStringLiteral("容纳人数")), QStringLiteral("10人"));
            QCOMPARE(p.valueOf(QStringLiteral("房台费")), QStringLiteral("168.00"));
            QCOMPARE(p.valueOf(QStringLiteral("最低消费")), QStringLiteral("680.00"));
            QCOMPARE(p.valueOf(QStringLiteral("当日开台次数")), QStringLiteral("0次"));
            QVERIFY(p.CheckBoxMinConsume->isChecked());
            QVERIFY(!p.CheckBoxInstantPay->isChecked());
            // The check boxes only show the room's settings, so they are disabled.
            QVERIFY(!p.CheckBoxMinConsume->isEnabled());
            dlg::Script s;
            s.onModal([&](QDialog *) { QTest::keyClick(&p, Qt::Key_Escape); });
            QCOMPARE(dlg::showModal(&p), int(mrCancel));
            // The sheet still exists at this point, so it is closing the dialog, not destroying
            // it, that must close the shared query.
            QVERIFY(!dm->ADOQueryRoomProperties->isActive());
        }
        // Without a room code each value is empty. The capacity must not appear as a bare unit "人"
        // with no number before it.
        TfrmProperties empty(nullptr, QString(), dm.get());
        QCOMPARE(empty.valueOf(QStringLiteral("房台名称")), QString());
        QCOMPARE(empty.valueOf(QStringLiteral("容纳人数")), QString());
    }
};

QTEST_MAIN(TstRoomLookups)
#include "tst_roomlookups.moc"
