#pragma once
// TfrmPayType: the payment dialog. It settles a bill (rows of pay types,
// currencies and amounts; the bill printed first) or collects an amount on
// an open bill (a minimum charge paid in advance, instant-pay money). The
// rows' people and cards are asked for when a row's pay type is chosen.
// A confirmation is one transaction (procs::saveSettlement,
// procs::savePreCollection); the card printer prints the card's face after
// it, silently failing.
#include "database/procs/Payments.h"
#include "platform/Dialogs.h"
#include "platform/Money.h"
#include <QStringList>

class QLabel;
class QPushButton;
class QTableWidget;
class QComboBox;

namespace ktv::cashier {

class TDMod;

class TfrmPayType : public KDialog {
    Q_OBJECT
public:
    enum Mode { Settlement, Collection, CollectionZero };

    // Settlement of the bill; the amount due is the bill's 应收金额 less
    // what earlier collections took (amountText is what the caller saw).
    TfrmPayType(QWidget *owner, const QString &accountNo, const QString &amountText, const QString &roomCode);
    // Collection of `amount` on the open bill; `writes` run inside its
    // transaction after the payment lines (the caller's own marks).
    TfrmPayType(QWidget *owner, const QString &accountNo, Money amount,
                const procs::CollectionWrites &writes = {});

    // Grid columns.
    enum Column { ColFixed = 0, ColPayType = 1, ColCurrency = 2, ColRate = 3, ColAmount = 4, ColNote = 5 };

    QLabel *LabelTitle;
    QLabel *LabelShouldPayMoney;
    QLabel *LabelRoomName;
    QTableWidget *DBAdvGrid;
    QLabel *LabelReceived;        // what the rows come to in yuan
    QLabel *LabelChange;          // what goes back to the guest
    QPushButton *BtnAddPayType;
    QPushButton *BtnDelPayType;
    QPushButton *PrintAccountUnit;
    QPushButton *BtnComfmGetMoney;
    QPushButton *BtnClose;
    QWidget *Shape8;

    QString PaySlipText;          // the payment text of the last print made here
    QString CurMemberCardNo;      // the card of the member-card steps

    Mode mode() const { return m_mode; }
    Money due() const { return m_due; }
    int currentRow() const { return m_currentRow; }   // 1-based; 0 none
    int rowCount() const;                              // payment rows

    // ---- rows (1-based, as the grid numbers them under its header)
    QString cell(int row, int col) const;
    void setCell(int row, int col, const QString &text);
    // The row as it would be written.
    procs::PaymentLine line(int row) const;
    // Gives the row the note and the card or people of a pay type, as its
    // pay-type steps do.
    void setLine(int row, const procs::PaymentLine &l);
    QComboBox *payTypeBox(int row) const;
    QComboBox *currencyBox(int row) const;

    // ---- handlers
    void FormCreate();
    void DBAdvGridClickCell(int row, int col);
    // A value chosen in a drop-down cell of the current row (column given).
    void DBAdvGridComboChange(const QString &text, int col = ColPayType);
    void BtnAddPayTypeClick();
    void BtnDelPayTypeClick();
    void PrintAccountUnitClick();
    void BtnComfmGetMoneyClick();
    void BtnCloseClick();

    bool CheckMemberCardPay(const QString &cardNo, Money amount);
    bool MemberCardExists(const QString &cardNo, bool normalOnly);
    QString BuildPayText() const;

    void done(int r) override;

private:
    void build();
    void addRow(const QString &payType, const QString &currency, const QString &rate, Money amount);
    void removeRow(int row);
    // The due less rows 1 to the second-last at their rates, in the last
    // row's currency.
    Money remaining() const;
    Money received() const;             // every row at its rate
    void updateTotals();
    // The note is typed for cash, credit card and the other pay types; a
    // member card's or the people's comes from their steps.
    void updateNoteEditable(int row);
    void cashFallback();
    void cardReadFailed(const QString &why);
    void memberCardSteps();
    // The card on the contactless reader; "" when none was read or its
    // serial is not the card's (the operator is told).
    QString readContactlessCard();
    void peopleSteps(const QString &payType);
    void currencyChosen(int row);
    QList<procs::PaymentLine> lines() const;
    void printCardConsume();
    void showFailure(const QString &reason);

    TDMod *m_dm;
    QString m_accountNo;
    QString m_roomCode;
    QString m_amountText;
    Mode m_mode = Settlement;
    Money m_due;
    procs::CollectionWrites m_writes;
    int m_currentRow = 0;
    bool m_filling = false;
    bool m_mustCover = false;     // a print changed the due and the rows were not brought to it
    QStringList m_payTypes, m_currencies;
};

} // namespace ktv::cashier
