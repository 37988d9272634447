#pragma once
// TfrmInstantSPrintPayBill: prints again the receipt of instant-pay lines
// already paid. The cashier picks a table among those with paid lines
// (this station's under the station binding), ticks the lines and prints a
// receipt marked "[补]"; nothing in the database changes.
#include "cashier/InstantPay.h"
#include "platform/Dialogs.h"

class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;

namespace ktv::cashier {

class TDMod;

class TfrmInstantSPrintPayBill : public KDialog {
    Q_OBJECT
public:
    explicit TfrmInstantSPrintPayBill(QWidget *owner);

    QTreeWidget *TreeViewRoom, *ListView;
    QMenu *PopupMenu1;
    QLabel *LabelCount, *LabelMoney;
    QPushButton *BtnPrintPatchPayUnit, *SpeedButton1;

    const QList<InstantLine> &lines() const { return m_lines; }
    // The room name of a tree node: from character 9 up to the "<", the
    // blank before it kept.
    static QString nodeRoomName(const QString &nodeText);
    // The receipt of the ticked lines, the total with their gift lines.
    QString receiptText(const QDateTime &when) const;

    int LoadPaidRooms();
    Money UpdateSelectionTotals();

public slots:
    void FormCreate();
    void TreeViewRoomChange();
    void ListViewClick(int row);
    void ListViewKeyPress();
    void BtnPrintPatchPayUnitClick();
    void SpeedButton1Click();
    void tickAll(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QString paidCondition(QVariantMap &params) const;

    TDMod *m_dm;
    QList<InstantLine> m_lines;
};

} // namespace ktv::cashier
