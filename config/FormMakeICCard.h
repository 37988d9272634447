#pragma once
// TfrmMakeICCard "IC卡制作": writes an order clerk's or a privileged
// person's code onto a contactless card and stores the card's serial in the
// person's cardserial; 测试 reads a card back. A card that already carries
// a member's card number or another person's code is written over only
// after a question.
#include "config/DataModule.h"
#include "platform/DataControls.h"
#include "platform/Dialogs.h"
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace ktv::config {

class TfrmMakeICCard : public KDialog {
    Q_OBJECT
public:
    explicit TfrmMakeICCard(QWidget *owner);
    QTabWidget *PageControl1;
    struct Page {
        Dataset *ds;
        QString table;
        DBGrid *grid;
        QPushButton *make, *test;
        QLabel *info;
    };
    Page Clerks, Managers;
    QPushButton *BtnOK;

public slots:
    void FormCreate();
    void MakeCard(Page &page);    // 制卡(&M)
    void TestCard(Page &page);    // 测试(&T)

private:
    Page makePage(Dataset *ds, const QString &table, const QList<DatasetModel::Column> &columns, const QString &caption,
                  const char *suffix);
    // Whether the card in the field may be written with `code` (asks when it
    // carries a member card number or another person's code).
    bool mayOverwrite(const QString &code);
    TDMod *m_dm;
};

inline const QString CardInfoCaption = QStringLiteral("卡信息：");
inline const QString CardInfoPrefix = QStringLiteral("卡信息:");

} // namespace ktv::config
