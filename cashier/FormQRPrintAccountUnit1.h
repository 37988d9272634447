#pragma once
// TfrmQRAccountUnit: the printed bill the guest receives, a narrow page with
// the bill's head, the sold items, the gifts, the cancelled and returned
// items, the totals and the payment lines. It is never shown itself: its
// creator previews the report (preview()), from which the cashier prints.
#include "platform/report/Report.h"
#include "shared/CommitThenPrint.h"
#include <QObject>
#include <QString>

class QWidget;

namespace ktv::cashier {

class TDMod;

class TfrmQRAccountUnit : public QObject {
    Q_OBJECT
public:
    // Reads the bill again and prepares the report; Ready() is false (and
    // the operator told why) for a bill that is missing or no longer open.
    TfrmQRAccountUnit(const QString &accountNo, QWidget *owner, int layout, const QString &bookingPhone,
                      const QString &venueName, const QString &paymentText);

    report::Report *QuickRep1;
    bool Ready() const { return m_ready; }
    // The preview window, modal; its result. The callers total the bill and
    // record what it shows before: a print that fails says that and closes
    // the window (result 2).
    int preview();

private:
    bool FormCreate();
    void design();

    TDMod *m_dm;
    QWidget *m_owner;
    QString m_accountNo, m_bookingPhone, m_venueName, m_paymentText;
    QString m_roomType;
    shared::CommittedWork m_totalled;   // what a failed print leaves done
    bool m_ready = false;
};

} // namespace ktv::cashier
