#pragma once
// TfrmProgress: the please-wait window of long report runs.
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

namespace ktv::shared {

class TfrmProgress : public QWidget {
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget *owner = nullptr,
                          const QString &text = QStringLiteral("正在生成收银日营业报表，请等待... ..."));
    QLabel *Label1;
    QProgressBar *ProgressBar;
    void showNow();       // shows without waiting and paints at once
    void setPosition(int p);
};

} // namespace ktv::shared
