#pragma once
// TfrmQRAccountUnit: the reprint of a closed bill on the bill paper
// (114.6 x 215.4 mm): the bill's head, its ordinary lines, its gifts and its
// cancelled or returned lines (a section without lines is left out), and the
// totals. Built from the current bill and the three print queries of the
// bill query window.
#include "platform/report/Report.h"
#include <QObject>
#include <QVariantMap>

namespace ktv::analysis {

class TfrmQueryAccountUnit;

class TfrmQRAccountUnit : public QObject {
    Q_OBJECT
public:
    explicit TfrmQRAccountUnit(TfrmQueryAccountUnit *owner);
    report::Report *QuickRep1;
    // The sections by name: "Lines", "Largess", "Cancel".
    report::SubDetail *section(const QString &name);

private:
    void FormCreate(TfrmQueryAccountUnit *owner);
    QVariantMap m_bill;
};

} // namespace ktv::analysis
