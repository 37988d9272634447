#pragma once
// Tessaly's window: three pies, staff by personnel state, by education and
// by age band.
#include "plugins/FormChartMain.h"

namespace ktv::plugins::tessaly {

// The age bands in their order: up to 22, 23-28, 29-35, 36-41, 42-48, over 48.
int ageBand(int age);
// The people of each band, ages counted as this year minus the year of
// birth; a birth date that is empty (or no date) counts nowhere.
QList<int> countAgeBands(const QStringList &birthDates, int currentYear);

class TfrmMain : public TfrmChartMain {
    Q_OBJECT
public:
    explicit TfrmMain(const QString &connectionName, QWidget *parent = nullptr);
    QChart *Chart1, *Chart2, *Chart3;
    void FormCreate();
};

} // namespace ktv::plugins::tessaly
