#pragma once
// Member cards as the card windows read and change them: the card list's
// filters over V_会员卡综合信息, state changes that hold only while the card
// keeps the state the operator saw, the top-up amounts and the top-up
// receipt. Balances change only through the procedures (procs::PlusMoney
// and the payments).
#include "platform/Money.h"
#include "platform/Outcome.h"
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace ktv::shared {

// A condition over V_会员卡综合信息 with its bound values; an empty `where`
// means every card.
struct CardFilter {
    QString where;
    QVariantMap params;
};

// The class and state filter: cards of the class (any when classCode is
// empty) in one of the states (any when none is given).
CardFilter cardClassAndStateFilter(const QString &classCode, const QList<int> &states);
// The number search: 会员卡编号 contains the text (blanks trimmed; % and _
// are plain characters). Empty text gives an empty filter.
CardFilter cardNumberFilter(const QString &text);

// The condition search: each filled input adds one condition; texts are
// trimmed and a range counts only when both ends are filled (and, for
// points and amounts, both are numbers). Ends are exclusive.
struct CardConditions {
    QString name;                       // 姓名 contains
    QString sex;                        // 性别 equals
    QString pointsFrom, pointsTo;       // 积分
    QString spentFrom, spentTo;         // 累计消费金额
    QString issuedFrom, issuedTo;       // 发卡日期 "yyyy-MM-dd"
    QString auditedFrom, auditedTo;     // 核对日期
    QString birthday;                   // 出生日期 ends with, e.g. "05-12"
    QString auditor;                    // 核对人姓名 equals
};
CardFilter cardConditionFilter(const CardConditions &c);

// The card list's SELECT over V_会员卡综合信息 for a filter, by card number.
QString cardListSql(const CardFilter &f);

// A card class as the windows read it (T_会员卡分类).
struct TMemberCardTypeLevelInfo {
    QString code;                 // 类别代码
    QString name;                 // 类别名称
    bool freeRoomFee = false;     // 启用免房台费
    bool freeProgramFee = false;  // 启用免节目费
    bool freeServiceFee = false;  // 启用免服务费
    bool freeMinimum = false;     // 启用免最低消费
    bool discount = false;        // 启用允许打折
    double discountRate = 100;    // 折扣率
    double overdraft = 0;         // 最大透支金额
    double faceValue = 0;         // 面值金额
};
// The class whose code or name is `codeOrName` (blanks trimmed); none when
// there is no such class.
std::optional<TMemberCardTypeLevelInfo> readCardClass(const QSqlDatabase &db, const QString &codeOrName);
// A number in its shortest decimal form ("5000", "88.5").
QString shortestNumber(double v);

// The states and what each window calls them.
enum CardState : int { kCardNormal = 0, kCardFrozen = 1, kCardLost = 2, kCardCancelled = 3 };

// Sets a card's state (状态代码 alone) from `shownState`, the state the
// operator saw, to `newState`, and logs it. Refused with
// "会员卡状态已被其他站点更改，请刷新后再试。" when the card no longer has the
// shown state; nothing is then written.
Outcome setCardState(QSqlDatabase db, const QString &cardNo, int shownState, int newState, const QString &stateName,
                     const QString &userName, const QString &userId);
QString cardStateChangedText();

// The two amounts of the top-up dialog: both whole decimal numbers, the
// top-up above 0 and the money received 0 or more; refused with the
// dialog's texts otherwise.
struct TopUpAmounts {
    Money plus;
    Money fact;
    Outcome outcome;
};
TopUpAmounts parseTopUpAmounts(const QString &plusText, const QString &factText);

// The receipt of one top-up history row (its lines joined by "\n"); empty
// when there is no such row.
QString topUpSlip(const QSqlDatabase &db, qint64 recordId);

// Deposits, write-offs and points exchanges take an operation key
// (OperationKey), stored only with the write: a repeat of one already
// applied writes nothing and is done, its reason procs::operationDoneText();
// a refusal leaves the key free; a key over kOperationKeyLength is refused.
//
// Stored liquor deposited on a card in state 0: an enabled item and a whole
// count of at least 1, added to the card's row of the item by one statement
// (the row made when the card has none), with its history row.
Outcome depositLiquor(QSqlDatabase db, const QString &cardNo, const QString &itemCode, qint64 count,
                      const QString &userName, const QString &userId, const QString &opKey = QString());

// A write-off of stored liquor allowed by a manager's card: the stock falls
// by the count (1 up to the stock) by one guarded statement, never below 0;
// the history row names the manager's code as 证明人, and "存酒冲减" is logged.
Outcome writeOffLiquor(QSqlDatabase db, const QString &cardNo, const QString &itemCode, qint64 count,
                       const QString &managerCode, const QString &userName, const QString &userId,
                       const QString &opKey = QString());

// A points exchange approved by a manager's card (its number and serial as
// read): he must be enabled, hold 启用允许积分兑换 and, when his row stores a
// serial, this card must carry it; the points, 1 up to
// what the card holds now, are taken from the stored points by one guarded
// statement and "积分兑换" is logged. `left` is the card's points afterwards.
struct PointsExchange {
    qint64 left = 0;
    Outcome outcome;
};
PointsExchange exchangePoints(QSqlDatabase db, const QString &cardNo, qint64 points, const QString &approverCode,
                              quint32 approverSerial, const QString &userName, const QString &userId,
                              const QString &opKey = QString());
QString noExchangeRightText();
// Whether the manager of that code, by a card of that serial, may approve
// an exchange (the same check the exchange makes again when it writes).
bool mayApproveExchange(const QSqlDatabase &db, const QString &approverCode, quint32 approverSerial);

// A card number as typed: exactly six characters, none of them blank (the
// look-ups of top-up and payment trim the number they are given).
bool validCardNumber(const QString &typed);
QString cardNumberRuleText();
QString cardNumberTakenText();

// A new card with its member file. `card` holds the editable columns of
// T_会员卡信息 (class, amounts, dates, rights, approver, state description,
// daily limit), `member` those of T_会员档案; the rest is set here: balance
// = face value, 累计消费金额 0, 积分 1, 制卡次数 0, state 0, empty password,
// 发卡时间 now and 发卡人姓名 the operator. Both rows are written in one
// transaction; a number already taken (by another station meanwhile too)
// is refused with cardNumberTakenText() and nothing is written.
// The checks of a card's and its member file's input before a save: only
// editable columns, each by its column (texts within width, no NUL, money
// from 0 to the cent, flags 0 or 1, 折扣率 0 to 100, real dates), and a
// class that exists. Converts the values to those to bind.
Outcome checkCardInput(const QSqlDatabase &db, QVariantMap &card, QVariantMap &member);
struct NewCard {
    QString cardNo;
    QVariantMap card;
    QVariantMap member;
};
Outcome issueCard(QSqlDatabase db, const NewCard &c, const QString &userName);

// The member search over T_会员档案: the first box not blank decides the
// column (card number, name, certificate number); fuzzy matches the texts
// beginning with the value (% and _ plain), else equal ones. All boxes blank:
// every member. Ordered by card number.
CardFilter memberSearchFilter(bool fuzzy, const QString &cardNo, const QString &name, const QString &certificate);
QString memberSearchSql(const CardFilter &f);

// The card sales of a period (from the first day's 00:00:00 to the last
// day's 23:59:59) by sellers whose name begins with `seller` (empty: all),
// over V_会员卡销售明细 ordered by 销售日期.
CardFilter cardSalesFilter(const QDate &from, const QDate &to, const QString &seller);
QString cardSalesSql(const CardFilter &f);

// An existing card saved: only the columns the operator changed are
// written, `card` of the editable card columns, `member` of the member file
// (its row made when the card has none), in one transaction. The balance,
// total spent, points, times made and serial are never among them, so a save
// cannot undo a top-up, a payment or an exchange made meanwhile. `cardRead`
// and `memberRead` hold those columns as the editor read them (null for a
// member file it did not find): when any of them is no longer stored so,
// nothing is written and the refusal is staleRecordText().
Outcome saveCardChanges(QSqlDatabase db, const QString &cardNo, const QVariantMap &card, const QVariantMap &member,
                        const QVariantMap &cardRead = {}, const QVariantMap &memberRead = {});

} // namespace ktv::shared
