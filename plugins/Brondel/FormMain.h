#pragma once
// Brondel's window: a pie of the staff by department, and bars of the staff
// by post and of the operators of each kind.
#include "plugins/FormChartMain.h"
#include <cstdint>

namespace ktv::plugins::brondel {

// The colour generator: the classic rand() sequence (0 to 32767), started
// from the same seed in every window, so every window shows the same colours.
class ColorSequence {
public:
    int next()
    {
        m_seed = m_seed * 22695477u + 1u;
        return int((m_seed >> 16) & 0x7FFF);
    }
private:
    uint32_t m_seed = 1;
};

class TfrmMain : public TfrmChartMain {
    Q_OBJECT
public:
    explicit TfrmMain(const QString &connectionName, QWidget *parent = nullptr);
    QChart *Chart1, *Chart2, *Chart3;
    void FormCreate();
private:
    ColorSequence m_colors;
};

} // namespace ktv::plugins::brondel
