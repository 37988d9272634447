// The input box and the staff picker, driven offscreen.
#include "platform/Dialogs.h"
#include "shared/FormInput.h"
#include "shared/FormSelectMan.h"
#include <QApplication>
#include <QtTest>

using namespace ktv;
using namespace ktv::shared;

namespace {
const QString kList = QStringLiteral("000001 | 张三\n000002 | 李四 <380>\n000012 | 王五 <0.8>\n000020 | Zoe Smith\n");
}

class TstSharedDialogs : public QObject {
    Q_OBJECT

    static void typeInto(TfrmSelectMan &f, const QString &text)
    {
        f.Edit->setFocus();
        for (const QChar c : text) {
            // Typed characters, Chinese included, arrive as key events with text.
            QKeyEvent press(QEvent::KeyPress, c.isLetterOrNumber() && c.unicode() < 128 ? int(c.toUpper().unicode()) : 0,
                            Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(f.Edit, &press);
        }
    }
    static QStringList shown(const TfrmSelectMan &f)
    {
        QStringList out;
        for (int i = 0; i < f.ListBox->count(); ++i) out << f.ListBox->item(i)->text();
        return out;
    }

private slots:
    void inputKeypadReplacesThenAppends()
    {
        dlg::Script script;
        TfrmInput box;
        int result = 0;
        script.onModal([&](QDialog *) {
            box.digitKeys[4]->click();   // "5" replaces the selected "1"
            box.digitKeys[9]->click();   // "0" appends
            box.BitBtn1->click();
        });
        result = dlg::showModal(&box);
        QCOMPARE(result, int(mrOk));
        QCOMPARE(box.text(), QStringLiteral("50"));
        QCOMPARE(box.UpDown->position(), 50);
    }

    void inputCountStaysInRange()
    {
        TfrmInput box;
        box.UpDown->Min = 1;
        box.UpDown->Max = 8;
        box.Edit->setEditText(QStringLiteral("12"));
        QCOMPARE(box.UpDown->position(), 8);
        box.Edit->setEditText(QStringLiteral("abc"));
        QCOMPARE(box.UpDown->position(), 8);   // keeps the last number it read
        box.UpDown->setPosition(1);
        box.UpDown->step(-1);
        QCOMPARE(box.text(), QStringLiteral("1"));
    }

    // Enter in the entry takes the default button, with or without a list of choices.
    void inputEnterConfirms_data()
    {
        QTest::addColumn<bool>("choices");
        QTest::newRow("count") << false;
        QTest::newRow("reason with choices") << true;
    }
    void inputEnterConfirms()
    {
        QFETCH(bool, choices);
        dlg::Script script;
        TfrmInput box;
        if (choices) {
            box.setTextMode();
            box.setChoices({QStringLiteral("手误"), QStringLiteral("走客")});
            box.Edit->setEditText(QStringLiteral("走客"));
        }
        script.onModal([&](QDialog *d) {
            d->show();
            QTest::keyClick(box.Edit->lineEdit(), Qt::Key_Return);
        });
        QCOMPARE(dlg::showModal(&box), int(mrOk));
        if (choices) QCOMPARE(box.text(), QStringLiteral("走客"));
    }

    void inputCancelAndEscapeReturnTwo()
    {
        dlg::Script script;
        TfrmInput box;
        script.onModal([&](QDialog *) { box.BitBtn2->click(); });
        QCOMPARE(dlg::showModal(&box), int(mrCancel));
        script.onModal([&](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); });
        QCOMPARE(dlg::showModal(&box), int(mrCancel));
    }

    void pickerFilters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("initials") << "ZS" << QStringList{QStringLiteral("000001 | 张三")};
        QTest::newRow("lower-case initials") << "ls" << QStringList{QStringLiteral("000002 | 李四 <380>")};
        QTest::newRow("code part") << "0000" << QStringList{QStringLiteral("000001 | 张三"), QStringLiteral("000002 | 李四 <380>"), QStringLiteral("000012 | 王五 <0.8>"), QStringLiteral("000020 | Zoe Smith")};
        QTest::newRow("name") << "王五" << QStringList{QStringLiteral("000012 | 王五 <0.8>")};
        QTest::newRow("lower-case name letters do not match") << "zoe" << QStringList{};
    }
    void pickerFilters()
    {
        QFETCH(QString, typed);
        TfrmSelectMan f(nullptr, kList);
        f.show();
        typeInto(f, typed);
        QTEST(shown(f), "expected");
        f.BtnClear->click();
        QCOMPARE(f.ListBox->count(), 4);
    }

    void pickerReturnsCodeAndNameWithoutAnnotation()
    {
        dlg::Script script;
        TfrmSelectMan f(nullptr, kList);
        script.onModal([&](QDialog *) {
            typeInto(f, QStringLiteral("WW"));
            QTest::keyClick(f.Edit, Qt::Key_Return);   // confirms the first filtered entry
        });
        QCOMPARE(dlg::showModal(&f), int(mrOk));
        QCOMPARE(f.SelectedCode, QStringLiteral("000012"));
        QCOMPARE(f.SelectedName, QStringLiteral("王五"));
    }

    // Keys as the operator types them, each to the widget that has the focus.
    void pickerKeys_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("code");
        QTest::newRow("typed initials, Enter") << "W W Enter" << "000012";
        QTest::newRow("Down, Enter: the first entry") << "Down Enter" << "000001";
        QTest::newRow("Down twice, Enter") << "Down Down Enter" << "000002";
        QTest::newRow("Down three times, Up, Enter") << "Down Down Down Up Enter" << "000002";
        QTest::newRow("Up from the box moves down") << "Up Enter" << "000001";
    }
    void pickerKeys()
    {
        QFETCH(QString, keys);
        dlg::Script script;
        TfrmSelectMan f(nullptr, kList);
        f.Edit->setText(QStringLiteral(" | "));   // the caller's preset, selected
        f.Edit->selectAll();
        script.onModal([&](QDialog *d) {
            QApplication::setActiveWindow(d);
            for (const QString &k : keys.split(QLatin1Char(' '))) {
                QWidget *focus = QApplication::focusWidget();
                QVERIFY(focus);
                if (k == QLatin1String("Enter")) QTest::keyClick(focus, Qt::Key_Return);
                else if (k == QLatin1String("Down")) QTest::keyClick(focus, Qt::Key_Down);
                else if (k == QLatin1String("Up")) QTest::keyClick(focus, Qt::Key_Up);
                else QTest::keyClick(focus, k.at(0).toLatin1());
            }
        });
        QCOMPARE(dlg::showModal(&f), int(mrOk));
        QTEST(f.SelectedCode, "code");
    }

    void pickerWithoutSelectionWarnsAndStays()
    {
        dlg::Script script;
        TfrmSelectMan f(nullptr, QString());
        script.onModal([&](QDialog *) { f.BtnOK->click(); });
        QCOMPARE(dlg::showModal(&f), int(mrCancel));
        QCOMPARE(script.messages(), QStringList{QStringLiteral("请在列表中选择一个成员！")});
    }

    void pickerLetterButtonsFilterOnceTyping()
    {
        TfrmSelectMan f(nullptr, kList);
        f.show();
        f.letterButtons[25]->click();   // "Z": the flag is set only after the change
        QCOMPARE(f.ListBox->count(), 4);
        f.letterButtons[18]->click();   // "S": now filtered by "ZS"
        QCOMPARE(shown(f), QStringList{QStringLiteral("000001 | 张三")});
    }

    void pickerClickCopiesEntryWithoutAnnotation()
    {
        TfrmSelectMan f(nullptr, kList);
        f.show();
        f.ListBox->setCurrentRow(1);
        f.ListBoxClick();
        QCOMPARE(f.Edit->text(), QStringLiteral("000002 | 李四"));
    }
};

QTEST_MAIN(TstSharedDialogs)
#include "tst_shareddialogs.moc"
