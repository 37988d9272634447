#pragma once
#include <functional>
// TfrmMemCardInfo: the member card editor. Issues a new card with its member
// file, or shows and edits an existing one with its stored liquor, bills and
// top-ups; makes the physical card (card printer or contactless card), tops
// the card up through the open card manager and exchanges points.
#include "platform/DataControls.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStackedWidget>

class QTimer;

namespace ktv::cashier {

class TDMod;

// A caption that acts on a click (the editor's page labels).
class TClickLabel : public QLabel {
    Q_OBJECT
public:
    TClickLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {}
    void click() { emit clicked(); }
signals:
    void clicked();
protected:
    void mousePressEvent(QMouseEvent *e) override;
};

class TfrmMemCardInfo : public KDialog {
    Q_OBJECT
public:
    // A new card.
    explicit TfrmMemCardInfo(QWidget *owner);
    // An existing card, editable or read-only.
    TfrmMemCardInfo(QWidget *owner, const QString &cardNo, bool editable);

    QString CardNo;              // the card number given ("" for a new card)
    QString ClassCode;           // the class last chosen

    // Working datasets.
    Dataset *ADOQueryMember, *ADOQueryCard, *ADOQueryDrinkLib, *ADOQueryGetDrink, *ADOQueryAccountHis,
        *ADOQueryPushMoneyHis;

    // Components by name.
    QLabel *LabelCaption;
    QLineEdit *DBEditCardNo;
    QWidget *PanelHint;
    TClickLabel *LabelA, *LabelB, *LabelD, *LabelE, *LabelF, *Label28, *Label20;
    QStackedWidget *Notebook;
    QComboBox *DBCBoxMemCardType;
    QDateEdit *DateIssue, *DateExpiry, *DateAudit;
    DBCheckBox *DBCheckBox1, *DBCheckBox2, *DBCheckBox3, *DBCheckBox4, *DBCheckBox5;
    DBEdit *DBEdit17, *DBEdit16, *DBEditParValue, *DBEdit13, *DBEdit12, *DBEditFateMoney, *DBMemo2;
    QLabel *LabelBalance, *LabelTotal, *LabelPoints, *LabelMakeTimes;
    QPushButton *SpeedButton1;
    DBGrid *DBAdvGridPost, *DBAdvGridGet, *DBAdvGridAccountHis, *DBAdvGridPushMoneyHis;
    QPushButton *BtnDrinkLibDelItem, *BtnDrinkPost, *BtnDrinkGet;
    QRadioButton *RadioButton4, *RadioButton5;
    QPushButton *BtnMarkICCard, *BtnMCPlusMoney, *BtnOK, *BtnCancel;
    QTimer *TimerFlash;

    // The columns the operator changed since the card was loaded.
    QSet<QString> changedCardColumns() const { return m_cardChanged; }

public slots:
    void DBEditCardNoKeyPress();
    void DBCBoxMemCardTypeChange(const QString &text);
    void BtnOKClick();
    void BtnCancelClick();
    void BtnMarkICCardClick();
    void BtnMCPlusMoneyClick();
    void SpeedButton1Click();
    void ShowPage(int page);
    void Label28Click();
    void Label20Click();
    void RadioButton4Click();

private:
    void build();
    void FormCreate();
    void loadDatasets();
    void showFigures();
    void setReadOnly(bool readOnly);
    QString memberName() const;

    TDMod *m_dm;
    bool m_new;
    bool m_editable;
    bool m_flash = false;
    QSet<QString> m_cardChanged, m_memberChanged;
    QList<DBEdit *> m_memberEdits;
    QList<QComboBox *> m_memberCombos;
    OperationKey m_exchangeKey;
};

// Makes the contactless card of a member card: asks before replacing a card
// already made for it (one whose serial is stored), writes the number with
// `write` (0 with the serial of the card written, -1 failed, anything else
// left by the operator), stores the serial in cardserial and says how it
// went. Both the card editor and the member window make cards through here.
void makeContactlessMemberCard(QWidget *owner, TDMod *dm, const QString &cardNo,
                               const std::function<int(quint32 &serial)> &write);

} // namespace ktv::cashier
